// End to end on the product kernel: notes and a parameter change rendered
// through the engine are, sample for sample, what the kernel renders when it
// is called directly with the same events at the same frames.
#include "engine/kernel_engine.h"
#include "engine/linked_kernel_api.h"
#include "params/param_ids.h"
#include "tests/unit/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lirex::testing {
namespace {

constexpr int32_t kQuantum = PENDULA_KERNEL_QUANTUM;

// One event at an absolute frame of the stream, in the kernel's terms.
struct StreamEvent {
  int64_t frame;
  uint32_t kind;
  uint32_t a;
  double value;
};

// Calls the kernel directly, quantum by quantum, as the reference.
std::vector<std::vector<float>> renderDirectly(double rate, int64_t frames, const std::vector<StreamEvent>& events) {
  const PendulaKernelApi& kernel = linkedKernelApi();
  const uint32_t handle = static_cast<uint32_t>(kernel.create(kQuantum, 0, 2, rate));
  EXPECT_NE(handle, 0u);
  float* view = nullptr;
  uint64_t length = 0;
  kernel.output_view(handle, &view, &length);
  std::vector<std::vector<float>> out(2);
  for (int64_t start = 0; start < frames; start += kQuantum) {
    const int64_t count = std::min<int64_t>(kQuantum, frames - start);
    for (const StreamEvent& e : events) {
      if (e.frame >= start && e.frame < start + count) {
        EXPECT_EQ(kernel.push_event(handle, e.kind, static_cast<uint32_t>(e.frame - start), e.a, e.value), 0.0);
      }
    }
    EXPECT_EQ(kernel.process(handle, static_cast<uint32_t>(count)), 0.0);
    for (size_t c = 0; c < 2; ++c) out[c].insert(out[c].end(), view + c * kQuantum, view + c * kQuantum + count);
  }
  kernel.destroy(handle);
  return out;
}

TEST(EngineOnTheProductKernel, RendersWhatTheKernelRendersDirectly) {
  KernelEngine engine;  // the linked product kernel
  ASSERT_TRUE(engine.setup(48000, 512));
  EXPECT_FALSE(engine.useRateAdapter());

  const double velocity = static_cast<double>(0.8f);  // as the processor widens it
  const int32_t blocks[] = {512, 300, 7, 1, 512, 64, 433, 512};
  std::vector<std::vector<float>> viaEngine(2);
  OutputBuffers out(2, 512);
  int64_t done = 0;
  for (int32_t frames : blocks) {
    if (done == 0) {
      engine.pushNoteOn(60, velocity, 100, 0, 0);
      engine.pushNoteOn(67, velocity, 100, 0, 0);
    }
    if (done == 512) engine.pushParamNormalized(kParamOsc2Interval, 0.5, 10);  // interval 0 from frame 522
    if (done == 812) engine.pushNoteOff(60, 5, 0, 0);          // the block of 7 frames
    render(engine, out, frames);
    ASSERT_FALSE(engine.blockFailed());
    for (size_t c = 0; c < 2; ++c) viaEngine[c].insert(viaEngine[c].end(), out[c].begin(), out[c].begin() + frames);
    done += frames;
  }

  const std::vector<StreamEvent> events = {{100, PENDULA_KERNEL_EVENT_NOTE_ON, 60, velocity},
                                           {100, PENDULA_KERNEL_EVENT_NOTE_ON, 67, velocity},
                                           {522, PENDULA_KERNEL_EVENT_PARAMETER, kParamOsc2Interval, 0.0},
                                           {817, PENDULA_KERNEL_EVENT_NOTE_OFF, 60, 0.0}};
  const std::vector<std::vector<float>> reference = renderDirectly(48000, done, events);
  ASSERT_EQ(viaEngine[0].size(), reference[0].size());
  double energy = 0.0;
  for (size_t c = 0; c < 2; ++c)
    for (size_t i = 0; i < reference[c].size(); ++i) {
      ASSERT_EQ(viaEngine[c][i], reference[c][i]) << "channel " << c << " frame " << i;
      energy += std::fabs(reference[c][i]);
    }
  EXPECT_GT(energy, 1.0);  // the notes sound
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(viaEngine[0][i], 0.0f) << i;
}

}  // namespace
}  // namespace lirex::testing
