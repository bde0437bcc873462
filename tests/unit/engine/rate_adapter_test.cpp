// The sample-rate adapter, driven through the engine with a fake kernel that
// only runs at 48000 Hz: its interpolation tables, its latency and the
// silence before enough output exists, event timing across the rate change,
// independence from the host's block sizes, and failure.
#include "engine/interpolation_table.h"
#include "params/param_ids.h"
#include "tests/unit/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lirex::testing {
namespace {

// Serves both as the default block limit given to setup and as the size of the buffers stream()
// renders into, so no block size passed to stream() may exceed it.
constexpr int32_t kMaxBlock = 512;

InterpolationTable table(double cutoff) {
  InterpolationTable taps;
  taps.build(cutoff);
  return taps;
}

TEST(InterpolationTable, RowsAreNormalisedWindowedSincs) {
  const InterpolationTable full = table(1.0);
  // At phase 0 with the full band, the kernel is the unit impulse on the centre tap.
  for (uint32_t j = 0; j < kInterpolationTaps; ++j)
    EXPECT_NEAR(full.row(0)[j], j == kInterpolationCentreTap ? 1.0f : 0.0f, 1e-7) << j;
  // Half way between two samples it is symmetric about them.
  const float* half = full.row(512);
  // The comparison is exact, not a tolerance: mirrored taps must come out as the same float.
  for (uint32_t j = 0; j < kInterpolationTaps; ++j) EXPECT_EQ(half[j], half[kInterpolationTaps - 1 - j]) << j;
  // The window is zero at both ends, and every row sums to 1.
  for (double cutoff : {1.0, 44100.0 / 48000.0, 0.5}) {
    // 44100 / 48000 = 0.91875 is the ratio of the host rate to the kernel rate in most tests
    // below; 0.5 is a much narrower band.
    const InterpolationTable taps = table(cutoff);
    for (uint32_t p = 0; p < kInterpolationPhases; ++p) {
      const float* row = taps.row(p);
      EXPECT_EQ(row[0], 0.0f);
      EXPECT_EQ(row[kInterpolationTaps - 1], 0.0f);
      double sum = 0.0;
      // Summing in double keeps the test's own rounding far below the 1e-6 tolerance.
      for (uint32_t j = 0; j < kInterpolationTaps; ++j) sum += row[j];
      ASSERT_NEAR(sum, 1.0, 1e-6) << cutoff << " row " << p;
      ASSERT_NEAR(taps.weightSum(p), 1.0f, 1e-6) << cutoff << " row " << p;
    }
  }
}

// An engine whose kernel refuses every rate but 48000 Hz.
class Adapter : public FakeEngine {
 public:
  explicit Adapter(double hostRate, int32_t maxBlock = kMaxBlock) {
    kernel.acceptsRate = [](double rate) { return rate == 48000.0; };
    // The engine must both accept the setup and choose the adapter. A constructor cannot use
    // ASSERT, so the result is kept in ok and each test checks it before rendering.
    ok = engine->setup(hostRate, maxBlock) && engine->useRateAdapter();
  }

  // Renders frames host frames in blocks of the given sizes (cycled) into
  // one stream per channel; onBlock may queue events for each block.
  std::vector<std::vector<float>> stream(int64_t frames, const std::vector<int32_t>& blocks, int32_t channels = 2,
                                         const std::function<void(int64_t start, int32_t length)>& onBlock = {}) {
    std::vector<std::vector<float>> result(static_cast<size_t>(channels));
    // Sized by kMaxBlock, whatever maxBlock the constructor was given.
    OutputBuffers out(channels, kMaxBlock);
    size_t next = 0;
    for (int64_t done = 0; done < frames;) {
      // The last block is shortened so that exactly the requested number of frames is returned:
      // 2000 frames in blocks of 64 are 31 full blocks and one of 16. The list must not be empty,
      // and its sizes must be positive or the loop would not advance.
      const int32_t length = static_cast<int32_t>(std::min<int64_t>(blocks[next++ % blocks.size()], frames - done));
      // Runs before the render, so events it queues have offsets into the block about to be
      // rendered.
      if (onBlock) onBlock(done, length);
      render(*engine, out, length);
      EXPECT_FALSE(engine->blockFailed()) << "block at " << done;
      for (int32_t c = 0; c < channels; ++c)
        result[static_cast<size_t>(c)].insert(result[static_cast<size_t>(c)].end(), out[static_cast<size_t>(c)].begin(),
                                              out[static_cast<size_t>(c)].begin() + length);
      done += length;
    }
    return result;
  }

  bool ok = false;
};

// The latency the processor reports for the adapter: floor(rate * 20 / 48000 + 16 + 0.999999).
uint32_t reportedLatency(double rate) { return static_cast<uint32_t>(std::floor(rate * 20 / 48000 + 16 + 0.999999)); }

TEST(RateAdapter, OutputIsSilentUntilTheLatencyHasPassed) {
  struct Case {
    double rate;
    size_t silentFrames;
  };
  // Worked through: 44100 gives 18.375 + 16 = 34.375, rounded up to 35; 96000 gives 40 + 16 = 56
  // exactly, and adding 0.999999 rather than 1 keeps it at 56. 22050 gives 25.1875, so 26.
  for (const Case& c : {Case{44100, 35}, Case{96000, 56}, Case{22050, 26}, Case{44100.5, 35}}) {
    Adapter a(c.rate);
    ASSERT_TRUE(a.ok) << c.rate;
    // A constant signal makes the first non-zero frame mark the end of the latency, and the
    // different levels would expose swapped channels.
    a.kernel.signal = [](uint64_t, uint32_t channel) { return channel == 0 ? 1.0f : -0.5f; };
    const std::vector<std::vector<float>> out = a.stream(2000, {64});
    size_t firstSound = 0;
    while (firstSound < out[0].size() && out[0][firstSound] == 0.0f) ++firstSound;
    EXPECT_EQ(firstSound, c.silentFrames) << c.rate;
    EXPECT_EQ(firstSound, reportedLatency(c.rate)) << c.rate;
    // Full level is expected from the very first sounding frame, with no fade-in.
    for (size_t i = firstSound; i < out[0].size(); ++i) {
      ASSERT_NEAR(out[0][i], 1.0f, 1e-5) << c.rate << " frame " << i;
      ASSERT_NEAR(out[1][i], -0.5f, 1e-5) << c.rate << " frame " << i;
    }
  }
}

TEST(RateAdapter, NoteAtHostFrame1000SoundsAbout34FramesLaterAt44100) {
  Adapter a(44100);
  ASSERT_TRUE(a.ok);
  // A step from 0 to 1 at the frame where the kernel received the note. The kernel is captured by
  // reference because that frame is only known once rendering has begun.
  a.kernel.signal = [&k = a.kernel](uint64_t frame, uint32_t) { return frame >= k.noteOnFrame ? 1.0f : 0.0f; };
  const std::vector<std::vector<float>> out = a.stream(2048, {512}, 2, [&](int64_t start, int32_t length) {
    // The half-open range matches one block only: here the second, which starts at 512, so the
    // offset is 488.
    if (start <= 1000 && 1000 < start + length)
      a.engine->pushNoteOn(60, 0.8, static_cast<int32_t>(1000 - start), 0, 0);
  });
  // The exact quotient is 1088.44.
  EXPECT_EQ(a.kernel.noteOnFrame, 1088u);  // round(1000 * 48000 / 44100)
  size_t onset = 0;
  while (onset < out[0].size() && out[0][onset] < 0.5f) ++onset;
  // 1000 + 16 + 20 * 44100 / 48000 = 1034.4; the kernel frame is rounded to the nearest.
  EXPECT_GE(onset, 1033u);
  // Kernel frame 1088 lies at host time 999.6, and 34.375 frames of latency put the middle of the
  // step near 1033.98.
  EXPECT_LE(onset, 1035u);
  // The windowed sinc ripples on both sides of a step, hence the 0.02 tolerance and the unchecked
  // frames from 1020 to 1049.
  for (size_t i = 0; i < 1020; ++i) ASSERT_NEAR(out[0][i], 0.0f, 0.02f) << i;
  for (size_t i = 1050; i < out[0].size(); ++i) ASSERT_NEAR(out[0][i], 1.0f, 0.02f) << i;
}

TEST(RateAdapter, EventsWaitInTheQueueUntilTheKernelReachesTheirTime) {
  Adapter a(44100);
  ASSERT_TRUE(a.ok);
  OutputBuffers out(2, kMaxBlock);
  render(*a.engine, out, 512);
  // The end of this block is 16 host frames ahead of what the kernel may render.
  a.engine->pushNoteOn(60, 0.8, 510, 0, 0);
  // Pushed second but due first: the note-off falls on host frame 612 and the note-on on 1022.
  a.engine->pushNoteOff(60, 100, 0, 0);
  // This block ends at host frame 1024, so the kernel may only reach about 1008: past the note-off
  // but short of the note-on.
  render(*a.engine, out, 512);
  EXPECT_EQ(a.engine->queuedEventCount(), 1u);
  ASSERT_EQ(a.kernel.notePushes().size(), 1u);
  EXPECT_EQ(a.kernel.notePushes()[0].eventKind, PENDULA_KERNEL_EVENT_NOTE_OFF);
  render(*a.engine, out, 512);
  EXPECT_EQ(a.engine->queuedEventCount(), 0u);
  EXPECT_EQ(a.kernel.noteOnFrame, 1112u);  // round(1022 * 48000 / 44100)
  EXPECT_EQ(a.kernel.orderViolations, 0);
}

TEST(RateAdapter, ChangeAtTheStreamStartMasksItsRepublish) {
  Adapter a(44100);
  ASSERT_TRUE(a.ok);
  a.engine->setParamValue(kParamOsc1Level, 0.5);
  a.engine->setParamValue(kParamOsc2Level, 0.25);
  // Offset 0 of the first block is the moment at which the two values set above are republished,
  // so this change competes with the 0.5 for the same parameter.
  a.engine->pushParamNormalized(kParamOsc1Level, 0.2, 0);
  OutputBuffers out(2, kMaxBlock);
  render(*a.engine, out, 256);
  const std::vector<KernelCall> pushes = a.kernel.parameterPushes();
  // Two pushes, not three: the 0.5 is dropped in favour of the 0.2, while the other parameter is
  // still republished, ahead of the change.
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0].a, kParamOsc2Level);
  EXPECT_EQ(pushes[1].a, kParamOsc1Level);
  EXPECT_EQ(pushes[1].value, 0.2);
  EXPECT_EQ(pushes[1].frame, 0u);
  EXPECT_EQ(a.engine->paramValue(kParamOsc1Level), 0.2);
}

TEST(RateAdapter, OutputDoesNotDependOnTheHostBlockSizes) {
  // Each run builds its own adapter, so no stream position or note carries over from the previous
  // one.
  auto run = [](const std::vector<int32_t>& blocks) {
    Adapter a(44100);
    // EXPECT rather than ASSERT, because ASSERT does not compile in a function that returns a
    // value.
    EXPECT_TRUE(a.ok);
    a.kernel.signal = [&k = a.kernel](uint64_t frame, uint32_t channel) {
      const float tone = static_cast<float>(std::sin(0.05 * static_cast<double>(frame)));
      return frame >= k.noteOnFrame ? (channel == 0 ? tone : -tone) : 0.0f;
    };
    return a.stream(6000, blocks, 3, [&](int64_t start, int32_t length) {
      // Frame 3001 gets a different offset in each run: 57 with blocks of 64, 233 with the mixed
      // sizes and 9 with blocks of 17.
      if (start <= 3001 && 3001 < start + length)
        a.engine->pushNoteOn(60, 0.8, static_cast<int32_t>(3001 - start), 0, 0);
    });
  };
  // Later runs must match this one bit for bit, so neither the interpolation phase nor the event's
  // kernel frame may depend on where a block begins.
  const std::vector<std::vector<float>> reference = run({64});
  for (const std::vector<int32_t>& blocks : {std::vector<int32_t>{1, 7, 300, 512}, std::vector<int32_t>{17}}) {
    const std::vector<std::vector<float>> other = run(blocks);
    for (size_t c = 0; c < 3; ++c)
      for (size_t i = 0; i < reference[c].size(); ++i)
        ASSERT_EQ(other[c][i], reference[c][i]) << "channel " << c << " frame " << i << " blocks of " << blocks[0];
  }
  // The fake signal would give channel 2 the negated tone, so equality shows that the third output
  // is filled from channel 0.
  for (size_t i = 0; i < reference[0].size(); ++i) ASSERT_EQ(reference[2][i], reference[0][i]) << i;
}

TEST(RateAdapter, FailedKernelQuantumSilencesTheAdapterUntilTheNextSetup) {
  Adapter a(44100);
  ASSERT_TRUE(a.ok);
  a.kernel.signal = [](uint64_t, uint32_t) { return 1.0f; };
  OutputBuffers out(2, kMaxBlock);
  render(*a.engine, out, 512);
  EXPECT_FALSE(a.engine->blockFailed());
  // Process calls are indexed from 0, so the number made so far is the index of the next one.
  a.kernel.failingProcessCalls = {a.kernel.callsOf(KernelCall::Process).size()};
  for (int block = 0; block < 3; ++block) {
    // The marker value ensures that the zeros checked below were written by this render and not
    // left from an earlier one.
    out.fill(OutputBuffers::kUnwritten);
    render(*a.engine, out, 512);
    EXPECT_TRUE(a.engine->blockFailed()) << block;
    EXPECT_TRUE(a.engine->adapterFailed()) << block;
    for (size_t i = 0; i < 512; ++i) ASSERT_EQ(out[0][i], 0.0f) << block << " " << i;
  }
  const size_t processCalls = a.kernel.callsOf(KernelCall::Process).size();
  const std::vector<lirex_runtime_diagnostic> records = drainedRecords(*a.engine);
  // One record per failed block, although the kernel failed only in the first.
  ASSERT_EQ(records.size(), 3u);
  for (const lirex_runtime_diagnostic& r : records) {
    EXPECT_EQ(r.code, 2u);
    EXPECT_EQ(r.severity, 2);
    EXPECT_STREQ(r.message, "sample-rate adapter failed; output was cleared");
  }
  render(*a.engine, out, 512);
  EXPECT_EQ(a.kernel.callsOf(KernelCall::Process).size(), processCalls);  // blocked: the kernel is not called

  ASSERT_TRUE(a.engine->setup(44100, kMaxBlock));
  EXPECT_FALSE(a.engine->adapterFailed());
  const std::vector<std::vector<float>> after = a.stream(512, {512});
  // Frame 100 is well past the 35 silent frames, so the adapter is producing sound again.
  EXPECT_EQ(after[0][100], 1.0f);
}

TEST(RateAdapter, DirectCallRefusesWhatTheBlockCheckWouldRefuse) {
  Adapter a(44100);
  ASSERT_TRUE(a.ok);
  // One frame larger than the limit, so the oversized request below has room in the buffers and is
  // refused for its length alone.
  OutputBuffers out(2, kMaxBlock + 1);
  EXPECT_FALSE(a.engine->processHandleV2RateConverted(nullptr, 0, out.channels(), 2, 0));
  EXPECT_FALSE(a.engine->processHandleV2RateConverted(nullptr, 0, out.channels(), 2, kMaxBlock + 1));
  EXPECT_FALSE(a.engine->processHandleV2RateConverted(nullptr, 0, nullptr, 2, 64));
  EXPECT_FALSE(a.engine->processHandleV2RateConverted(nullptr, 0, out.channels(), 0, 64));
  // The same call with every argument in range succeeds, so each refusal came from the one
  // argument changed, and none of them left the adapter failed.
  EXPECT_TRUE(a.engine->processHandleV2RateConverted(nullptr, 0, out.channels(), 2, 64));
}

}  // namespace
}  // namespace lirex::testing
