// PendulaVoice: the whole sound state of one instance (settings, the eight
// voices, the LFO and the smoothing), in the field order of its record.
//
// Fields the rules round to single precision on every write are stored as
// float: a float widened to double is exactly the value the rules hold, and
// every expression that reads one widens it before doing double arithmetic.
#pragma once

#include "kernel/synth_constants.h"

#include <array>
#include <cstdint>

namespace pendula::kernel {

template <typename T>
using PerVoice = std::array<T, PENDULA_MAX_VOICES>;

struct PendulaVoice {
  double attack = 0.01;
  PerVoice<float> attackSteps{};
  PerVoice<float> envelopeLevels{};
  PerVoice<float> envelopePeaks{};
  PerVoice<uint8_t> envelopeStages{};
  PerVoice<float> frequencies1{};
  PerVoice<float> frequencies2{};
  double lfoDepth = 0.12;
  float lfoPhase = 0;
  double lfoRate = 2.5;
  double lfoTarget = LFO_TARGET_PITCH;
  float lfoTriangle = 0;
  float lfoValue = 0;
  double lfoWave = WAVE_SINE;
  double masterLevel = 0.8;
  double noteCounter = 1;
  double osc1Detune = 0;
  double osc1Level = 0.8;
  double osc1Octave = 0;
  double osc1Wave = WAVE_SINE;
  double osc2Detune = 0;
  double osc2Interval = 7;
  double osc2Level = 0.6;
  double osc2On = 1;
  double osc2Wave = WAVE_SINE;
  PerVoice<float> phases1{};
  PerVoice<float> phases2{};
  double release = 0.4;
  double sampleRate = 48000;
  float smoothedOsc1Level = 0.8f;
  float smoothedOsc2Level = 0.6f;
  float smoothedPan = 0.5f;
  float smoothedVolume = 1;
  PerVoice<float> triangles1{};
  PerVoice<float> triangles2{};
  double tuningKey = 0;
  double tuningSystem = 0;
  PerVoice<uint8_t> voiceActive{};
  PerVoice<float> voiceAge{};
  PerVoice<int32_t> voiceNote = {-1, -1, -1, -1, -1, -1, -1, -1};
};

inline PendulaVoice initPendulaVoice(double sampleRate) noexcept {
  PendulaVoice voice;
  voice.sampleRate = sampleRate;
  return voice;
}

}  // namespace pendula::kernel
