// Bursts of more notes than the kernel's event queue holds for one process
// call (64), on both render paths and on the product kernel: every note
// reaches the kernel, at its own frame unless more than 64 share a frame,
// and a burst of note-offs leaves no note hanging.
#include "engine/kernel_engine.h"
#include "engine/kernel_runtime.h"
#include "engine/linked_kernel_api.h"
#include "tests/unit/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lirex::testing {
namespace {

constexpr uint32_t kQueueCapacity = PENDULA_KERNEL_EVENT_CAPACITY;
constexpr int32_t kBlock = 512;
constexpr int kBurst = 200;
constexpr uint32_t kNotes = 128;
constexpr double kAdapterRate = 44100;

// The product kernel behind a table that records every note the kernel
// accepted with its kernel frame, counts refusals and, for the adapter path,
// refuses to run at 44100 Hz.
struct NotePush {
  uint32_t kind;
  uint32_t note;
  uint64_t frame;  // kernel frames rendered before the call, plus its frame
};
struct Recorder {
  std::vector<NotePush> pushes;
  uint64_t rendered = 0;
  int refused = 0;
  std::vector<uint32_t> processFrames;
  bool refuseAdapterRate = false;
};
Recorder recorder;

double recordedCreate(uint32_t maxFrames, uint32_t inputs, uint32_t outputs, double rate) {
  if (recorder.refuseAdapterRate && rate == kAdapterRate) return 0;
  return linkedKernelApi().create(maxFrames, inputs, outputs, rate);
}
double recordedPush(uint32_t handle, uint32_t kind, uint32_t frame, uint32_t a, double value) {
  const double status = linkedKernelApi().push_event(handle, kind, frame, a, value);
  if (status != 0.0)
    ++recorder.refused;
  else if (kind != PENDULA_KERNEL_EVENT_PARAMETER)
    recorder.pushes.push_back({kind, a, recorder.rendered + frame});
  return status;
}
double recordedProcess(uint32_t handle, uint32_t frames) {
  recorder.processFrames.push_back(frames);
  recorder.rendered += frames;
  return linkedKernelApi().process(handle, frames);
}

PendulaKernelApi recordingApi() {
  PendulaKernelApi api = linkedKernelApi();
  api.create = &recordedCreate;
  api.push_event = &recordedPush;
  api.process = &recordedProcess;
  return api;
}

// Offsets of a burst inside the block's second quantum: all at one frame,
// or two at each of 100 frames.
std::vector<int32_t> burstOffsets(bool atOneFrame) {
  std::vector<int32_t> offsets;
  for (int i = 0; i < kBurst; ++i) offsets.push_back(atOneFrame ? 200 : 128 + i / 2);
  return offsets;
}

struct Path {
  const char* name;
  double rate;
  bool adapter;
};

class NoteBurst : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    recorder = Recorder{};
    recorder.refuseAdapterRate = GetParam().adapter;
    engine = std::make_unique<KernelEngine>(recordingApi());
    ASSERT_TRUE(engine->setup(GetParam().rate, kBlock));
    ASSERT_EQ(engine->useRateAdapter(), GetParam().adapter);
  }

  // Renders blocks, returning the largest magnitude of the last one.
  float renderBlocks(int blocks, int32_t frames = kBlock) {
    float peak = 0;
    for (int b = 0; b < blocks; ++b) {
      render(*engine, out, frames);
      EXPECT_FALSE(engine->blockFailed());
      peak = 0;
      for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(out[static_cast<size_t>(c)][static_cast<size_t>(i)]));
    }
    return peak;
  }

  // The kernel frame a host frame of the stream falls on.
  uint64_t kernelFrameOf(uint64_t hostFrame) const {
    if (!GetParam().adapter) return hostFrame;
    return (hostFrame * 48000 + static_cast<uint64_t>(kAdapterRate) / 2) / static_cast<uint64_t>(kAdapterRate);
  }

  size_t countOf(uint32_t kind) const {
    size_t n = 0;
    for (const NotePush& p : recorder.pushes) n += p.kind == kind;
    return n;
  }

  std::unique_ptr<KernelEngine> engine;
  OutputBuffers out{2, kBlock};
};

TEST_P(NoteBurst, EveryNoteReachesTheKernelAndNoneHangs) {
  for (const bool atOneFrame : {true, false}) {
    SCOPED_TRACE(atOneFrame ? "at one frame" : "spread over a quantum");
    SetUp();
    const std::vector<int32_t> offsets = burstOffsets(atOneFrame);
    for (int i = 0; i < kBurst; ++i)
      ASSERT_TRUE(engine->pushNoteOn(static_cast<int32_t>(i % kNotes), 0.5, offsets[i], 0, 0));
    EXPECT_GT(renderBlocks(2), 0.0f);  // the notes sound
    for (int i = 0; i < kBurst; ++i)
      ASSERT_TRUE(engine->pushNoteOff(static_cast<int32_t>(i % kNotes), offsets[i], 0, 0));
    // The default release of 0.4 s ends well within a second.
    const int tail = static_cast<int>(GetParam().rate) / kBlock + 1;
    EXPECT_EQ(renderBlocks(tail), 0.0f) << "a note hangs";

    EXPECT_EQ(recorder.refused, 0);
    EXPECT_EQ(countOf(PENDULA_KERNEL_EVENT_NOTE_ON), static_cast<size_t>(kBurst));
    EXPECT_EQ(countOf(PENDULA_KERNEL_EVENT_NOTE_OFF), static_cast<size_t>(kBurst));
    for (uint32_t frames : recorder.processFrames) EXPECT_LE(frames, 128u);
    for (const lirex_runtime_diagnostic& record : drainedRecords(*engine)) ADD_FAILURE() << record.code;

    // Each note at its own frame, in queueing order; when more than the
    // kernel's queue share a frame, each further batch one frame later.
    const uint64_t noteOffStart = 2 * kBlock;
    for (size_t i = 0; i < recorder.pushes.size(); ++i) {
      const bool on = i < static_cast<size_t>(kBurst);
      const size_t n = on ? i : i - kBurst;
      const uint64_t hostFrame = (on ? 0 : noteOffStart) + static_cast<uint64_t>(offsets[n]);
      const uint64_t delay = atOneFrame ? n / kQueueCapacity : 0;
      EXPECT_EQ(recorder.pushes[i].note, n % kNotes) << i;
      EXPECT_EQ(recorder.pushes[i].frame, kernelFrameOf(hostFrame) + delay) << i;
    }
  }
}

// A quantum with as many events as the kernel's queue holds is one kernel
// call, as before. One more, all at one frame: the call ends before that
// frame, the next takes 64 of them, and the last goes one frame later.
TEST_P(NoteBurst, QuantaSplitOnlyWhenTheKernelQueueWouldOverflow) {
  std::vector<size_t> calls;
  for (const uint32_t events : {kQueueCapacity - 1, kQueueCapacity, kQueueCapacity + 1}) {
    SCOPED_TRACE(events);
    SetUp();
    for (uint32_t i = 0; i < events; ++i) ASSERT_TRUE(engine->pushNoteOn(static_cast<int32_t>(i), 0.5, 300, 0, 0));
    renderBlocks(4);
    calls.push_back(recorder.processFrames.size());
    EXPECT_EQ(countOf(PENDULA_KERNEL_EVENT_NOTE_ON), events);
  }
  EXPECT_EQ(calls[1], calls[0]);
  EXPECT_EQ(calls[2], calls[0] + 2);
}

// Notes held back past the end of a short block wait for the next one, and
// a parameter-only call between blocks keeps them.
TEST_P(NoteBurst, NotesHeldBackWaitThroughShortBlocksAndFlushes) {
  for (int i = 0; i < kBurst; ++i) ASSERT_TRUE(engine->pushNoteOn(static_cast<int32_t>(i % kNotes), 0.5, 0, 0, 0));
  for (int b = 0; b < 40; ++b) {
    renderBlocks(1, 1);
    engine->processBlock(nullptr, 0, nullptr, 0, 0);
  }
  EXPECT_EQ(recorder.refused, 0);
  ASSERT_EQ(countOf(PENDULA_KERNEL_EVENT_NOTE_ON), static_cast<size_t>(kBurst));
  for (size_t i = 0; i < recorder.pushes.size(); ++i) {
    EXPECT_EQ(recorder.pushes[i].note, i % kNotes) << i;
    if (i > 0) {
      EXPECT_GE(recorder.pushes[i].frame, recorder.pushes[i - 1].frame) << i;
    }
  }
  EXPECT_EQ(engine->queuedEventCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, NoteBurst,
                         ::testing::Values(Path{"direct", 48000, false}, Path{"adapter", kAdapterRate, true}),
                         [](const ::testing::TestParamInfo<Path>& p) { return std::string(p.param.name); });

// The premise of splitting a quantum: the kernel renders a quantum cut into
// two calls exactly as in one.
TEST(KernelQuantumSplit, TwoCallsRenderWhatOneRenders) {
  const PendulaKernelApi& kernel = linkedKernelApi();
  initialiseKernelRuntimeOnce(kernel);
  std::vector<float> whole[2], split[2];
  for (const bool cut : {false, true}) {
    const auto handle = static_cast<uint32_t>(kernel.create(128, 0, 2, 48000));
    ASSERT_NE(handle, 0u);
    float* view = nullptr;
    uint64_t length = 0;
    kernel.output_view(handle, &view, &length);
    std::vector<float>* into = cut ? split : whole;
    for (uint32_t note = 60; note < 64; ++note) kernel.push_event(handle, PENDULA_KERNEL_EVENT_NOTE_ON, 0, note, 0.5);
    for (int quantum = 0; quantum < 40; ++quantum) {
      const uint32_t first = cut ? 1 + static_cast<uint32_t>(quantum * 37 % 127) : 128;
      for (const uint32_t frames : {first, 128 - first}) {
        if (frames == 0) continue;
        ASSERT_EQ(kernel.process(handle, frames), 0.0);
        for (int c = 0; c < 2; ++c) into[c].insert(into[c].end(), view + c * 128, view + c * 128 + frames);
      }
    }
    kernel.destroy(handle);
  }
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(whole[c].size(), split[c].size());
    for (size_t i = 0; i < whole[c].size(); ++i) ASSERT_EQ(whole[c][i], split[c][i]) << c << " " << i;
  }
}

}  // namespace
}  // namespace lirex::testing
