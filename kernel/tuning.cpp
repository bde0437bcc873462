/*
 * Turns each active voice's note into two oscillator frequencies by multiplying a base pitch by
 * factors for octave, interval, detune and LFO bend. The factors depend only on settings all
 * voices share, so the full update computes them once, while the single-voice update takes the
 * same path for one voice. The bend uses the LFO value the renderer last stored.
 */
#include "kernel/tuning.h"

#include "kernel/just_ratios.h"
#include "kernel/value_quantise.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pendula::kernel {

namespace {

constexpr double kReferenceNote = 69;  // A4
constexpr double kReferenceHz = 440;
constexpr double kSemitonesPerOctave = 12;
constexpr double kCentsPerOctave = 1200;
constexpr double kMiddleC = 60;  // tonic of key 0 (C)
constexpr double kHighestKey = 11;

// The just ratios as the sound uses them, divided once when compiled.
constexpr std::array<double, kJustRatios.size()> kJustRatioValues = [] {
  std::array<double, kJustRatios.size()> values{};
  for (size_t degree = 0; degree < values.size(); ++degree) values[degree] = kJustRatios[degree].value();
  return values;
}();

// 2^x through pow, as the sound is defined (exp2 differs in the last bit for
// some arguments).
double powerOfTwo(double x) { return std::pow(2.0, x); }

// Scale degree of a whole number of semitones, 0..11 for either sign.
int degreeOf(double semitones) {
  // The inner fmod keeps the sign, so 12 is added and the remainder taken again: -1 gives 11, and
  // 12 gives 0.
  return static_cast<int>(std::fmod(std::fmod(semitones, kSemitonesPerOctave) + kSemitonesPerOctave,
                                    kSemitonesPerOctave));
}

double equalTemperedHz(double note) { return powerOfTwo((note - kReferenceNote) / kSemitonesPerOctave) * kReferenceHz; }

// The floor pairs with degreeOf below the tonic: -1 is degree 11 one octave down, and 14 is degree
// 2 one octave up.
double justRatio(double semitones) {
  return kJustRatioValues[degreeOf(semitones)] * powerOfTwo(std::floor(semitones / kSemitonesPerOctave));
}

double baseFrequency(const PendulaVoice& voice, double note) {
  if (voice.tuningSystem != 0) return equalTemperedHz(note);
  // The tonic keeps its equal-tempered pitch and the other notes are tuned from it. Key 9 puts it
  // at note 69, 440 Hz; note 60 is then -9 semitones, degree 3 an octave down.
  const double tonic = kMiddleC + std::clamp(roundHalfUp(voice.tuningKey), 0.0, kHighestKey);
  return equalTemperedHz(tonic) * justRatio(note - tonic);
}

// The factors every voice shares at one update.
struct PitchFactors {
  double octave;
  double interval;
  double detune1;
  double detune2;
};

PitchFactors pitchFactors(const PendulaVoice& voice) {
  const double modulationCents = voice.lfoTarget == LFO_TARGET_PITCH ? voice.lfoDepth * PITCH_DEPTH_CENTS : 0;
  const double bend = modulationCents * voice.lfoValue;
  // The interval counts from the played note, not from the key's tonic.
  const double interval = voice.tuningSystem != 0 ? powerOfTwo(voice.osc2Interval / kSemitonesPerOctave)
                                                  : justRatio(voice.osc2Interval);
  return {powerOfTwo(voice.osc1Octave), interval, powerOfTwo((bend + voice.osc1Detune) / kCentsPerOctave),
          powerOfTwo((bend + voice.osc2Detune) / kCentsPerOctave)};
}

void applyPitch(int v, PendulaVoice& voice, const PitchFactors& factors) {
  // A freed voice's note is -1, so it must not reach baseFrequency.
  if (!voice.voiceActive[v]) {
    voice.frequencies1[v] = 0;
    voice.frequencies2[v] = 0;
    return;
  }
  // Oscillator 1's octave shifts both oscillators. The products stay in double and are rounded to
  // float once.
  const double octaveHz = baseFrequency(voice, voice.voiceNote[v]) * factors.octave;
  voice.frequencies1[v] = static_cast<float>(octaveHz * factors.detune1);
  voice.frequencies2[v] = static_cast<float>((octaveHz * factors.interval) * factors.detune2);
}

}  // namespace

void updatePendulaVoiceQuantum(int v, PendulaVoice& voice) noexcept { applyPitch(v, voice, pitchFactors(voice)); }

void updateAllVoiceFrequencies(PendulaVoice& voice) noexcept {
  const PitchFactors factors = pitchFactors(voice);
  for (int v = 0; v < PENDULA_MAX_VOICES; ++v) applyPitch(v, voice, factors);
}

}  // namespace pendula::kernel
