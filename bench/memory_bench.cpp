// What the module costs a host process in memory: the resident and
// proportional set sizes before and after the module is opened (dlopen,
// ModuleEntry, GetPluginFactory, as hosts load it), the shared objects it
// brought in with what each holds resident (and whether a network, archive
// or TLS library is among them), and the share of one instance:
// 32 processor and controller pairs created together, each initialized,
// connected, set up for 48000 Hz, activated and given one block, as a host
// starts a track, and the growth divided by 32 (32 is also as many as the
// kernel holds). Each figure is set against its goal.
//
// The program links its C++ runtime statically, so that before the module
// is opened the process maps nothing the module needs but the C library: the
// module load then counts everything the module brings into a bare process.
// A C++ host has libstdc++ and libgcc_s mapped already; the list shows what
// they weigh.
//
// usage: pendula_memory_bench <bundle.vst3>
#include "bench/process_memory.h"
#include "sdk/hosting/module_loader.h"
#include "sdk/hosting/process_data.h"
#include "tools/harness/hosted_plugin.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using pendula::bench::ResidentMemory;

namespace {

constexpr int kInstances = 32;
constexpr double kSampleRate = 48000;
constexpr int32_t kBlockFrames = 512;
constexpr int kOutputChannels = 2;
constexpr double kKibibyte = 1024;
constexpr double kMebibyte = 1024 * 1024;
// Goals: opening the module adds at most 4 MiB, an instance less than 300 KiB.
constexpr double kModuleLoadGoalBytes = 4 * kMebibyte;
constexpr double kInstanceGoalBytes = 300 * kKibibyte;

double signedDifference(uint64_t after, uint64_t before) {
  return static_cast<double>(after) - static_cast<double>(before);
}

void printResident(const char* when, const ResidentMemory& memory, uint64_t heap) {
  std::printf("%-28s RSS %8.2f MiB   PSS %8.2f MiB   heap %8.2f MiB\n", when, memory.rssBytes / kMebibyte,
              memory.pssBytes / kMebibyte, heap / kMebibyte);
}

// The shared objects in after that before did not map, largest first.
void printNewObjects(const char* title, const std::map<std::string, uint64_t>& before,
                     const std::map<std::string, uint64_t>& after) {
  std::vector<std::pair<std::string, uint64_t>> added;
  uint64_t total = 0;
  for (const auto& [path, rss] : after)
    if (!before.count(path)) {
      added.emplace_back(path, rss);
      total += rss;
    }
  std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::printf("%s: %zu, %.2f MiB resident\n", title, added.size(), total / kMebibyte);
  for (const auto& [path, rss] : added) std::printf("  %8.1f KiB  %s\n", rss / kKibibyte, path.c_str());
}

// Starts one instance as a host starts a track; false with a message when
// the plug-in refuses a step.
std::unique_ptr<pendula::harness::HostedPlugin> startInstance(const std::string& bundle,
                                                              pendula::hosting::ProcessBuffers& buffers) {
  std::string error;
  std::unique_ptr<pendula::harness::HostedPlugin> plugin = pendula::harness::HostedPlugin::load(bundle, error);
  if (!plugin) {
    std::fprintf(stderr, "pendula_memory_bench: %s\n", error.c_str());
    return nullptr;
  }
  if (!plugin->start(kSampleRate, kBlockFrames) ||
      plugin->process(buffers, kBlockFrames) != Steinberg::kResultOk) {
    std::fprintf(stderr, "pendula_memory_bench: the plug-in refused to start or to process a block\n");
    return nullptr;
  }
  return plugin;
}

// The network, archive and TLS libraries the host process should never map
// on the module's account, among the shared objects mapped at the end.
void printNetworkLibraries(const std::map<std::string, uint64_t>& mapped) {
  static const char* const kNames[] = {"libcurl", "libarchive", "libssl", "libgnutls"};
  std::string found;
  for (const auto& [path, rss] : mapped) {
    const std::string file = path.substr(path.rfind('/') + 1);
    for (const char* name : kNames)
      if (file.rfind(name, 0) == 0) found += (found.empty() ? "" : ", ") + file;
  }
  std::printf("libcurl, libarchive or a TLS library mapped: %s\n", found.empty() ? "none" : found.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <bundle.vst3>\n", argv[0]);
    return 2;
  }
  const std::string bundle = argv[1];
  // Sized before the first measurement, so that none of it counts.
  pendula::hosting::ProcessBuffers buffers(kOutputChannels, kBlockFrames);
  std::vector<std::unique_ptr<pendula::harness::HostedPlugin>> instances;
  instances.reserve(kInstances);

  const ResidentMemory bare = pendula::bench::residentMemory();
  const uint64_t bareHeap = pendula::bench::heapBytesInUse();
  const std::map<std::string, uint64_t> bareObjects = pendula::bench::mappedSharedObjects();

  std::string error;
  // Kept open to the end: the instances' own loads of the module then only
  // count references, as a host's second track does.
  const std::unique_ptr<pendula::hosting::LoadedModule> module = pendula::hosting::LoadedModule::load(bundle, error);
  if (!module) {
    std::fprintf(stderr, "pendula_memory_bench: %s\n", error.c_str());
    return 1;
  }
  const ResidentMemory opened = pendula::bench::residentMemory();
  const uint64_t openedHeap = pendula::bench::heapBytesInUse();
  const std::map<std::string, uint64_t> openedObjects = pendula::bench::mappedSharedObjects();

  for (int i = 0; i < kInstances; ++i) {
    instances.push_back(startInstance(bundle, buffers));
    if (!instances.back()) return 1;
  }
  const ResidentMemory started = pendula::bench::residentMemory();
  const uint64_t startedHeap = pendula::bench::heapBytesInUse();
  const std::map<std::string, uint64_t> startedObjects = pendula::bench::mappedSharedObjects();

  std::printf("Pendula in one process: %s\n\n", module->libraryPath().c_str());
  printResident("bare process", bare, bareHeap);
  printResident("module opened", opened, openedHeap);
  printResident("32 instances started", started, startedHeap);

  const double moduleLoad = signedDifference(opened.rssBytes, bare.rssBytes);
  const double instanceShare = signedDifference(started.rssBytes, opened.rssBytes) / kInstances;
  std::printf("\nmodule load       RSS %+8.2f MiB   PSS %+8.2f MiB   heap %+8.2f MiB   goal <= 4 MiB: %.2f of it\n",
              moduleLoad / kMebibyte, signedDifference(opened.pssBytes, bare.pssBytes) / kMebibyte,
              signedDifference(openedHeap, bareHeap) / kMebibyte, moduleLoad / kModuleLoadGoalBytes);
  std::printf("one instance      RSS %+8.1f KiB   PSS %+8.1f KiB   heap %+8.1f KiB   goal < 300 KiB: %.2f of it\n\n",
              instanceShare / kKibibyte, signedDifference(started.pssBytes, opened.pssBytes) / kInstances / kKibibyte,
              signedDifference(startedHeap, openedHeap) / kInstances / kKibibyte, instanceShare / kInstanceGoalBytes);

  printNewObjects("shared objects the module brought in", bareObjects, openedObjects);
  printNewObjects("shared objects the instances brought in", openedObjects, startedObjects);
  printNetworkLibraries(startedObjects);
  // The instances go before the module's own reference does.
  instances.clear();
  return 0;
}
