#include "kernel/voice_render.h"

#include "kernel/batch_sine.h"
#include "kernel/oscillator_bank.h"
#include "kernel/voice_mix.h"
#include "kernel/waveforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pendula::kernel {

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;
// Release time over time constant: after `release` seconds a releasing
// level is e^-3 (about 5 %) of where it began.
constexpr double kReleaseTimeConstants = 3;
constexpr double kLevelLfoScale = 0.5;


// One LFO step: the value of the phase the frame starts at, then the phase
// advance.
void stepLfo(PendulaVoice& s, double dt) {
  double value;
  if (static_cast<int>(s.lfoWave) == WAVE_TRIANGLE) {
    s.lfoTriangle = triangleStep(s.lfoTriangle, s.lfoPhase, dt);
    value = s.lfoTriangle;
  } else {
    value = waveSample(static_cast<int>(s.lfoWave), s.lfoPhase, dt);
  }
  s.lfoPhase = advancePhase(s.lfoPhase, dt);
  s.lfoValue = static_cast<float>(value);
}

// A sine LFO's values of every frame of the run, as one batch of sines.
void runSineLfo(PendulaVoice& s, double dt, int frames, float* values) {
  double arguments[PENDULA_RENDER_QUANTUM];
  for (int i = 0; i < frames; ++i) {
    arguments[i] = kTwoPi * s.lfoPhase;
    s.lfoPhase = advancePhase(s.lfoPhase, dt);
  }
  batchSineSingle(arguments, values, frames);
  s.lfoValue = values[frames - 1];
}

// Runs the LFO across the run, keeping each frame's value in `values` when
// the level or pan follows it. On pitch, only the value the run ends with is
// ever read (at the next control-rate update or note-on): a sine, saw or
// square value depends on nothing but its phase, so the frames before the
// last only advance the phase. The triangle integrates and steps every frame.
void runLfo(PendulaVoice& s, int frames, bool everyFrame, float* values) {
  const double dt = s.lfoRate / s.sampleRate;
  if (everyFrame && static_cast<int>(s.lfoWave) == WAVE_SINE) return runSineLfo(s, dt, frames, values);
  int first = 0;
  if (!everyFrame && static_cast<int>(s.lfoWave) != WAVE_TRIANGLE) {
    for (; first < frames - 1; ++first) s.lfoPhase = advancePhase(s.lfoPhase, dt);
  }
  for (int i = first; i < frames; ++i) {
    stepLfo(s, dt);
    values[i] = s.lfoValue;
  }
}

// One frame of smoothing towards target with coefficient k.
float smoothed(float current, double target, double k) { return static_cast<float>(current + (target - current) * k); }

// Smooths towards a target that stays the same across the run. Once a step
// leaves the value where it is, every further step does too.
void smoothTowardsConstant(float& current, double target, double k, int frames, float* out) {
  int i = 0;
  for (; i < frames; ++i) {
    const float next = smoothed(current, target, k);
    if (next == current && std::signbit(next) == std::signbit(current)) break;
    current = next;
    out[i] = current;
  }
  std::fill(out + i, out + frames, current);
}

// The LFO and the level, volume and pan smoothing of every frame of the run.
void computeControls(PendulaVoice& s, int frames, RunControls& controls) {
  const double k = static_cast<float>(1 - std::exp(-1 / (SMOOTH_TIME * s.sampleRate)));
  const bool lfoOnLevel = s.lfoTarget == LFO_TARGET_LEVEL;
  const bool lfoOnPan = s.lfoTarget == LFO_TARGET_PAN;
  float lfo[PENDULA_RENDER_QUANTUM];
  runLfo(s, frames, lfoOnLevel || lfoOnPan, lfo);

  smoothTowardsConstant(s.smoothedOsc1Level, s.osc1Level, k, frames, controls.osc1Level);
  smoothTowardsConstant(s.smoothedOsc2Level, s.osc2On >= 1 ? s.osc2Level : 0, k, frames, controls.osc2Level);
  // Without the LFO on them, the volume target is (1 - 0) + lfo x 0 = 1
  // and the pan target lfo x 0 x 0.5 + 0.5 = 0.5 in every frame.
  if (lfoOnLevel) {
    const double depth = s.lfoDepth * kLevelLfoScale;
    for (int i = 0; i < frames; ++i) {
      s.smoothedVolume = smoothed(s.smoothedVolume, (1 - depth) + lfo[i] * depth, k);
      controls.volume[i] = s.smoothedVolume;
    }
  } else {
    smoothTowardsConstant(s.smoothedVolume, 1, k, frames, controls.volume);
  }
  if (lfoOnPan) {
    for (int i = 0; i < frames; ++i) {
      const double target = std::clamp((lfo[i] * s.lfoDepth) * 0.5 + 0.5, 0.0, 1.0);
      s.smoothedPan = smoothed(s.smoothedPan, target, k);
      controls.pan[i] = s.smoothedPan;
    }
  } else {
    smoothTowardsConstant(s.smoothedPan, 0.5, k, frames, controls.pan);
  }
}

// The envelope of voice v across the run, into levels. Returns the frames
// the voice takes part in: all of them, or up to and including the frame
// its release ends and frees it.
int stepEnvelope(PendulaVoice& s, int v, float releaseStep, int frames, float* levels) {
  // Held: nothing inside a run can end the sustain.
  if (s.envelopeStages[v] == STAGE_SUSTAIN) {
    std::fill(levels, levels + frames, s.envelopePeaks[v]);
    s.envelopeLevels[v] = s.envelopePeaks[v];
    return frames;
  }
  float level = s.envelopeLevels[v];
  int frame = 0;
  while (frame < frames) {
    switch (s.envelopeStages[v]) {
      case STAGE_ATTACK:
        level = level + s.attackSteps[v];
        if (!(level < s.envelopePeaks[v])) {
          level = s.envelopePeaks[v];
          s.envelopeStages[v] = STAGE_SUSTAIN;
        }
        break;
      case STAGE_SUSTAIN:
        level = s.envelopePeaks[v];
        break;
      case STAGE_RELEASE:
        level = static_cast<float>(level - static_cast<double>(releaseStep) * level);
        break;
      default:
        level = 0;
        break;
    }
    levels[frame++] = level;
    if (s.envelopeStages[v] == STAGE_RELEASE && level <= ENV_RELEASE_DONE) {
      level = 0;
      s.envelopeStages[v] = STAGE_IDLE;
      s.voiceActive[v] = 0;
      s.voiceNote[v] = -1;
      levels[frame - 1] = 0;
      break;
    }
  }
  s.envelopeLevels[v] = level;
  return frame;
}

// One oscillator of the given voices into lanes of the bank, and back.
struct OscillatorFields {
  int wave;
  const PerVoice<float>& frequencies;
  PerVoice<float>& phases;
  PerVoice<float>& triangles;
};

void loadLanes(OscillatorBank& bank, int group, const OscillatorFields& fields, double sampleRate, const int* voices,
               int count) {
  const int first = group * count;
  bank.groups[group] = LaneGroup{first, count, fields.wave};
  for (int j = 0; j < count; ++j) {
    bank.increments[first + j] = fields.frequencies[voices[j]] / sampleRate;
    bank.phases[first + j] = fields.phases[voices[j]];
    bank.triangles[first + j] = fields.triangles[voices[j]];
  }
}

void storeLanes(const OscillatorBank& bank, int group, const OscillatorFields& fields, const int* voices, int count) {
  const int first = group * count;
  for (int j = 0; j < count; ++j) {
    fields.phases[voices[j]] = static_cast<float>(bank.phases[first + j]);
    fields.triangles[voices[j]] = static_cast<float>(bank.triangles[first + j]);
  }
}

// Adds every sounding voice's output for the run into sum: the voices in
// order, frame by frame, each for the frames it takes part in.
void accumulateVoices(PendulaVoice& s, RenderScratch& scratch, int frames) {
  const RunControls& controls = scratch.controls;
  float* sum = scratch.sum;
  int voices[PENDULA_MAX_VOICES];
  int count = 0;
  for (int v = 0; v < PENDULA_MAX_VOICES; ++v)
    if (s.voiceActive[v]) voices[count++] = v;
  if (count == 0) return;

  const float releaseStep =
      static_cast<float>(1 - std::exp(-1 / ((s.release / kReleaseTimeConstants) * s.sampleRate)));
  auto& levels = scratch.levels;
  // The envelope does not depend on the oscillators. A voice it frees
  // inside the run adds zero after its last frame, which leaves the sum as
  // it is (the sum starts at +0 and never becomes -0).
  for (int j = 0; j < count; ++j) {
    const int live = stepEnvelope(s, voices[j], releaseStep, frames, levels[j]);
    std::fill(levels[j] + live, levels[j] + frames, 0.0f);
  }

  // Oscillator 2 runs even while switched off; only its level is then 0.
  const OscillatorFields osc1{static_cast<int>(s.osc1Wave), s.frequencies1, s.phases1, s.triangles1};
  const OscillatorFields osc2{static_cast<int>(s.osc2Wave), s.frequencies2, s.phases2, s.triangles2};
  OscillatorBank& bank = scratch.bank;
  loadLanes(bank, 0, osc1, s.sampleRate, voices, count);
  loadLanes(bank, 1, osc2, s.sampleRate, voices, count);
  renderBank(bank, frames);
  storeLanes(bank, 0, osc1, voices, count);
  storeLanes(bank, 1, osc2, voices, count);

  for (int j = 0; j < count; ++j)
    accumulateVoiceMix({levels[j], bank.samples[j], bank.samples[count + j], controls.osc1Level, controls.osc2Level},
                       sum, frames);
}

void updatePanGains(PanGainCache& cache, float pan) {
  if (pan == cache.pan) return;
  cache.pan = pan;
  cache.left = static_cast<float>(std::cos(pan * kHalfPi));
  cache.right = static_cast<float>(std::sin(pan * kHalfPi));
}

}  // namespace

void renderRun(PendulaVoice& s, RenderScratch& scratch, float* left, float* right, int frames) noexcept {
  const RunControls& controls = scratch.controls;
  computeControls(s, frames, scratch.controls);

  float* sum = scratch.sum;
  std::fill(sum, sum + frames, 0.0f);
  accumulateVoices(s, scratch, frames);

  const double master = s.masterLevel;
  for (int i = 0; i < frames; ++i) {
    const float out = static_cast<float>(static_cast<double>(sum[i]) * controls.volume[i] * master);
    updatePanGains(scratch.panGains, controls.pan[i]);
    left[i] = out * scratch.panGains.left;
    right[i] = out * scratch.panGains.right;
  }
}

}  // namespace pendula::kernel
