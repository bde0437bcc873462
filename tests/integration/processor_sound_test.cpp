// The processor renders the product kernel's sound through the engine: a
// note played through the loaded bundle comes out, sample for sample, as the
// same bundle's kernel renders it when called directly through its exported
// entry points.
#include "tests/integration/bundle_environment.h"
#include "tools/harness/hosted_plugin.h"

#include "abi/kernel_abi.h"
#include "pendula/build_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Steinberg;
using pendula::harness::HostedPlugin;
using pendula::hosting::EventList;
using pendula::hosting::ProcessBuffers;

namespace {

// Plays the same note twice, first through the hosted plug-in in 512-frame blocks, then through
// the kernel's exported functions one quantum at a time, and compares the collected samples
// channel by channel. The processor pass has to come first, because its engine initialises the
// runtime that the directly created instance uses. Both passes are meant to cover 2048 frames,
// which requires a quantum that divides that length.
constexpr int32 kBlock = 512;
constexpr int32 kBlocks = 4;
constexpr uint32_t kQuantum = PENDULA_KERNEL_QUANTUM;

template <typename Function>
Function* entryPoint(const HostedPlugin& plugin, const char* suffix) {
  // The cast checks nothing: the signature given by the caller must match the exported function's.
  // The joined name is a temporary that lives until symbol() returns.
  return reinterpret_cast<Function*>(plugin.loadedModule().symbol((std::string(PENDULA_KERNEL_PREFIX) + suffix).c_str()));
}

TEST(ProcessorSound, NoteThroughTheProcessorIsTheKernelsOwnRendering) {
  std::string error;
  std::unique_ptr<HostedPlugin> plugin = HostedPlugin::load(pendula::testing::bundlePath(), error);
  ASSERT_TRUE(plugin) << error;
  ASSERT_TRUE(plugin->start(48000, kBlock));

  ProcessBuffers buffers(2, kBlock);
  EventList events;
  std::vector<float> viaProcessor[2];
  for (int32 block = 0; block < kBlocks; ++block) {
    // The list is reused, so without this the note-on of block 0 would be sent again in block 1.
    events.clear();
    if (block == 0) events.addNoteOn(100, 60, 0.8f);
    if (block == 2) events.addNoteOff(7, 60);
    ASSERT_EQ(plugin->process(buffers, kBlock, nullptr, &events), kResultOk);
    for (int32 c = 0; c < 2; ++c)
      viaProcessor[c].insert(viaProcessor[c].end(), buffers.output(c), buffers.output(c) + kBlock);
  }

  // The processor's engine has initialised the kernel's runtime: a second
  // instance of the same kernel renders the reference.
  auto create = entryPoint<double(uint32_t, uint32_t, uint32_t, double)>(*plugin, "create");
  auto outputView = entryPoint<void(uint32_t, float**, uint64_t*)>(*plugin, "output_view");
  auto pushEvent = entryPoint<double(uint32_t, uint32_t, uint32_t, uint32_t, double)>(*plugin, "push_event");
  auto process = entryPoint<double(uint32_t, uint32_t)>(*plugin, "process");
  auto destroy = entryPoint<double(uint32_t)>(*plugin, "destroy");
  ASSERT_TRUE(create && outputView && pushEvent && process && destroy);
  const auto handle = static_cast<uint32_t>(create(kQuantum, 0, 2, 48000));
  ASSERT_NE(handle, 0u);
  float* view = nullptr;
  uint64_t length = 0;
  // The view is fetched once and reread after each process call, so the kernel must keep rendering
  // into the same memory.
  outputView(handle, &view, &length);
  std::vector<float> reference[2];
  for (uint32_t start = 0; start < kBlock * kBlocks; start += kQuantum) {
    double status = 0.0;
    // Widening 0.8f hands the kernel the value the processor was given; the double 0.8 differs
    // slightly and could change samples.
    if (start == 0) status = pushEvent(handle, PENDULA_KERNEL_EVENT_NOTE_ON, 100, 60, static_cast<double>(0.8f));
    // Reached only if the quantum divides 1024: with 128, for example, it is the ninth step.
    if (start == 2 * kBlock) status = pushEvent(handle, PENDULA_KERNEL_EVENT_NOTE_OFF, 7, 60, 0.0);
    EXPECT_EQ(status, 0.0);
    ASSERT_EQ(process(handle, kQuantum), 0.0);
    // Channels lie one after the other: with a quantum of 128, channel 1 is view[128] to
    // view[255].
    for (int c = 0; c < 2; ++c) reference[c].insert(reference[c].end(), view + c * kQuantum, view + (c + 1) * kQuantum);
  }
  destroy(handle);

  // Two silent renderings would also compare equal, so at least one nonzero sample is required.
  bool sounding = false;
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < reference[c].size(); ++i) {
      ASSERT_EQ(viaProcessor[c][i], reference[c][i]) << "channel " << c << " frame " << i;
      sounding = sounding || reference[c][i] != 0.0f;
    }
  EXPECT_TRUE(sounding);
}

}  // namespace
