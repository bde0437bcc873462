// The kernel's exported entry points and instance table: handles and their
// generations, the statuses of every refusal, event intake and the way
// process cuts a quantum at event frames.
#include "kernel/handle.h"
#include "tests/unit/kernel/kernel_test_params.h"
#include "tests/unit/kernel/kernel_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pendula::kernel::testing {
namespace {

// Calls the kernel through its function table and checks the status of every step. All tests share
// the table returned by kernel(), so SetUp runs runtime_init to start from an empty instance table
// and predictable handles. The usual path is create, push_event to queue events by frame, process
// to consume them, then output_view to read the result. Handle arithmetic is tested on its own,
// without an instance, and the last test measures a rendered tone.
class KernelAbiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(api.runtime_init(), 0); }

  // The one accepted layout is 128 frames, no inputs and two outputs;
  // CreateRefusesWhatItCannotServe tries the others. A result of 0 means refusal.
  uint32_t create(double rate = 48000) { return static_cast<uint32_t>(api.create(128, 0, 2, rate)); }

  // Output of channel 0 after one process call of `frames` frames.
  std::vector<float> processLeft(uint32_t handle, uint32_t frames) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_EQ(api.process(handle, frames), 0);
    float* view = nullptr;
    uint64_t count = 0;
    api.output_view(handle, &view, &count);
    // Copied at once: the kernel hands out the same buffer again after the next process call,
    // which would change the samples under the caller.
    return std::vector<float>(view, view + frames);
  }

  const PendulaKernelApi& api = kernel();
};

// A handle is (generation - 1) x 32 + slot + 1. Slot 5 in generation 77 gives 76 x 32 + 6 = 2438.
// The + 1 keeps 0 free to mean no instance, and the highest generation, 134217727, still fits in
// 32 bits.
TEST(KernelHandles, EncodeGenerationAndSlot) {
  EXPECT_EQ(encodeHandle(0, 1), 1u);
  EXPECT_EQ(encodeHandle(31, 1), 32u);
  EXPECT_EQ(encodeHandle(0, 2), 33u);
  EXPECT_EQ(encodeHandle(31, kMaxGeneration), 4294967264u);
  const DecodedHandle decoded = decodeHandle(encodeHandle(5, 77));
  EXPECT_TRUE(decoded.named);
  EXPECT_EQ(decoded.slot, 5u);
  EXPECT_EQ(decoded.generation, 77u);
  EXPECT_FALSE(decodeHandle(0).named);
  // Generations start again at 1 before handles would overflow 32 bits.
  EXPECT_EQ(nextGeneration(0), 1u);
  EXPECT_EQ(nextGeneration(kMaxGeneration - 1), kMaxGeneration);
  EXPECT_EQ(nextGeneration(kMaxGeneration), 1u);
}

TEST_F(KernelAbiTest, ThirtyTwoInstancesThenSlotReuseWithANewHandle) {
  std::vector<uint32_t> handles;
  for (int i = 0; i < 32; ++i) handles.push_back(create());
  for (int i = 0; i < 32; ++i) EXPECT_EQ(handles[i], static_cast<uint32_t>(i + 1));
  EXPECT_EQ(create(), 0u);
  // Two slots are freed so that the order of reuse shows: the lower one, slot 4, is taken first.
  ASSERT_EQ(api.destroy(handles[4]), 0);
  ASSERT_EQ(api.destroy(handles[9]), 0);
  const uint32_t reused = create();
  EXPECT_EQ(reused, 5u + 32u);  // slot 4, second generation
  EXPECT_EQ(create(), 10u + 32u);
}

TEST_F(KernelAbiTest, StaleAndUnknownHandlesAreRefused) {
  const uint32_t destroyed = create();
  ASSERT_EQ(api.destroy(destroyed), 0);
  const uint32_t replaced = create();  // same slot, next generation
  ASSERT_NE(replaced, destroyed);
  // In turn: the handle that names nothing, a stale generation of slot 0, a slot not in use, and a
  // number whose generation lies above kMaxGeneration.
  for (const uint32_t handle : {0u, destroyed, 2u, 4294967295u}) {
    EXPECT_EQ(api.push_event(handle, kNoteOn, 0, 60, 1), 1) << handle;
    EXPECT_EQ(api.process(handle, 128), 1) << handle;
    EXPECT_EQ(api.reset(handle), 1) << handle;
    EXPECT_EQ(api.destroy(handle), 1) << handle;
    float* data = nullptr;
    // Starts at 99 so that the 0 checked below must have been written by the call. The pointer is
    // non-null even for a refused handle; the count alone says that there is nothing to read.
    uint64_t count = 99;
    api.output_view(handle, &data, &count);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(count, 0u);
  }
  // The live instance shares its slot with the stale handle, so this shows that the refused
  // destroy and reset did not reach it.
  EXPECT_EQ(api.push_event(replaced, kNoteOn, 0, 60, 1), 0);
}

TEST_F(KernelAbiTest, CreateRefusesWhatItCannotServe) {
  struct Row {
    const char* name;
    uint32_t maxFrames, inputs, outputs;
    double rate;
  } rows[] = {{"64 frames", 64, 0, 2, 48000},     {"0 frames", 0, 0, 2, 48000},
              {"129 frames", 129, 0, 2, 48000},   {"an input", 128, 1, 2, 48000},
              {"mono", 128, 0, 1, 48000},          {"rate 0", 128, 0, 2, 0},
              {"negative rate", 128, 0, 2, -44100}, {"infinite rate", 128, 0, 2, INFINITY},
              {"NaN rate", 128, 0, 2, NAN},        {"rate beyond single precision", 128, 0, 2, 1e39}};
  for (const Row& row : rows) EXPECT_EQ(api.create(row.maxFrames, row.inputs, row.outputs, row.rate), 0) << row.name;
  // Refusals after the slot was chosen (64 frames, and the rate that is
  // infinite in single precision) still used up a generation of slot 0.
  EXPECT_EQ(create(), 1u + 32u * 2);
  EXPECT_NE(create(1e-3), 0u);  // any positive rate
}

// Status 1 is a frame outside the block, 2 a kind, index or value that is not allowed, 3 a
// parameter value that is not finite in single precision. Velocity 2.5 passes while 1.5 does not,
// so the accepted values are not one plain range. The limit of single precision is about 3.4e38,
// which lets 3e38 through and stops 1e39.
TEST_F(KernelAbiTest, PushEventStatuses) {
  const uint32_t h = create();
  struct Row {
    const char* name;
    uint32_t kind, frame, a;
    double value;
    double status;
  } rows[] = {
      {"last frame", kNoteOn, 127, 60, 1, 0},
      {"past the block", kNoteOn, 128, 60, 1, 1},
      {"velocity 2.5", kNoteOn, 127, 60, 2.5, 0},
      {"velocity 1.5", kNoteOn, 127, 60, 1.5, 2},
      {"velocity NaN", kNoteOn, 127, 60, NAN, 2},
      {"note 128", kNoteOn, 127, 128, 1, 2},
      {"note-off value 0.5", kNoteOff, 127, 60, 0.5, 2},
      {"control change 1.5", kControlChange, 127, 1, 1.5, 2},
      {"parameter 21", kParameter, 127, 21, 0, 2},
      {"kind 5", 5, 127, 0, 0, 2},
      {"kind 0", 0, 127, 0, 0, 2},
      {"parameter infinity", kParameter, 127, kParamMasterLevel, INFINITY, 3},
      {"parameter NaN", kParameter, 127, kParamMasterLevel, NAN, 3},
      {"parameter beyond single precision", kParameter, 127, kParamMasterLevel, 1e39, 3},
      {"parameter huge but single", kParameter, 127, kParamMasterLevel, 3e38, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(api.push_event(h, row.kind, row.frame, row.a, row.value), row.status) << row.name;
  // The accepted rows, the huge parameter value among them, must also get through the processor.
  EXPECT_EQ(api.process(h, 128), 0);
}

TEST_F(KernelAbiTest, QueueOrderAndCapacity) {
  const uint32_t h = create();
  EXPECT_EQ(api.push_event(h, kNoteOn, 20, 60, 1), 0);
  // Frames may not go backwards. The refused event takes no place in the queue, and an equal
  // frame, as in the next line, is allowed.
  EXPECT_EQ(api.push_event(h, kNoteOn, 10, 61, 1), 4);
  EXPECT_EQ(api.push_event(h, kNoteOn, 20, 62, 1), 0);
  // Two notes are queued already, so 62 more events fill the 64 places.
  for (int i = 0; i < 62; ++i) ASSERT_EQ(api.push_event(h, kParameter, 30, kParamScopeGlow, i), 0) << i;
  EXPECT_EQ(api.push_event(h, kParameter, 30, kParamScopeGlow, 1), 3);  // the 65th
  EXPECT_EQ(api.process(h, 128), 0);
  // Frame 0 is accepted after frame 30, so process also starts the order check again.
  EXPECT_EQ(api.push_event(h, kNoteOff, 0, 60, 0), 0);  // emptied by process
}

TEST_F(KernelAbiTest, ProcessOfZeroFramesDropsTheQueue) {
  const uint32_t h = create();
  ASSERT_EQ(api.push_event(h, kNoteOn, 0, 60, 1), 0);
  // Zero frames is a valid call, yet it consumes the queue: the note at frame 0 is gone and the
  // next block stays silent.
  EXPECT_EQ(api.process(h, 0), 0);
  for (const float sample : processLeft(h, 128)) ASSERT_EQ(sample, 0.0f);
  EXPECT_EQ(api.process(h, 129), 1);
}

TEST_F(KernelAbiTest, EventsTakeEffectAtTheirFrameAndLateOnesAreDropped) {
  const uint32_t h = create();
  ASSERT_EQ(api.push_event(h, kParameter, 0, kParamOsc1Wave, kSaw), 0);
  ASSERT_EQ(api.push_event(h, kNoteOn, 40, 60, 1), 0);
  // If this event were carried over to the next call, the second block would be muted by its end.
  ASSERT_EQ(api.push_event(h, kParameter, 100, kParamMasterLevel, 0), 0);  // beyond this call
  const std::vector<float> first = processLeft(h, 64);
  for (int i = 0; i <= 40; ++i) EXPECT_EQ(first[i], 0.0f) << i;  // the first frame starts at phase 0
  EXPECT_NE(first[41], 0.0f);
  const std::vector<float> second = processLeft(h, 128);
  EXPECT_NE(second[127], 0.0f);  // the master level change never came
}

TEST_F(KernelAbiTest, ParametersApplyBeforeNotesAtTheSameFrame) {
  const auto render = [&](bool noteFirst, bool withAttack) {
    // Each render starts from a new instance table, so no voice or parameter of the previous
    // render can affect the comparison.
    api.runtime_init();
    const uint32_t h = create();
    const auto pushNote = [&] { EXPECT_EQ(api.push_event(h, kNoteOn, 5, 60, 1), 0); };
    if (noteFirst) pushNote();
    if (withAttack) {
      EXPECT_EQ(api.push_event(h, kParameter, 5, kParamAmpAttack, 2), 0);
    }
    if (!noteFirst) pushNote();
    return processLeft(h, 128);
  };
  const std::vector<float> noteFirst = render(true, true);
  EXPECT_EQ(noteFirst, render(false, true));
  // Without this check the two orders could agree merely because the attack had no effect.
  EXPECT_NE(noteFirst, render(true, false));  // the slow attack made a difference
}

TEST_F(KernelAbiTest, AnEventTheProcessorRefusesKeepsFailingUntilReset) {
  const uint32_t h = create();
  // The push succeeds because value and index are in range; the refusal comes from the processor
  // once the event is due at frame 3.
  ASSERT_EQ(api.push_event(h, kControlChange, 3, 1, 0.5), 0);
  EXPECT_EQ(api.process(h, 128), 2);
  EXPECT_EQ(api.process(h, 128), 2);  // the queue was kept
  // Reset is what discards the queued event; a new process call only meets it again.
  EXPECT_EQ(api.reset(h), 0);
  EXPECT_EQ(api.process(h, 128), 0);
}

TEST_F(KernelAbiTest, ResetSilencesAndRestoresDefaults) {
  const uint32_t h = create();
  ASSERT_EQ(api.push_event(h, kParameter, 0, kParamMasterLevel, 0), 0);
  ASSERT_EQ(api.push_event(h, kNoteOn, 0, 60, 1), 0);
  for (const float sample : processLeft(h, 128)) ASSERT_EQ(sample, 0.0f);
  ASSERT_EQ(api.reset(h), 0);
  float* view = nullptr;
  uint64_t count = 0;
  api.output_view(h, &view, &count);
  for (uint64_t i = 0; i < count; ++i) ASSERT_EQ(view[i], 0.0f);
  // No parameter is sent this time, so sound can come only from a master level that reset has
  // restored.
  ASSERT_EQ(api.push_event(h, kNoteOn, 0, 60, 1), 0);
  EXPECT_NE(processLeft(h, 128)[127], 0.0f);  // master level back at its default
}

TEST_F(KernelAbiTest, ViewsAndVersion) {
  const uint32_t h = create();
  float* input = nullptr;
  uint64_t inputCount = 7;
  api.input_view(h, &input, &inputCount);
  EXPECT_NE(input, nullptr);
  EXPECT_EQ(inputCount, 0u);
  float* first = nullptr;
  float* again = nullptr;
  uint64_t count = 0;
  api.output_view(h, &first, &count);
  // Two channels of 128 frames each.
  EXPECT_EQ(count, 256u);
  ASSERT_EQ(api.process(h, 128), 0);
  api.output_view(h, &again, &count);
  // The address stays the same across process.
  EXPECT_EQ(first, again);
  EXPECT_EQ(api.abi_version(), 2);
}

TEST_F(KernelAbiTest, RuntimeInitStartsAgainFromHandleOne) {
  const uint32_t first = create();
  ASSERT_EQ(api.destroy(first), 0);
  const uint32_t second = create();
  ASSERT_EQ(second, 33u);
  ASSERT_EQ(api.runtime_init(), 0);
  // Handle 33 was live until the init and is now refused. Handle 1 is given out again, so a handle
  // kept from before an init can name a new instance.
  EXPECT_EQ(api.process(second, 128), 1);
  EXPECT_EQ(create(), 1u);
}

// The sound at the ABI: a lone sine at full level, panned to the middle,
// settles to 0.5 x cos(pi/4) on both channels.
TEST_F(KernelAbiTest, SettledSineAmplitude) {
  // Oscillator 2 and the LFO are switched off because either would add to or move the level. The
  // expected peak is 0.5 x 0.7071 = 0.3536.
  std::vector<oracle::ScenarioEvent> events = {{0, kParameter, kParamOsc1Level, 1},
                                               {0, kParameter, kParamOsc2On, 0},
                                               {0, kParameter, kParamMasterLevel, 1},
                                               {0, kParameter, kParamLfoDepth, 0},
                                               {0, kNoteOn, 69, 1}};
  const uint32_t frames = 48000;
  // The peak is taken from the second half of the one-second render, well after the attack.
  const std::vector<float> out = renderThroughKernel(48000, events, frames, {128});
  for (int channel = 0; channel < 2; ++channel)
    EXPECT_NEAR(peakOf(out, frames, channel, 24000, frames), 0.5 * std::cos(M_PI / 4), 1e-4) << channel;
}

}  // namespace
}  // namespace pendula::kernel::testing
