// The sound rules at the level of one voice: tuning, waveforms, envelope and
// LFO, checked against the values the instrument is defined by.
#include "kernel/synth_processor.h"
#include "kernel/tuning.h"
#include "kernel/value_quantise.h"
#include "kernel/waveforms.h"
#include "tests/unit/kernel/kernel_test_params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <vector>

namespace pendula::kernel {
namespace {

using testing::kSaw;
using testing::kSquare;
using testing::kTriangle;

// Checks the kernel's sound rules in two layers. Rounding, tuning and waveform functions are
// called directly with chosen numbers, the tuning tests on a voice record filled by hand. The
// SynthVoiceTest cases run a prepared SynthProcessor instead: handleEvent starts or releases a
// note, renderFrames advances the state, and the test reads stages, levels and frequencies from
// state.voice. Many of these render one frame at a time, to pin a change to its exact frame.
TEST(ValueQuantise, RoundsHalfUpToFiveDecimals) {
  struct Row {
    double in;
    double rounded;
  } rows[] = {{2.5, 3}, {-2.5, -2}, {-0.4, -0.0}, {0.49999, 0}, {1.5, 2}, {-1.5, -1}};
  for (const Row& row : rows) {
    EXPECT_EQ(roundHalfUp(row.in), row.rounded) << row.in;
    // The sign is compared separately because -0.0 equals 0.0: -0.4 must round to negative zero.
    // Halves go upwards, so -2.5 becomes -2, not -3.
    EXPECT_EQ(std::signbit(roundHalfUp(row.in)), std::signbit(row.rounded)) << row.in;
  }
  EXPECT_TRUE(std::isnan(roundHalfUp(NAN)));
  EXPECT_EQ(roundHalfUp(INFINITY), INFINITY);
  // A value that arrived rounded to single precision returns to its five
  // decimals.
  EXPECT_EQ(quantiseValue(static_cast<float>(0.8)), 0.8);
  // 0.69 in single precision is about 0.6899999976. Rounded at the fifth decimal it must give the
  // very double 0.69, hence no tolerance.
  EXPECT_EQ(quantiseValue(static_cast<float>(0.69)), 0.69);
  EXPECT_EQ(quantiseValue(static_cast<float>(-41.3)), -41.3);
}

struct TuningRow {
  const char* name;
  double system;  // 0 just, 1 equal
  double key;
  int note;
  double octave;
  double interval;
  double detune;
  float frequency1;
  // Taken as a ratio so that the second oscillator is judged apart from the note. Detuning
  // oscillator 1 up by 100 cents therefore lowers it to 1 / 2^(1/12).
  double oscillator2Ratio;  // frequency2 / frequency1 before rounding to float
};

TEST(Tuning, FrequenciesOfBothSystems) {
  const double et7 = std::pow(2.0, 7.0 / 12);
  // In just intonation the tonic keeps its equal-tempered pitch and other notes are simple ratios
  // of it: E over C is 261.62558 x 5/4 = 327.03195. Notes below the tonic use the ratio an octave
  // down, so B is 15/8 / 2 = 0.9375 of C. Intervals follow the same rule: -5 is a fifth less an
  // octave, 3/2 / 2 = 0.75.
  const TuningRow rows[] = {
      {"equal A4", 1, 0, 69, 0, 7, 0, 440.0f, et7},
      {"equal C4", 1, 0, 60, 0, 7, 0, 261.62558f, et7},
      {"just C: tonic", 0, 0, 60, 0, 7, 0, 261.62558f, 1.5},
      {"just C: major third 5/4", 0, 0, 64, 0, 7, 0, 327.03195f, 1.5},
      {"just C: fifth 3/2", 0, 0, 67, 0, 7, 0, 392.43835f, 1.5},
      {"just C: 15/8 an octave down", 0, 0, 59, 0, 7, 0, 245.27397f, 1.5},
      {"just C: octave", 0, 0, 72, 0, 7, 0, 523.25116f, 1.5},
      {"just A: tonic", 0, 9, 69, 0, 7, 0, 440.0f, 1.5},
      {"just A: major third", 0, 9, 73, 0, 7, 0, 550.0f, 1.5},
      {"just A: octave down", 0, 9, 57, 0, 7, 0, 220.0f, 1.5},
      {"just interval -5", 0, 0, 60, 0, -5, 0, 261.62558f, 0.75},
      {"just interval -12", 0, 0, 60, 0, -12, 0, 261.62558f, 0.5},
      {"just interval +12", 0, 0, 60, 0, 12, 0, 261.62558f, 2},
      {"octave -2", 1, 0, 69, -2, 0, 0, 110.0f, 1},
      {"detune 100 cents", 1, 0, 69, 0, 0, 100, 466.16376f, 1 / std::pow(2.0, 1.0 / 12)},
  };
  for (const TuningRow& row : rows) {
    PendulaVoice voice = initPendulaVoice(48000);
    voice.tuningSystem = row.system;
    voice.tuningKey = row.key;
    voice.osc1Octave = row.octave;
    voice.osc2Interval = row.interval;
    voice.osc1Detune = row.detune;
    // The slot is marked as sounding by hand, since a free voice would be given frequency 0.
    voice.voiceActive[0] = 1;
    voice.voiceNote[0] = row.note;
    updatePendulaVoiceQuantum(0, voice);
    EXPECT_FLOAT_EQ(voice.frequencies1[0], row.frequency1) << row.name;
    EXPECT_NEAR(voice.frequencies2[0] / voice.frequencies1[0], row.oscillator2Ratio, 1e-6) << row.name;
  }
}

TEST(Tuning, FreeVoiceHasNoFrequency) {
  PendulaVoice voice = initPendulaVoice(48000);
  // Stale values are put into a free voice, so the zeros below must come from the update.
  voice.frequencies1[2] = 100;
  voice.frequencies2[2] = 150;
  updateAllVoiceFrequencies(voice);
  EXPECT_EQ(voice.frequencies1[2], 0);
  EXPECT_EQ(voice.frequencies2[2], 0);
}

TEST(Waveforms, BandLimitedStepsAtTheirMidpoints) {
  struct Row {
    const char* name;
    int wave;
    double phase;
    double increment;
    double expected;
  } rows[] = {
      {"square at 0", kSquare, 0, 0.01, 0},   {"square at 0.5", kSquare, 0.5, 0.01, 0},
      {"saw at 0", kSaw, 0, 0.01, 0},         {"naive square at 0", kSquare, 0, 0, 1},
      {"naive square at 0.5", kSquare, 0.5, 0, -1}, {"naive saw at 0", kSaw, 0, 0, -1},
      {"square mid-cycle", kSquare, 0.25, 0.01, 1}, {"saw mid-ramp", kSaw, 0.75, 0.01, 0.5},
  };
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(waveSample(row.wave, row.phase, row.increment), row.expected) << row.name;
}

TEST(Waveforms, PhaseStaysInsideTheCycleAboveTheSampleRate) {
  // Increments of 1 and more need the whole part removed, not one subtraction: 0.6 + 4.55 = 5.15
  // must wrap to 0.15. Many steps are run because rounding to float must not produce 1.0 either.
  for (const double increment : {0.3, 0.999, 1.0, 1.045, 4.55, 1000.25}) {
    float phase = 0.6f;
    for (int i = 0; i < 10000; ++i) {
      phase = advancePhase(phase, increment);
      ASSERT_GE(phase, 0.0f) << increment;
      ASSERT_LT(phase, 1.0f) << increment;
    }
  }
}

// Swing of the leaky triangle integrator once settled, for an increment.
std::pair<float, float> settledTriangleSwing(double increment, int settleFrames, int measureFrames) {
  float triangle = 0;
  float phase = 0;
  float low = 0;
  float high = 0;
  for (int i = 0; i < settleFrames + measureFrames; ++i) {
    // The step uses the phase before it is advanced, so the first sample belongs to phase 0.
    triangle = triangleStep(triangle, phase, increment);
    phase = advancePhase(phase, increment);
    // The start from 0 is left out until the leak has evened out the swing.
    if (i >= settleFrames) {
      low = std::min(low, triangle);
      high = std::max(high, triangle);
    }
  }
  return {low, high};
}

// Each frame the integrator gains 4 x increment and keeps 0.999 of the sum, so it can reach at
// most 999 x 4 x increment. At 2.5 Hz that is 999 x 0.000208 = 0.21, and the half cycle of 9600
// frames is long enough to get there. At 440 Hz the leak hardly counts and the swing is near 1.
TEST(Waveforms, TriangleSwings) {
  struct Row {
    const char* name;
    double hz;
    float swing;
    float tolerance;
  } rows[] = {{"LFO at 2.5 Hz", 2.5, 0.21f, 0.01f}, {"LFO at 20 Hz", 20, 0.89f, 0.01f}, {"audio at 440 Hz", 440, 1, 0.02f}};
  for (const Row& row : rows) {
    const auto [low, high] = settledTriangleSwing(row.hz / 48000, 10 * 48000, 2 * 48000);
    EXPECT_NEAR(high, row.swing, row.tolerance) << row.name;
    EXPECT_NEAR(low, -row.swing, row.tolerance) << row.name;
  }
}

// From half a cycle per frame up the triangle's sample is 0 and its
// integrator empties; below, one step is the leaky integral of the square.
TEST(Waveforms, TriangleIsSilentFromHalfACyclePerFrame) {
  // The step's result is also the integrator's next value, so returning 0 clears even a large
  // remainder such as 12. The last row repeats the casts to float in the same order, because the
  // comparison is exact.
  const struct {
    double increment;
    float integrator;
    float expected;
  } rows[] = {
      {0.5, 0.7f, 0},
      {0.75, -3, 0},
      {2.5, 12, 0},
      {0.4999, 0.7f, static_cast<float>(static_cast<float>(0.7f + (4 * 0.4999) * oscSquareSample(0.25, 0.4999)) * 0.999)},
  };
  for (const auto& row : rows)
    EXPECT_EQ(triangleStep(row.integrator, 0.25, row.increment), row.expected) << row.increment;
}

// A prepared synth state at 48000 Hz with the plain record's start values.
class SynthVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(synth.prepare(state, ProcessorConfig{0, 128, 2, 48000}));
    block.maxFrames = 128;
    block.outputChannelCount = 2;
    block.outputs = output;
  }

  // Calls are limited to the 128 frames that the output array holds for two channels. Each one
  // overwrites the array from its start; only the synth state carries on.
  void renderFrames(int frames) {
    for (int done = 0; done < frames;) {
      const int run = std::min(frames - done, 128);
      block.frameOffset = 0;
      block.frameCount = run;
      ASSERT_TRUE(synth.process(state, block));
      done += run;
    }
  }

  SynthProcessor synth;
  SynthState state;
  ProcessBlock block;
  float output[256] = {};
};

TEST_F(SynthVoiceTest, AttackReachesItsPeakOnThe480thFrame) {
  ASSERT_TRUE(synth.handleEvent(state, PROCESSOR_EVENT_NOTE_ON, 60, 1));
  for (int frame = 1; frame <= 480; ++frame) {
    renderFrames(1);
    // The attack lasts 480 / 48000 = 0.01 s and is followed by sustain at once, with the level at
    // 0.5 for velocity 1.
    ASSERT_EQ(state.voice.envelopeStages[0], frame < 480 ? STAGE_ATTACK : STAGE_SUSTAIN) << frame;
  }
  EXPECT_EQ(state.voice.envelopeLevels[0], 0.5f);
}

TEST_F(SynthVoiceTest, ReleaseFreesTheVoiceAfterAbout092Seconds) {
  ASSERT_TRUE(synth.handleEvent(state, PROCESSOR_EVENT_NOTE_ON, 60, 1));
  // 4800 frames are ten times the attack, so the release begins from the sustained level.
  renderFrames(4800);
  ASSERT_TRUE(synth.handleEvent(state, PROCESSOR_EVENT_NOTE_OFF, 60, 0));
  int frames = 0;
  // The bound of two seconds ends the loop if the voice is never freed.
  while (state.voice.voiceActive[0] && frames < 96000) {
    renderFrames(1);
    ++frames;
  }
  // Time for a fall by a factor of 1000 at a rate of 3 / 0.4 per second: 6.908 / 3 x 0.4 = 0.921
  // s, or about 44210 frames. The tolerance is some 88 frames.
  const double expected = std::log(1000.0) / 3 * 0.4 * 48000;
  EXPECT_NEAR(frames, expected, expected * 0.002);
  EXPECT_EQ(state.voice.voiceNote[0], -1);
  EXPECT_EQ(state.voice.envelopeLevels[0], 0.0f);
}

// Velocity 0 is a real note-on here, not a note-off as in MIDI. The voice stays taken although its
// level is 0, and the release ends on its first frame because there is nothing left to fade.
TEST_F(SynthVoiceTest, ZeroVelocityHoldsAVoiceUntilItsFirstReleaseFrame) {
  ASSERT_TRUE(synth.handleEvent(state, PROCESSOR_EVENT_NOTE_ON, 60, 0));
  renderFrames(1000);
  EXPECT_EQ(state.voice.voiceActive[0], 1);
  ASSERT_TRUE(synth.handleEvent(state, PROCESSOR_EVENT_NOTE_OFF, 60, 0));
  renderFrames(1);
  EXPECT_EQ(state.voice.voiceActive[0], 0);
}

TEST_F(SynthVoiceTest, PitchLfoBendsSixtyCentsInStepsOfOneQuantum) {
  // Set directly in the state; equal temperament puts note 69 at 440 Hz, the centre of the bounds
  // below.
  state.voice.lfoDepth = 1;
  state.voice.lfoRate = 20;
  state.voice.tuningSystem = 1;
  ASSERT_TRUE(synth.handleEvent(state, PROCESSOR_EVENT_NOTE_ON, 69, 1));
  // The note-on must already have set the frequency: a 0 here would become the lowest value and
  // fail the lower bound.
  float previous = state.voice.frequencies1[0];
  float lowest = previous;
  float highest = previous;
  for (int frame = 1; frame <= 48000; ++frame) {
    renderFrames(1);
    const float now = state.voice.frequencies1[0];
    // Updated at the first frame of every quantum, before that frame's LFO step.
    if (now != previous) {
      // Frames count from 1, so changes may fall on 1, 129, 257 and so on, even though each
      // process call renders a single frame.
      ASSERT_EQ(frame % 128, 1) << frame;
    }
    previous = now;
    lowest = std::min(lowest, now);
    highest = std::max(highest, now);
  }
  const double cents = 60.0 / 1200;
  EXPECT_LE(highest, 440 * std::pow(2.0, cents) + 0.01);
  EXPECT_GE(lowest, 440 * std::pow(2.0, -cents) - 0.01);
  // The pitch is updated once per 128 frames and can miss the LFO's exact crest, so 59.4 of the 60
  // cents are enough. The full bend runs from about 425.0 to 455.5 Hz.
  EXPECT_GT(highest, 440 * std::pow(2.0, cents * 0.99));
  EXPECT_LT(lowest, 440 * std::pow(2.0, -cents * 0.99));
}

}  // namespace
}  // namespace pendula::kernel
