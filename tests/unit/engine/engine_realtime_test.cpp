// The audio path allocates nothing, on every render path and failure path,
// while the main thread restores parameters, publishes pad-override sets and
// drains diagnostics at the same time (run under ThreadSanitizer too).
#include "params/param_catalogue.h"
#include "params/param_ids.h"
#include "tests/rt/allocation_guard.h"
#include "tests/unit/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace lirex::testing {
namespace {

constexpr int32_t kMaxBlock = 512;
constexpr int kRounds = 40;
const int32_t kBlockSizes[] = {1, 7, 64, 300, 512, 0};

// One round of audio-thread work: every block size, notes, automation, a
// burst past the queue's limit, and a pad-override reader's handshake.
void audioRound(KernelEngine& engine, FakeKernel& kernel, OutputBuffers& out, int round) {
  kernel.clearCalls();  // keeps its reserved capacity
  for (int32_t frames : kBlockSizes) {
    engine.pushNoteOn(60 + round % 12, 0.8, frames / 2, 0, static_cast<uint32_t>(round));
    engine.pushParamNormalized(static_cast<uint32_t>(round % LIREX_PARAM_COUNT), 0.3, 0);
    engine.pushParamNormalized(kParamOsc1Level, 0.6, frames - 1);
    engine.pushNoteOff(60 + round % 12, frames - 1, 0, 0);
    render(engine, out, frames);
  }
  for (int i = 0; i < 2100; ++i) engine.pushNoteOff(i % 128, i % kMaxBlock, 0, 0);
  render(engine, out, kMaxBlock);
  engine.processBlock(nullptr, 0, out.channels(), out.count(), kMaxBlock + 1);  // refused block
  engine.processBlock(nullptr, 0, nullptr, 0, 64);                              // no outputs

  const SamplerPadOverrides* published = engine.publishedSamplerPadOverrides_rt();
  engine.announceSamplerPadOverridesInUse_rt(published);
  volatile size_t seen = 0;
  if (published && engine.publishedSamplerPadOverrides_rt() == published) seen = published->size();
  (void)seen;
  engine.announceSamplerPadOverridesInUse_rt(nullptr);
}

// Runs rounds of audio work on a thread marked as the audio thread while the
// main thread works on the same engine; returns the audio thread's allocations.
uint64_t allocationsWhileSharing(KernelEngine& engine, FakeKernel& kernel,
                                 const std::function<void(int round)>& beforeRound = {}) {
  std::atomic<bool> done{false};
  const uint64_t before = pendula::rt::allocationsInAudioScope();
  std::thread audio([&] {
    OutputBuffers out(3, kMaxBlock + 1);  // allocated before the scope opens
    pendula::rt::AudioThreadScope scope;
    for (int round = 0; round < kRounds; ++round) {
      if (beforeRound) beforeRound(round);
      audioRound(engine, kernel, out, round);
    }
    done.store(true);
  });
  for (int i = 0; !done.load(); ++i) {
    engine.setParamValue(static_cast<uint32_t>(i % LIREX_PARAM_COUNT), 0.01 * (i % 50));
    SamplerPadOverride entry;
    entry.key = "pad" + std::to_string(i % 7);
    entry.setMask = 1u << kPadGain;
    engine.publishSamplerPadOverrides({entry});
    engine.drainRuntimeDiagnostics();
    (void)engine.realtimeDiagnosticsPending();
    (void)engine.paramValue(kParamOsc1Level);
    std::this_thread::yield();
  }
  audio.join();
  return pendula::rt::allocationsInAudioScope() - before;
}

TEST(EngineRealtime, DirectPathAllocatesNothing) {
  FakeEngine f;
  ASSERT_TRUE(f.engine->setup(48000, kMaxBlock));
  f.kernel.refusesParameter = [](uint32_t index, double, int offered) {
    return index == kParamOsc2Wave && offered % 3 == 0;
  };
  EXPECT_EQ(allocationsWhileSharing(*f.engine, f.kernel, [&](int round) {
              // Alternate failing quanta and refused notes.
              f.kernel.refuseNotes = round % 2 == 1;
            }),
            0u);
}

TEST(EngineRealtime, FailingQuantaAllocateNothing) {
  FakeEngine f;
  ASSERT_TRUE(f.engine->setup(48000, kMaxBlock));
  for (uint64_t i = 0; i < 4000; i += 3) f.kernel.failingProcessCalls.push_back(i);
  EXPECT_EQ(allocationsWhileSharing(*f.engine, f.kernel), 0u);
}

TEST(EngineRealtime, AdapterPathAllocatesNothing) {
  FakeEngine f;
  f.kernel.acceptsRate = [](double rate) { return rate == 48000.0; };
  ASSERT_TRUE(f.engine->setup(44100, kMaxBlock));
  ASSERT_TRUE(f.engine->useRateAdapter());
  EXPECT_EQ(allocationsWhileSharing(*f.engine, f.kernel), 0u);
}

// Setup builds the adapter when the kernel refuses the host rate and frees
// it when the next rate needs none: every rate renders (the fake's signal
// reaches the output) and neither path allocates.
TEST(EngineRealtime, RateSwitchesThroughSetupRenderWithoutAllocating) {
  FakeEngine f;
  f.kernel.acceptsRate = [](double rate) { return rate == 48000.0; };
  for (const double rate : {48000.0, 44100.0, 48000.0}) {
    ASSERT_TRUE(f.engine->setup(rate, kMaxBlock)) << rate;
    ASSERT_EQ(f.engine->useRateAdapter(), rate != 48000.0) << rate;
    EXPECT_EQ(allocationsWhileSharing(*f.engine, f.kernel), 0u) << rate;
    OutputBuffers out(2, kMaxBlock);
    render(*f.engine, out, kMaxBlock);
    EXPECT_FALSE(f.engine->blockFailed()) << rate;
    EXPECT_GT(out[0][kMaxBlock - 1], 1.0f) << rate;
  }
}

TEST(EngineRealtime, FailedAndBlockedAdapterAllocatesNothing) {
  FakeEngine f;
  f.kernel.acceptsRate = [](double rate) { return rate == 48000.0; };
  ASSERT_TRUE(f.engine->setup(96000, kMaxBlock));
  f.kernel.failingProcessCalls = {20};
  EXPECT_EQ(allocationsWhileSharing(*f.engine, f.kernel), 0u);
  EXPECT_TRUE(f.engine->adapterFailed());
}

TEST(EngineRealtime, EngineThatIsNotReadyAllocatesNothing) {
  FakeEngine f;
  f.kernel.acceptsRate = [](double) { return false; };
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(f.engine->setup(48000, kMaxBlock));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(allocationsWhileSharing(*f.engine, f.kernel), 0u);
}

}  // namespace
}  // namespace lirex::testing
