// The synth processor's operations: how parameter values are limited and
// stored, which voice a note takes, and which blocks it refuses.
#include "kernel/parameter_table.h"
#include "kernel/synth_processor.h"
#include "tests/unit/kernel/kernel_test_params.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace pendula::kernel {
namespace {

using namespace testing;

class SynthProcessorTest : public ::testing::Test {
 protected:
  // Each test gets its own freshly prepared state. A fatal failure here keeps the test body from
  // running on an unprepared one.
  void SetUp() override { ASSERT_TRUE(synth.prepare(state, ProcessorConfig{0, 128, 2, 48000})); }

  bool noteOn(double note, double velocity = 1) {
    return synth.handleEvent(state, PROCESSOR_EVENT_NOTE_ON, note, velocity);
  }
  bool noteOff(double note) { return synth.handleEvent(state, PROCESSOR_EVENT_NOTE_OFF, note, 0); }

  // Renders `frames` frames of one segment; the output is ignored.
  bool render(double frames, double offset = 0) {
    // The output holds 256 floats, two channels of 128 frames, however few frames the segment
    // renders.
    ProcessBlock block{128, frames, offset, {}, 0, output, 2};
    return synth.process(state, block);
  }

  const PendulaVoice& voice() const { return state.voice; }

  SynthProcessor synth;
  SynthState state;
  float output[256] = {};
};

// Each row names its field by a pointer to member, so one loop covers them all. Halves round
// upwards: 1.5 becomes 2, -1.5 becomes -1 and -12.5 becomes -12. Limits hold as well: 11.7 ends at
// 11, not 12. The float nearest 0.8 is slightly larger than the double, yet it must be stored as
// exactly 0.8.
TEST_F(SynthProcessorTest, ParameterValuesAreRoundedAndClamped) {
  struct Row {
    Param index;
    double value;
    double PendulaVoice::*field;
    double stored;
  } rows[] = {
      {kParamOsc1Octave, 1.5, &PendulaVoice::osc1Octave, 2},
      {kParamOsc1Octave, -1.5, &PendulaVoice::osc1Octave, -1},
      {kParamLfoRate, 0.01, &PendulaVoice::lfoRate, 0.05},
      {kParamAmpRelease, 10, &PendulaVoice::release, 5},
      {kParamAmpAttack, 0, &PendulaVoice::attack, 0.001},
      {kParamOsc1Level, static_cast<float>(0.8), &PendulaVoice::osc1Level, 0.8},
      {kParamOsc2Interval, -12.5, &PendulaVoice::osc2Interval, -12},
      {kParamTuningKey, 11.7, &PendulaVoice::tuningKey, 11},
      {kParamOsc1Detune, 100.000001, &PendulaVoice::osc1Detune, 100},
      {kParamLfoTarget, 2.4999, &PendulaVoice::lfoTarget, 2},
      {kParamOsc2Wave, 2.5, &PendulaVoice::osc2Wave, 3},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(synth.setParameter(state, row.index, row.value)) << "index " << row.index;
    EXPECT_EQ(voice().*row.field, row.stored) << "index " << row.index << " = " << row.value;
  }
}

TEST_F(SynthProcessorTest, RefusesIndicesOutOfRangeAndNonFiniteValues) {
  EXPECT_FALSE(synth.setParameter(state, kParamOsc1Level, NAN));
  EXPECT_FALSE(synth.setParameter(state, kParamOsc1Level, INFINITY));
  for (const int index : {-1, PARAMETER_COUNT, INT_MIN, INT_MAX})
    EXPECT_FALSE(synth.setParameter(state, index, 0.5)) << "index " << index;
  // The level still has the value it held after prepare, so a refused call stores nothing.
  EXPECT_EQ(voice().osc1Level, 0.8);
}

TEST_F(SynthProcessorTest, ScopeParametersLeaveTheSoundAlone) {
  SynthState other;
  ASSERT_TRUE(synth.prepare(other, ProcessorConfig{0, 128, 2, 48000}));
  for (const Param index : {kParamScopePhase, kParamScopeTrail, kParamScopeGlow})
    EXPECT_TRUE(synth.setParameter(other, index, 12345.6)) << "index " << index;
  float reference[256];
  float scoped[256];
  // Both states get the same note and the same block, so the scope parameters are the only
  // difference between them.
  for (SynthState* s : {&state, &other}) {
    ASSERT_TRUE(synth.handleEvent(*s, PROCESSOR_EVENT_NOTE_ON, 64, 0.9));
    ProcessBlock block{128, 128, 0, {}, 0, s == &state ? reference : scoped, 2};
    ASSERT_TRUE(synth.process(*s, block));
  }
  EXPECT_EQ(std::memcmp(reference, scoped, sizeof reference), 0);
}

TEST_F(SynthProcessorTest, SameNoteRestartsItsVoiceFromZero) {
  ASSERT_TRUE(noteOn(60));
  ASSERT_TRUE(render(128));
  // The level must have risen first, or the zero checked after the second note-on would prove
  // nothing.
  ASSERT_GT(voice().envelopeLevels[0], 0);
  ASSERT_TRUE(noteOn(60, 0.5));
  EXPECT_EQ(voice().envelopeLevels[0], 0);
  EXPECT_EQ(voice().envelopeStages[0], STAGE_ATTACK);
  // The peak belongs to the new note: velocity 0.5 gives 0.25, not the peak left by the first note
  // at velocity 1.
  EXPECT_EQ(voice().envelopePeaks[0], 0.25f);
  // The repeated note took over its own voice and did not start a second one.
  EXPECT_EQ(voice().voiceActive[1], 0);
}

TEST_F(SynthProcessorTest, NinthNoteStealsTheOldestEvenWhenAnotherIsReleasing) {
  // Notes 60 to 67 fill voices 0 to 7 in order, which the voice indices below rely on.
  for (int v = 0; v < 8; ++v) ASSERT_TRUE(noteOn(60 + v));
  ASSERT_TRUE(render(128));
  ASSERT_TRUE(noteOff(63));  // voice 3 releasing, but not the oldest
  ASSERT_TRUE(render(64));
  ASSERT_TRUE(noteOn(80));
  // Voice 0 holds the oldest note and is taken, although voice 3 is already fading out.
  EXPECT_EQ(voice().voiceNote[0], 80);
  EXPECT_EQ(voice().voiceNote[3], 63);
  EXPECT_EQ(voice().envelopeStages[3], STAGE_RELEASE);
  // Voice 0 now carries the newest stamp, so voice 1 has become the oldest.
  ASSERT_TRUE(noteOn(81));
  EXPECT_EQ(voice().voiceNote[1], 81);
}

TEST_F(SynthProcessorTest, EqualNoteStampsStealTheLowestVoice) {
  // Past 2^24 note-ons the single-precision stamps of neighbours coincide.
  state.voice.noteCounter = 16777216;
  for (int v = 0; v < 8; ++v) ASSERT_TRUE(noteOn(40 + v));
  // Confirms that the tie exists before testing how it is broken. Above 2^24 single-precision
  // values are 2 apart, so 16777217 rounds to 16777216.
  ASSERT_EQ(voice().voiceAge[0], voice().voiceAge[1]);
  ASSERT_TRUE(noteOn(90));
  EXPECT_EQ(voice().voiceNote[0], 90);
  // Note 90 gave voice 0 a later stamp, so the lowest of the voices still tied is voice 1.
  ASSERT_TRUE(noteOn(91));
  EXPECT_EQ(voice().voiceNote[1], 91);
}

TEST_F(SynthProcessorTest, NoteOffForAnUnheldNoteChangesNothing) {
  ASSERT_TRUE(noteOn(60));
  // A note-off without a held note is accepted and has no effect; it is not refused like the
  // malformed events in the next test.
  EXPECT_TRUE(noteOff(61));
  EXPECT_EQ(voice().envelopeStages[0], STAGE_ATTACK);
}

TEST_F(SynthProcessorTest, RefusedEvents) {
  EXPECT_FALSE(synth.handleEvent(state, 4, 1, 0.5));  // control change
  // Note numbers run from 0 to 127, so 128 and -1 lie just outside on either side.
  EXPECT_FALSE(synth.handleEvent(state, PROCESSOR_EVENT_NOTE_ON, 128, 1));
  EXPECT_FALSE(synth.handleEvent(state, PROCESSOR_EVENT_NOTE_ON, -1, 1));
  EXPECT_FALSE(synth.handleEvent(state, PROCESSOR_EVENT_NOTE_ON, 60, NAN));
  EXPECT_FALSE(synth.handleEvent(state, PROCESSOR_EVENT_NOTE_OFF, NAN, 0));
  // None of the refused note-ons may have claimed a voice.
  EXPECT_EQ(voice().voiceActive[0], 0);
}

TEST_F(SynthProcessorTest, BlockBounds) {
  // An empty segment is valid and leaves the position where it was.
  EXPECT_TRUE(render(0));
  EXPECT_EQ(state.quantumPosition, 0);
  // 100 + 28 = 128 ends exactly at the end of the block, which is still allowed.
  EXPECT_TRUE(render(28, 100));
  EXPECT_FALSE(render(29, 100));  // reaches past frame 127
  EXPECT_FALSE(render(1.5));
  EXPECT_FALSE(render(-1));
  ProcessBlock withInput{128, 16, 0, {}, 1, output, 2};
  EXPECT_FALSE(synth.process(state, withInput));
  // The span must hold both full channels, 2 * 128 = 256 floats, even when only 16 frames are
  // rendered; 255 is refused.
  ProcessBlock shortOutputs{128, 16, 0, {}, 0, std::span<float>(output, 255), 2};
  EXPECT_FALSE(synth.process(state, shortOutputs));
}

TEST(SynthProcessorPrepare, AcceptsOnlyTheKernelsConfiguration) {
  const SynthProcessor synth;
  struct Row {
    const char* name;
    ProcessorConfig config;
    bool accepted;
  } rows[] = {
      {"48000 Hz", {0, 128, 2, 48000}, true},  {"64 frames", {0, 64, 2, 48000}, false},
      {"an input", {1, 128, 2, 48000}, false}, {"mono", {0, 128, 1, 48000}, false},
      {"rate 0", {0, 128, 2, 0}, false},       {"rate NaN", {0, 128, 2, NAN}, false},
      {"rate infinite", {0, 128, 2, INFINITY}, false},
  };
  for (const Row& row : rows) {
    // A new state for each row keeps an earlier success from showing up as prepared in a refused
    // row.
    SynthState state;
    EXPECT_EQ(synth.prepare(state, row.config), row.accepted) << row.name;
    EXPECT_EQ(state.prepared, row.accepted) << row.name;
  }
  SynthState unprepared;
  float output[256];
  // The block itself is well formed, so the refusal comes from the state that never went through
  // prepare.
  EXPECT_FALSE(synth.process(unprepared, ProcessBlock{128, 16, 0, {}, 0, output, 2}));
}

}  // namespace
}  // namespace pendula::kernel
