// The production kernel against the oracle, sample for sample: every
// scenario must come out bit-identical, whatever the process call lengths.
#include "kernel/vector_route.h"
#include "tests/unit/kernel/kernel_test_params.h"
#include "tests/unit/kernel/kernel_test_support.h"
#include "tests/unit/kernel/oracle/oracle_synth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace pendula::kernel::testing {
namespace {

using oracle::ScenarioEvent;

ScenarioEvent param(uint32_t frame, Param index, double value) { return {frame, kParameter, index, value}; }
ScenarioEvent on(uint32_t frame, uint32_t note, double velocity) { return {frame, kNoteOn, note, velocity}; }
ScenarioEvent off(uint32_t frame, uint32_t note) { return {frame, kNoteOff, note, 0}; }

struct Scenario {
  std::string name;
  double sampleRate;
  uint32_t frames;
  std::vector<ScenarioEvent> events;
};

// A sound set at frame 0 for both oscillators and the LFO.
std::vector<ScenarioEvent> patch(Wave osc1, Wave osc2, Wave lfo, double lfoTarget, double lfoDepth, double lfoRate) {
  return {param(0, kParamOsc1Wave, osc1),       param(0, kParamOsc2Wave, osc2),     param(0, kParamLfoWave, lfo),
          param(0, kParamLfoTarget, lfoTarget), param(0, kParamLfoDepth, lfoDepth), param(0, kParamLfoRate, lfoRate)};
}

std::vector<ScenarioEvent> operator+(std::vector<ScenarioEvent> a, const std::vector<ScenarioEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> all;
  // The defaults: sine pad, just intonation on C, pitch LFO; a chord
  // released to the end.
  all.push_back({"default sine chord released to silence", 48000, 72000,
                 {on(0, 60, 0.8), on(0, 64, 0.7), on(5, 67, 1), off(30000, 60), off(30000, 64), off(30001, 67)}});
  // Triangles on both oscillators in equal temperament, triangle LFO on the
  // level; the second note-on of 62 restarts its voice.
  all.push_back({"triangles, equal temperament, level LFO, restart", 44100, 50000,
                 patch(kTriangle, kTriangle, kTriangle, 1, 1, 7) +
                     std::vector<ScenarioEvent>{param(0, kParamTuningSystem, 1), on(3, 62, 0.9), on(700, 74, 0.5),
                                                on(20000, 62, 0.6), off(40000, 62), off(40000, 74)}});
  // Saw and square with a saw LFO on the pan, octave down, interval -5 and
  // both detunes, just intonation on A.
  all.push_back({"saw and square, pan LFO, interval and detune", 96000, 60000,
                 patch(kSaw, kSquare, kSaw, 2, 0.9, 13) +
                     std::vector<ScenarioEvent>{param(0, kParamOsc1Octave, -1), param(0, kParamOsc2Interval, -5),
                                                param(0, kParamOsc1Detune, 23.5), param(0, kParamOsc2Detune, -41),
                                                param(0, kParamTuningKey, 9), on(0, 57, 1), on(129, 69, 0.4),
                                                on(1000, 73, 0.3), off(50000, 57)}});
  // Eleven notes into eight voices: the oldest are stolen, one of them
  // while another voice is already releasing; square LFO on pitch.
  {
    std::vector<ScenarioEvent> events = patch(kSquare, kSaw, kSquare, 0, 1, 5);
    events.push_back(param(0, kParamAmpRelease, 0.05));
    for (uint32_t i = 0; i < 11; ++i) {
      events.push_back(on(100 + i * 300, 48 + i * 3, 0.3 + 0.05 * i));
      if (i == 4) events.push_back(off(100 + i * 300 + 150, 48 + 1 * 3));
    }
    events.push_back(on(4000, 48 + 10 * 3, 1));  // restarts a stolen-into voice
    for (uint32_t i = 0; i < 11; ++i) events.push_back(off(9000 + i, 48 + i * 3));
    all.push_back({"stealing, restarts and short releases", 48000, 20000, events});
  }
  // Parameter changes inside blocks and at the same frames as notes: waves,
  // levels, oscillator 2 on and off, tuning system and key, attack, release,
  // master, octave and the scope parameters.
  all.push_back({"parameter changes inside blocks", 48000, 40000,
                 {on(10, 60, 1),
                  param(10, kParamAmpAttack, 0.2),  // same frame, applied before the note
                  param(77, kParamOsc1Level, 0.3),
                  param(300, kParamOsc2On, 0),
                  on(301, 67, 0.5),
                  param(301, kParamOsc1Wave, kSaw),
                  param(1000, kParamTuningSystem, 1),
                  param(1000, kParamOsc2On, 1),
                  param(1001, kParamTuningKey, 4),
                  param(2222, kParamOsc2Wave, kTriangle),
                  param(3000, kParamMasterLevel, 0.35),
                  param(3001, kParamOsc1Octave, 2),
                  param(5000, kParamScopeTrail, 900),
                  param(5003, kParamLfoTarget, 1),
                  param(5003, kParamLfoWave, kSaw),
                  param(7000, kParamAmpRelease, 2),
                  off(7001, 60),
                  param(9000, kParamAmpRelease, 0.02),
                  param(9001, kParamOsc2Level, 1),
                  off(12000, 67),
                  on(12000, 71, 0.05)}});
  // Oscillators above the sample rate (octave +2, interval +12, note 127)
  // and a zero-velocity note that holds a voice silently.
  all.push_back({"frequencies above the sample rate, zero velocity", 22050, 30000,
                 patch(kSaw, kTriangle, kSine, 0, 0.5, 20) +
                     std::vector<ScenarioEvent>{param(0, kParamOsc1Octave, 2), param(0, kParamOsc2Interval, 12),
                                                param(0, kParamTuningSystem, 1), on(0, 127, 1), on(50, 100, 0),
                                                on(60, 119, 2.5), off(20000, 100), off(20000, 127)}});
  // The benchmark's eight-voice patches: one waveform on both oscillators,
  // the LFO on pitch.
  for (const Wave wave : {kSine, kTriangle, kSaw, kSquare}) {
    std::vector<ScenarioEvent> events = patch(wave, wave, kSine, 0, 0.12, 2.5);
    for (const uint32_t note : {48u, 52u, 55u, 59u, 60u, 64u, 67u, 71u}) events.push_back(on(0, note, 0.8));
    all.push_back({"eight-voice patch, wave " + std::to_string(wave), 48000, 24000, events});
  }
  // Random events and values, out-of-range values included.
  {
    std::mt19937 random(20261218);
    std::uniform_int_distribution<uint32_t> gap(0, 700), note(24, 108), index(0, 20), kind(0, 4);
    std::uniform_real_distribution<double> unit(0, 1), wide(-150, 150);
    std::vector<ScenarioEvent> events;
    uint32_t frame = 0;
    for (int i = 0; i < 600; ++i) {
      frame += gap(random);
      switch (kind(random)) {
        case 0:
        case 1: events.push_back(on(frame, note(random), unit(random))); break;
        case 2: events.push_back(off(frame, note(random))); break;
        case 3: events.push_back(param(frame, static_cast<Param>(index(random)), wide(random))); break;
        default: events.push_back(param(frame, static_cast<Param>(index(random)), unit(random) * 4)); break;
      }
    }
    all.push_back({"random events", 48000, frame + 48000, events});
  }
  return all;
}

// Process call lengths: whole quanta, and cuts that put quantum boundaries,
// segment splits and control-rate updates at every relative position.
const std::vector<std::vector<uint32_t>> kQuantumPatterns = {{128}, {37, 128, 1, 90, 64, 127, 3}, {1}};

// Renders every scenario through the kernel and compares it with the
// oracle's render, bit for bit.
void expectEveryScenarioBitIdentical(const char* route) {
  for (const Scenario& scenario : scenarios()) {
    const std::vector<float> expected = oracle::renderScenario(scenario.sampleRate, scenario.events, scenario.frames);
    for (const std::vector<uint32_t>& quanta : kQuantumPatterns) {
      if (quanta.size() == 1 && quanta[0] == 1 && scenario.frames > 60000) continue;  // slow, adds nothing
      kernel().runtime_init();
      const std::vector<float> actual = renderThroughKernel(scenario.sampleRate, scenario.events, scenario.frames, quanta);
      ASSERT_EQ(actual.size(), expected.size());
      for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::memcmp(&actual[i], &expected[i], sizeof(float)) != 0) {
          ADD_FAILURE() << scenario.name << " (" << route << " route, first call length " << quanta[0]
                        << "): channel " << i / scenario.frames << " frame " << i % scenario.frames << " is "
                        << actual[i] << ", oracle " << expected[i];
          break;
        }
      }
    }
  }
}

TEST(KernelOracle, EveryScenarioIsBitIdentical) { expectEveryScenarioBitIdentical("widest"); }

// The same with each narrower vector route forced on (the widest one ran
// above): with AVX2 off, the baseline SSE2 route, and the portable route
// that CPUs without the vector maths take.
TEST(KernelOracle, EveryScenarioIsBitIdenticalOnEveryVectorRoute) {
  const struct {
    VectorRoute route;
    const char* name;
  } routes[] = {{VectorRoute::scalar, "scalar"}, {VectorRoute::sse2, "sse2"}, {VectorRoute::avx2, "avx2"}};
  for (const auto& [route, name] : routes) {
    if (route == widestVectorRoute() || !useVectorRoute(route)) continue;
    expectEveryScenarioBitIdentical(name);
  }
  ASSERT_TRUE(useVectorRoute(widestVectorRoute()));
}

// Guards the comparison itself: the scenarios make sound, so identical
// output is not identical silence.
TEST(KernelOracle, ScenariosAreAudible) {
  for (const Scenario& scenario : scenarios()) {
    const std::vector<float> out = oracle::renderScenario(scenario.sampleRate, scenario.events, scenario.frames);
    EXPECT_GT(peakOf(out, scenario.frames, 0, 0, scenario.frames), 0.01f) << scenario.name;
  }
}

// A triangle at or above half the sample rate used to integrate an aliased
// square far past full scale: one voice at octave +2 at 48000 Hz, levels
// and master at 1, peaked at 15.4 (note 127), 16.6 (125) and 1.8 (120). It
// is silent there now; just below, it sounds as before, within full scale.
TEST(KernelTriangle, SilentFromHalfTheSampleRateUp) {
  const struct {
    uint32_t note;
    float lowestPeak;
    float highestPeak;
  } rows[] = {{127, 0, 0}, {125, 0, 0}, {120, 0, 0}, {113, 0.1f, 0.3f}};  // 113: 22350 Hz, increment 0.466
  for (const auto& row : rows) {
    const std::vector<ScenarioEvent> events = {
        param(0, kParamOsc1Wave, kTriangle), param(0, kParamOsc2Wave, kTriangle), param(0, kParamOsc2On, 0),
        param(0, kParamOsc1Level, 1),        param(0, kParamMasterLevel, 1),      param(0, kParamOsc1Octave, 2),
        on(0, row.note, 1)};
    kernel().runtime_init();
    const std::vector<float> out = renderThroughKernel(48000, events, 48000, {128});
    const float peak = std::max(peakOf(out, 48000, 0, 0, 48000), peakOf(out, 48000, 1, 0, 48000));
    EXPECT_GE(peak, row.lowestPeak) << "note " << row.note;
    EXPECT_LE(peak, row.highestPeak) << "note " << row.note;
    EXPECT_EQ(out, oracle::renderScenario(48000, events, 48000)) << "note " << row.note;
  }
}

}  // namespace
}  // namespace pendula::kernel::testing
