// Many instances in one process, as a host with many tracks runs them: the
// kernel holds 32 instances, each processing on its own thread must sound
// exactly as one instance alone; a 33rd gets no kernel instance, says so in
// its health report, renders silence and disturbs no other; and destroying
// one of the 32 lets the 33rd start.
#include "params/param_ids.h"
#include "tests/integration/bundle_environment.h"
#include "tools/harness/hosted_plugin.h"
#include "tools/harness/recording_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::HostedPlugin;
using pendula::harness::RecordingPeer;

namespace {

constexpr int kKernelInstances = 32;
constexpr double kRate = 48000;
// Not a multiple of the kernel's 128-frame quantum, so that blocks split.
constexpr int32 kBlockFrames = 300;
constexpr int kBlocks = 160;

// A processor loaded from the bundle with a recording peer in the
// controller's place, to read the health reports it sends.
struct Instance {
  Instance() {
    std::string error;
    pendula::harness::HostOptions options;
    options.withController = false;
    plugin = HostedPlugin::load(pendula::testing::bundlePath(), error, options);
    EXPECT_TRUE(plugin) << error;
    if (!plugin) return;
    plugin->component()->queryInterface(IConnectionPoint::iid, reinterpret_cast<void**>(&connection));
    peer = new RecordingPeer();
    if (connection) connection->connect(peer);
  }
  ~Instance() {
    if (connection) {
      connection->disconnect(peer);
      connection->release();
    }
    plugin.reset();
    if (peer) peer->release();
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  std::string lastReport() const {
    const auto reports = peer->withId("lirex.runtimeDiagnostics");
    return reports.empty() ? std::string() : reports.back().json.value_or(std::string());
  }

  std::unique_ptr<HostedPlugin> plugin;
  IConnectionPoint* connection = nullptr;
  RecordingPeer* peer = nullptr;
};

// Both channels of a phrase (a chord over several blocks, a wave change and
// a level change part-way), channel 0 first; every process result is
// collected in ok.
std::vector<float> renderPhrase(HostedPlugin& plugin, bool& ok) {
  pendula::hosting::ProcessBuffers buffers(2, kBlockFrames);
  std::vector<float> left;
  std::vector<float> right;
  ok = true;
  for (int block = 0; block < kBlocks; ++block) {
    pendula::hosting::EventList events;
    pendula::hosting::ParameterChanges changes;
    if (block == 0) {
      events.addNoteOn(0, 48, 0.9f);
      events.addNoteOn(131, 55, 0.7f);
    }
    if (block == 2) events.addNoteOn(250, 64, 0.5f, 3);
    if (block == 5) changes.add(lirex::kParamOsc1Wave, 77, 0.7);
    if (block == 9) {
      events.addNoteOff(10, 48);
      changes.add(lirex::kParamMasterLevel, 0, 0.45);
    }
    if (block == 20) {
      events.addNoteOff(0, 55);
      events.addNoteOff(299, 64, 3);
    }
    for (int channel = 0; channel < 2; ++channel)
      std::fill_n(buffers.output(channel), kBlockFrames, std::numeric_limits<float>::quiet_NaN());
    ok = plugin.process(buffers, kBlockFrames, &changes, &events) == kResultOk && ok;
    left.insert(left.end(), buffers.output(0), buffers.output(0) + kBlockFrames);
    right.insert(right.end(), buffers.output(1), buffers.output(1) + kBlockFrames);
  }
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(ManyInstancesTest, ThirtyTwoSoundAsOneAloneAndAThirtyThirdIsRefusedUntilOneIsGone) {
  std::vector<float> alone;
  {
    Instance reference;
    ASSERT_TRUE(reference.plugin);
    ASSERT_TRUE(reference.plugin->start(kRate, kBlockFrames));
    bool ok = false;
    alone = renderPhrase(*reference.plugin, ok);
    ASSERT_TRUE(ok);
    double peak = 0;
    for (const float sample : alone) peak = std::max(peak, std::fabs(static_cast<double>(sample)));
    ASSERT_GT(peak, 0.01) << "the phrase must sound for the comparison to mean anything";
  }

  std::vector<std::unique_ptr<Instance>> instances;
  for (int i = 0; i < kKernelInstances; ++i) {
    instances.push_back(std::make_unique<Instance>());
    ASSERT_TRUE(instances.back()->plugin);
    ASSERT_TRUE(instances.back()->plugin->start(kRate, kBlockFrames)) << "instance " << i;
  }
  Instance extra;
  ASSERT_TRUE(extra.plugin);

  std::vector<std::vector<float>> rendered(kKernelInstances);
  std::vector<char> renderedOk(kKernelInstances, 0);
  // The threads start together, and the 33rd tries its luck as they start.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kKernelInstances; ++i)
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      bool ok = false;
      rendered[i] = renderPhrase(*instances[i]->plugin, ok);
      renderedOk[i] = ok;
    });

  // While the 32 play: the 33rd finds no free kernel instance.
  go.store(true);
  EXPECT_EQ(extra.plugin->setupProcessing(kRate, kBlockFrames), kResultFalse);
  const std::string report = extra.lastReport();
  EXPECT_NE(report.find(R"("lifecycle":"failed","status":"failed")"), std::string::npos) << report;
  EXPECT_NE(report.find(R"("code":"runtime.kernel-create-failed","severity":"fatal","phase":"configure")"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(R"("code":"runtime.engine-unavailable","severity":"fatal","phase":"configure")"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(R"("firstError":{"format":"lirex-plugin-runtime-diagnostic/v1","schemaVersion":1,)"
                        R"("sequence":1,"code":"runtime.kernel-create-failed")"),
            std::string::npos)
      << report;
  EXPECT_EQ(extra.plugin->component()->setActive(true), kResultFalse);
  bool extraOk = true;
  const std::vector<float> silence = renderPhrase(*extra.plugin, extraOk);
  EXPECT_FALSE(extraOk) << "a processor without a kernel instance reports every block as failed";
  for (size_t i = 0; i < silence.size(); ++i) ASSERT_EQ(silence[i], 0.0f) << "sample " << i;

  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kKernelInstances; ++i) {
    EXPECT_TRUE(renderedOk[i]) << "instance " << i;
    EXPECT_TRUE(sameBits(rendered[i], alone)) << "instance " << i << " does not sound as one instance alone";
  }

  // One of the 32 goes; the 33rd now starts and plays like any other.
  instances[7].reset();
  ASSERT_EQ(extra.plugin->setupProcessing(kRate, kBlockFrames), kResultOk);
  ASSERT_EQ(extra.plugin->component()->setActive(true), kResultOk);
  bool ok = false;
  EXPECT_TRUE(sameBits(renderPhrase(*extra.plugin, ok), alone));
  EXPECT_TRUE(ok);
}

}  // namespace
