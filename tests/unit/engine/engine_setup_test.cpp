// Engine setup: the host format rules, the rate adapter's sizing, kernel
// instance creation with its fallback rate, and the parameter and variation
// operations that restore state.
#include "tests/unit/engine/engine_test_support.h"

#include "ids/log_prefix.h"
#include "params/param_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lirex::testing {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Accepted rates run from 0.000001 to 4000000 Hz with both ends included. A fractional rate
// becomes whole numbers in lowest terms, so 44100.5 gives 88201/2 and 22050.25 gives 88201/4.
TEST(HostFormat, RatesBecomeReducedFractions) {
  struct Case {
    double rate;
    uint64_t numerator, denominator;
  };
  for (const Case& c : {Case{44100, 44100, 1}, Case{44100.5, 88201, 2}, Case{48000, 48000, 1},
                        Case{0.000001, 1, 1000000}, Case{4000000, 4000000, 1}, Case{22050.25, 88201, 4}}) {
    const std::optional<HostRate> rate = hostRateFor(c.rate);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(rate) << c.rate;
    EXPECT_EQ(rate->numerator, c.numerator) << c.rate;
    EXPECT_EQ(rate->denominator, c.denominator) << c.rate;
    // The host's own double is kept beside the fraction and compared exactly, so it must not be
    // recomputed from numerator and denominator.
    EXPECT_EQ(rate->hertz, c.rate);
  }
  // 0.0000009 would round up to the smallest accepted fraction, 1/1000000, yet must be refused.
  // NaN needs care in the range check because its comparisons with both bounds are false.
  for (double bad : {0.0, -44100.0, 0.0000009, 4000000.5, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(hostRateFor(bad)) << bad;
}

TEST(EngineSetup, RejectedFormatsLeaveTheConfigurationAndWriteTheStandardErrorLines) {
  // Expected after the general rejection line when the block is one frame over the ceiling. The
  // other cases compare the whole output, so printing it for them fails the test.
  const std::string ceiling =
      std::string(kLogPrefix) + "maxBlockFrames exceeds the 16384-frame ceiling; render long fixtures as a LOOP of "
      "<=16384-frame blocks rather than declaring the whole fixture as one block\n";
  struct Case {
    double rate;
    int32_t block;
    std::string stderrText;
  };
  const Case cases[] = {
      {0.0, 512, std::string(kLogPrefix) + "rejected host format (sampleRate=0, maxBlockFrames=512)\n"},
      {std::numeric_limits<double>::quiet_NaN(), 512,
       std::string(kLogPrefix) + "rejected host format (sampleRate=nan, maxBlockFrames=512)\n"},
      {48000.0, 16385,
       std::string(kLogPrefix) + "rejected host format (sampleRate=48000, maxBlockFrames=16385)\n" + ceiling},
      {44100.0, 0, std::string(kLogPrefix) + "rejected host format (sampleRate=44100, maxBlockFrames=0)\n"},
  };
  for (const Case& c : cases) {
    // A fresh engine per case keeps the ring at one record and lets the getters below show the
    // values of an engine that was never set up.
    FakeEngine f;
    CaptureStderr();
    EXPECT_FALSE(f.engine->setup(c.rate, c.block));
    EXPECT_EQ(GetCapturedStderr(), c.stderrText);
    EXPECT_FALSE(f.engine->kernelReady());
    // 48000 Hz and 0 frames are the values before a first successful setup. A rejected format must
    // not store even the half that was valid, such as the 512-frame block beside a rate of 0.
    EXPECT_EQ(f.engine->sampleRate(), 48000.0);
    EXPECT_EQ(f.engine->maxBlockFrames(), 0);
    // The format is checked before the kernel is touched, so not even a create call is recorded.
    EXPECT_TRUE(f.kernel.calls.empty());
    // Read without draining first: setup writes its record straight into the ring.
    const lirex_runtime_diagnostic_ring& ring = f.engine->diagnostics();
    ASSERT_EQ(ring.count, 1u);
    EXPECT_EQ(ring.records[0].code, 14u);
    EXPECT_EQ(ring.records[0].severity, 2);
    EXPECT_EQ(ring.records[0].phase, 5);
    EXPECT_STREQ(ring.records[0].message, "host processing configuration is invalid");
  }
}

// The first term wins at low rates: 8000 Hz with 512 frames gives 3072 + 64 = 3136 against 1544.
// At 44100 Hz it is 558 + 64 = 622, so 3 * 512 + 8 = 1544 wins. The fake accepts these rates, so
// the capacity is worked out even when no adapter is needed.
TEST(EngineSetup, AdapterCapacityFollowsTheRateAndBlockSize) {
  struct Case {
    double rate;
    int32_t block;
    uint64_t capacity;
  };
  // max(ceil(block * 48000 / rate) + 64, 3 * block + 8)
  for (const Case& c : {Case{48000, 16384, 49160}, Case{44100, 512, 1544}, Case{8000, 512, 3136},
                        Case{44100.5, 4096, 12296}, Case{1000, 1000, 48064}}) {
    FakeEngine f;
    ASSERT_TRUE(f.engine->setup(c.rate, c.block)) << c.rate;
    EXPECT_EQ(f.engine->rateAdapterCapacity(), c.capacity) << c.rate << " " << c.block;
  }
}

// The adapter's FIFOs and tables take memory only while the kernel runs at
// another rate than the host: two 1024 x 32 tables with their row sums, and
// three stereo FIFOs of the capacity (1544 frames at 44100 Hz, 512-frame blocks).
TEST(EngineSetup, AdapterBuffersExistOnlyWhileTheAdapterIsInUse) {
  // Each table has 1024 rows of 32 coefficients, plus one sum per row.
  constexpr uint64_t kTables = 2 * (1024 * 32 + 1024) * sizeof(float);
  constexpr uint64_t kFifos = 3 * 2 * 1544 * sizeof(float);
  {
    FakeEngine accepting;  // one fake kernel at a time
    // The capacity is still reported here although no buffer is allocated, so a non-zero capacity
    // does not mean that the adapter exists.
    ASSERT_TRUE(accepting.engine->setup(44100, 512));
    EXPECT_EQ(accepting.engine->rateAdapterBytes(), 0u);
    EXPECT_EQ(accepting.engine->rateAdapterCapacity(), 1544u);
  }
  FakeEngine refusing;
  refusing.kernel.acceptsRate = [](double rate) { return rate == 48000.0; };
  const struct {
    double rate;
    uint64_t bytes;
  } steps[] = {{48000, 0}, {44100, kTables + kFifos}, {48000, 0}, {44100, kTables + kFifos}};
  // The same engine goes through the four steps, so the third shows that the buffers are freed and
  // the fourth that they come back at the same size, without growth.
  for (const auto& step : steps) {
    ASSERT_TRUE(refusing.engine->setup(step.rate, 512)) << step.rate;
    EXPECT_EQ(refusing.engine->useRateAdapter(), step.rate != 48000) << step.rate;
    EXPECT_EQ(refusing.engine->rateAdapterBytes(), step.bytes) << step.rate;
  }
}

// Both the rate and the block size pass the format rules here; the capacity derived from them is
// what fails. The code is 14, as for a rejected format, so the message tells the two apart, and
// the refusal comes before a kernel instance is created.
TEST(EngineSetup, OversizedAdapterIsRefusedWithoutAStandardErrorLine) {
  FakeEngine f;
  CaptureStderr();
  EXPECT_FALSE(f.engine->setup(100.0, 16384));  // 7,864,384 frames per channel
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_FALSE(f.engine->kernelReady());
  ASSERT_EQ(f.engine->diagnostics().count, 1u);
  EXPECT_EQ(f.engine->diagnostics().records[0].code, 14u);
  EXPECT_STREQ(f.engine->diagnostics().records[0].message, "host rate requires unsupported SRC FIFO capacity");
  EXPECT_TRUE(f.kernel.callsOf(KernelCall::Create).empty());
}

TEST(EngineSetup, KernelAtTheHostRate) {
  FakeEngine f;
  ASSERT_TRUE(f.engine->setup(44100, 512));
  EXPECT_TRUE(f.engine->kernelReady());
  EXPECT_FALSE(f.engine->useRateAdapter());
  EXPECT_EQ(f.engine->rateNumerator(), 44100u);
  EXPECT_EQ(f.engine->rateDenominator(), 1u);
  // The fake hands out handles from 1, so this is the handle of its first instance.
  EXPECT_EQ(f.engine->instanceToken(), 1u);
  const std::vector<KernelCall> creates = f.kernel.callsOf(KernelCall::Create);
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].rate, 44100.0);
  EXPECT_EQ(f.engine->diagnostics().count, 0u);
}

TEST(EngineSetup, KernelThatRefusesTheHostRateRunsAt48000ThroughTheAdapter) {
  FakeEngine f;
  f.kernel.acceptsRate = [](double rate) { return rate == 48000.0; };
  ASSERT_TRUE(f.engine->setup(44100, 512));
  EXPECT_TRUE(f.engine->useRateAdapter());
  const std::vector<KernelCall> creates = f.kernel.callsOf(KernelCall::Create);
  // The fake records refused creates too, which makes the order visible: the host rate is tried
  // first, then 48000 Hz.
  ASSERT_EQ(creates.size(), 2u);
  EXPECT_EQ(creates[0].rate, 44100.0);
  EXPECT_EQ(creates[1].rate, 48000.0);
  EXPECT_NE(f.engine->instanceToken(), 0u);

  // A later setup at 48000 Hz needs no adapter.
  ASSERT_TRUE(f.engine->setup(48000, 512));
  EXPECT_FALSE(f.engine->useRateAdapter());
}

// A create that fails at both rates leaves two records, code 1 for the creation and then 15 for
// the unavailable runtime. A bad view leaves just 15, because the instance itself was created. An
// output view of 255 floats is one short of the 256 needed.
TEST(EngineSetup, UnusableKernelsAreReported) {
  struct Case {
    const char* name;
    bool refuseEveryRate;
    uint64_t outputViewLength;
    bool inputViewMissing;
    std::vector<uint32_t> codes;
  };
  const Case cases[] = {
      {"refuses every rate", true, 256, false, {1, 15}},
      {"short output view", false, 255, false, {15}},
      {"no input view", false, 256, true, {15}},
  };
  for (const Case& c : cases) {
    FakeEngine f;
    if (c.refuseEveryRate) f.kernel.acceptsRate = [](double) { return false; };
    f.kernel.outputViewLength = c.outputViewLength;
    f.kernel.inputViewMissing = c.inputViewMissing;
    CaptureStderr();
    EXPECT_FALSE(f.engine->setup(44100, 512)) << c.name;
    // The line names the host rate, even though the refusing kernel was also offered 48000 Hz.
    EXPECT_EQ(GetCapturedStderr(), std::string(kLogPrefix) + "kernel setup failed at 44100 Hz\n") << c.name;
    EXPECT_FALSE(f.engine->kernelReady()) << c.name;
    const lirex_runtime_diagnostic_ring& ring = f.engine->diagnostics();
    ASSERT_EQ(ring.count, c.codes.size()) << c.name;
    for (size_t i = 0; i < c.codes.size(); ++i) {
      EXPECT_EQ(ring.records[i].code, c.codes[i]) << c.name;
      EXPECT_EQ(ring.records[i].severity, 3) << c.name;
      EXPECT_EQ(ring.records[i].phase, 5) << c.name;
    }
    // Code 15 comes last in the three cases, so the final record is the one to check whether or
    // not a creation failure precedes it.
    EXPECT_STREQ(ring.records[ring.count - 1].message, "kernel runtime is unavailable after setup");
    if (c.refuseEveryRate) {
      EXPECT_STREQ(ring.records[0].message, "product kernel instance creation failed");
    }
  }
}

TEST(EngineSetup, OneInstancePerEngineAtAnyTime) {
  FakeEngine f;
  ASSERT_TRUE(f.engine->setup(48000, 512));
  const uint32_t first = f.engine->instanceToken();
  // Drops the calls of the first setup, so that index 0 below is the first call of the second one.
  f.kernel.clearCalls();
  ASSERT_TRUE(f.engine->setup(96000, 256));
  ASSERT_GE(f.kernel.calls.size(), 2u);
  // The old instance must be destroyed before its replacement is created; the reverse order would
  // briefly leave two alive.
  EXPECT_EQ(f.kernel.calls[0].kind, KernelCall::Destroy);
  EXPECT_EQ(f.kernel.calls[0].handle, first);
  EXPECT_EQ(f.kernel.calls[1].kind, KernelCall::Create);
  EXPECT_EQ(f.kernel.liveInstances, 1);
  // Destroying the engine must release its instance while the fake is still there to count it.
  f.engine.reset();
  EXPECT_EQ(f.kernel.liveInstances, 0);
}

TEST(EngineSetup, KernelRuntimeIsInitialisedOncePerProcessBeforeTheFirstInstance) {
  for (int i = 0; i < 3; ++i) {
    FakeEngine f;
    ASSERT_TRUE(f.engine->setup(48000, 64));
  }
  // The counters belong to the process, so the result is 1 whether this test runs alone or after
  // others that set up an engine.
  EXPECT_EQ(FakeKernel::runtimeInitCalls(), 1);
  // The counter stays at -1 until the runtime is initialised, so 0 shows both that initialisation
  // happened and that no create came before it.
  EXPECT_EQ(FakeKernel::createsBeforeRuntimeInit(), 0);
  EXPECT_NE(FakeKernel::installedSink(), nullptr);
}

TEST(EngineSetup, TrapSinkReportsTheMessageAndMarksTheProcess) {
  FakeEngine f;
  ASSERT_TRUE(f.engine->setup(48000, 64));
  // Eleven bytes, of which the sink is told to read nine: "bad state". Reading on to a terminator
  // would print the exclamation marks or run past the array.
  const uint8_t payload[] = {'b', 'a', 'd', ' ', 's', 't', 'a', 't', 'e', '!', '!'};
  CaptureStderr();
  FakeKernel::installedSink()(nullptr, payload, 9, 42);  // length-limited: no terminator
  EXPECT_EQ(GetCapturedStderr(), std::string(kLogPrefix) + "quarc trap: bad state\n");
  // Asked of the class, not of this engine, since the sink is called without one.
  EXPECT_TRUE(KernelEngine::kernelTrapped());
}

TEST(EngineParameters, TargetsAndVariationAsStateRestoresThem) {
  FakeEngine f;
  // The defaults are readable before setup has run.
  EXPECT_EQ(f.engine->paramValue(kParamOsc1Level), 0.8);
  EXPECT_EQ(f.engine->paramValue(kParamScopeTrail), 450.0);
  f.engine->setParamValue(kParamOsc1Level, 7.5);  // stored unclamped
  EXPECT_EQ(f.engine->paramValue(kParamOsc1Level), 7.5);
  // Index 25 holds no parameter: the write is dropped, the read gives 0, and the push is refused
  // without leaving an event in the queue.
  f.engine->setParamValue(25, 1.0);
  EXPECT_EQ(f.engine->paramValue(25), 0.0);
  EXPECT_FALSE(f.engine->pushParamNormalized(25, 0.5, 0));
  EXPECT_EQ(f.engine->queuedEventCount(), 0u);

  EXPECT_EQ(f.engine->variation(), 16);
  // Unlike parameter values, the variation is clamped when stored, to 0 through 19: 25 becomes 19
  // and -3 becomes 0.
  for (auto [given, stored] : {std::pair{25, 19}, std::pair{-3, 0}, std::pair{7, 7}}) {
    f.engine->setVariation(given);
    EXPECT_EQ(f.engine->variation(), stored) << given;
  }
}

TEST(EngineParameters, SetupKeepsTargetsAndVariation) {
  FakeEngine f;
  f.engine->setParamValue(kParamOsc2Interval, -5);
  f.engine->setVariation(3);
  ASSERT_TRUE(f.engine->setup(48000, 128));
  // The second setup replaces a live kernel instance, so the values must be held by the engine
  // rather than by the instance.
  ASSERT_TRUE(f.engine->setup(44100, 128));
  EXPECT_EQ(f.engine->paramValue(kParamOsc2Interval), -5.0);
  EXPECT_EQ(f.engine->variation(), 3);
}

}  // namespace
}  // namespace lirex::testing
