// pendula-probe <bundle>: loads a VST 3 bundle as a host does and prints what
// the host sees: factory, classes, buses, parameters, programs, and one
// rendered block.
#include "tools/harness/hosted_plugin.h"
#include "tools/harness/module_info.h"

#include "tools/harness/vst_text.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Prints the factory record, then one line per class from the extended IPluginFactory2 record. The
// printed number is the factory's own class index, so a class whose extended record cannot be read
// leaves a gap in the numbering.
void printClasses(IPluginFactory* factory) {
  PFactoryInfo info{};
  factory->getFactoryInfo(&info);
  std::printf("factory: vendor \"%s\", url \"%s\", email \"%s\", flags %d\n", info.vendor, info.url, info.email,
              info.flags);
  IPluginFactory2* factory2 = nullptr;
  // A successful query hands out a reference, which the release() at the end gives back. Without
  // the interface the pointer is null, and the loop and the release both test for that.
  factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2));
  for (int32 i = 0; i < factory->countClasses(); ++i) {
    PClassInfo2 record{};
    if (!factory2 || factory2->getClassInfo2(i, &record) != kResultOk) continue;
    std::printf("class %d: %s \"%s\" [%s] version %s, %s, flags %u, sub-categories \"%s\"\n", i,
                pendula::harness::classIdHex(record.cid).c_str(), record.name, record.category, record.version,
                record.sdkVersion, record.classFlags, record.subCategories);
  }
  if (factory2) factory2->release();
}

// Walks the four pairs of media type and direction. Bus indices are counted within each pair, so
// numbering starts again at 0 for each label.
void printBuses(IComponent* component) {
  const struct {
    MediaType type;
    BusDirection dir;
    const char* label;
  } kinds[] = {{kAudio, kInput, "audio in"}, {kAudio, kOutput, "audio out"}, {kEvent, kInput, "event in"},
               {kEvent, kOutput, "event out"}};
  for (const auto& kind : kinds) {
    for (int32 i = 0; i < component->getBusCount(kind.type, kind.dir); ++i) {
      BusInfo bus{};
      component->getBusInfo(kind.type, kind.dir, i, bus);
      std::printf("bus %s %d: \"%s\", %d channel(s)\n", kind.label, i, pendula::harness::utf8FromVst(bus.name).c_str(), bus.channelCount);
    }
  }
}

// Parameters are enumerated by index but their text is asked for by info.id; the two numbers need
// not agree, so one must not be passed for the other.
void printParameters(IEditController* controller) {
  for (int32 i = 0; i < controller->getParameterCount(); ++i) {
    ParameterInfo info{};
    controller->getParameterInfo(i, info);
    // Zeroed on each pass, so a controller that writes nothing yields an empty default text, not
    // the one of the parameter before.
    String128 text{};
    controller->getParamStringByValue(info.id, info.defaultNormalizedValue, text);
    std::printf("parameter %u: \"%s\" default %s %s (steps %d, flags 0x%x)\n", info.id, pendula::harness::utf8FromVst(info.title).c_str(),
                pendula::harness::utf8FromVst(text).c_str(), pendula::harness::utf8FromVst(info.units).c_str(), info.stepCount, info.flags);
  }
  // Program lists are optional: a controller without IUnitInfo ends the listing here, with its
  // parameters already printed.
  IUnitInfo* units = nullptr;
  if (controller->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)) != kResultOk || !units) return;
  for (int32 l = 0; l < units->getProgramListCount(); ++l) {
    ProgramListInfo list{};
    units->getProgramListInfo(l, list);
    std::printf("program list 0x%08X \"%s\":", list.id, pendula::harness::utf8FromVst(list.name).c_str());
    // Programs are asked for by list.id and position, and share one line: the comma goes before
    // each name but the first.
    for (int32 p = 0; p < list.programCount; ++p) {
      String128 name{};
      units->getProgramName(list.id, p, name);
      std::printf("%s \"%s\"", p ? "," : "", pendula::harness::utf8FromVst(name).c_str());
    }
    std::printf("\n");
  }
  units->release();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pendula-probe <bundle.vst3>\n");
    return 2;
  }
  std::string error;
  auto plugin = pendula::harness::HostedPlugin::load(argv[1], error);
  if (!plugin) {
    std::fprintf(stderr, "pendula-probe: %s\n", error.c_str());
    return 1;
  }
  printClasses(plugin->factory());
  printBuses(plugin->component());
  // A plug-in without a controller still has its buses and its sound probed.
  if (plugin->controller()) printParameters(plugin->controller());

  constexpr double kRate = 48000.0;
  constexpr int32 kBlock = 512;
  if (!plugin->start(kRate, kBlock)) {
    std::fprintf(stderr, "pendula-probe: setupProcessing/setActive refused %g Hz, %d frames\n", kRate, kBlock);
    return 1;
  }
  // Read after start(), since a plug-in may work out its latency from the sample rate and block
  // size it was set up with.
  std::printf("latency: %u samples\n", plugin->processor()->getLatencySamples());
  pendula::hosting::ProcessBuffers buffers(2, kBlock);
  pendula::hosting::EventList events;
  events.addNoteOn(0, 69, 1.0f);
  float peak = 0.0f;
  tresult result = kResultOk;
  // The events go in with block 0 only; the later blocks let the note sound on. Eight blocks of
  // 512 are 4096 frames, about 85 ms at 48 kHz. A failing block ends the loop, and its result
  // decides the exit code.
  for (int block = 0; block < 8 && result == kResultOk; ++block) {
    result = plugin->process(buffers, kBlock, nullptr, block == 0 ? &events : nullptr);
    // Only output(0) is measured. fmax returns the other operand when one is NaN, so a NaN sample
    // leaves the peak as it was.
    for (int32 i = 0; i < kBlock; ++i) peak = std::fmax(peak, std::fabs(buffers.output(0)[i]));
  }
  std::printf("process: %s, peak of A4 over %d frames: %.6f\n", result == kResultOk ? "ok" : "failed", 8 * kBlock,
              peak);
  // Silence is no failure: a peak of 0 with a successful result still exits with 0.
  return result == kResultOk ? 0 : 1;
}
