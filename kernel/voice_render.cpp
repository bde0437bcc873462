#include "kernel/voice_render.h"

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

// Per frame of a run, what the voices and the output stage share.
struct RunControls {
  float osc1Level[PENDULA_RENDER_QUANTUM];
  float osc2Level[PENDULA_RENDER_QUANTUM];
  float volume[PENDULA_RENDER_QUANTUM];
  float pan[PENDULA_RENDER_QUANTUM];
};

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

// The LFO and the level, volume and pan smoothing, frame by frame.
void computeControls(PendulaVoice& s, int frames, RunControls& controls) {
  const double lfoIncrement = s.lfoRate / s.sampleRate;
  const double k = static_cast<float>(1 - std::exp(-1 / (SMOOTH_TIME * s.sampleRate)));
  const double osc2Target = s.osc2On >= 1 ? s.osc2Level : 0;
  const double levelDepth = s.lfoTarget == LFO_TARGET_LEVEL ? s.lfoDepth * kLevelLfoScale : 0;
  const double panDepth = s.lfoTarget == LFO_TARGET_PAN ? s.lfoDepth : 0;
  for (int i = 0; i < frames; ++i) {
    stepLfo(s, lfoIncrement);
    s.smoothedOsc1Level = static_cast<float>(s.smoothedOsc1Level + (s.osc1Level - s.smoothedOsc1Level) * k);
    s.smoothedOsc2Level = static_cast<float>(s.smoothedOsc2Level + (osc2Target - s.smoothedOsc2Level) * k);
    const double volumeTarget = (1 - levelDepth) + s.lfoValue * levelDepth;
    s.smoothedVolume = static_cast<float>(s.smoothedVolume + (volumeTarget - s.smoothedVolume) * k);
    const double panTarget = std::clamp((s.lfoValue * panDepth) * 0.5 + 0.5, 0.0, 1.0);
    s.smoothedPan = static_cast<float>(s.smoothedPan + (panTarget - s.smoothedPan) * k);
    controls.osc1Level[i] = s.smoothedOsc1Level;
    controls.osc2Level[i] = s.smoothedOsc2Level;
    controls.volume[i] = s.smoothedVolume;
    controls.pan[i] = s.smoothedPan;
  }
}

// The envelope of voice v across the run, into levels. Returns the frames
// the voice takes part in: all of them, or up to and including the frame
// its release ends and frees it.
int stepEnvelope(PendulaVoice& s, int v, float releaseStep, int frames, float* levels) {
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

template <typename Sample>
void renderWave(float& phase, double dt, int frames, float* out, Sample sample) {
  for (int i = 0; i < frames; ++i) {
    out[i] = static_cast<float>(sample(static_cast<double>(phase)));
    phase = advancePhase(phase, dt);
  }
}

void renderOscillator(int wave, float& phase, float& triangle, double dt, int frames, float* out) {
  switch (wave) {
    case WAVE_TRIANGLE:
      for (int i = 0; i < frames; ++i) {
        triangle = triangleStep(triangle, phase, dt);
        out[i] = triangle;
        phase = advancePhase(phase, dt);
      }
      break;
    case WAVE_SAW:
      renderWave(phase, dt, frames, out, [dt](double t) { return sawSample(t, dt); });
      break;
    case WAVE_SQUARE:
      renderWave(phase, dt, frames, out, [dt](double t) { return oscSquareSample(t, dt); });
      break;
    default:
      renderWave(phase, dt, frames, out, [](double t) { return sineSample(t); });
      break;
  }
}

// Adds voice v's output for the run into sum, frame by frame.
void accumulateVoice(PendulaVoice& s, int v, float releaseStep, const RunControls& controls, int frames,
                     float* sum) {
  float levels[PENDULA_RENDER_QUANTUM];
  float osc1[PENDULA_RENDER_QUANTUM];
  float osc2[PENDULA_RENDER_QUANTUM];
  // The envelope does not depend on the oscillators, so it tells first how
  // many frames the oscillators must run.
  const int live = stepEnvelope(s, v, releaseStep, frames, levels);
  renderOscillator(static_cast<int>(s.osc1Wave), s.phases1[v], s.triangles1[v], s.frequencies1[v] / s.sampleRate,
                   live, osc1);
  // Oscillator 2 runs even while switched off; only its level is then 0.
  renderOscillator(static_cast<int>(s.osc2Wave), s.phases2[v], s.triangles2[v], s.frequencies2[v] / s.sampleRate,
                   live, osc2);
  for (int i = 0; i < live; ++i) {
    const float mix = static_cast<float>(static_cast<double>(controls.osc1Level[i]) * osc1[i] +
                                         static_cast<double>(controls.osc2Level[i]) * osc2[i]);
    sum[i] = sum[i] + levels[i] * mix;
  }
}

void updatePanGains(PanGainCache& cache, float pan) {
  if (pan == cache.pan) return;
  cache.pan = pan;
  cache.left = static_cast<float>(std::cos(pan * kHalfPi));
  cache.right = static_cast<float>(std::sin(pan * kHalfPi));
}

}  // namespace

void renderRun(PendulaVoice& s, PanGainCache& panGains, float* left, float* right, int frames) noexcept {
  RunControls controls;
  computeControls(s, frames, controls);

  const float releaseStep =
      static_cast<float>(1 - std::exp(-1 / ((s.release / kReleaseTimeConstants) * s.sampleRate)));
  float sum[PENDULA_RENDER_QUANTUM] = {};
  // A voice that is free adds nothing; one freed inside the run adds nothing
  // after its last frame (adding zero would not change the sum either).
  for (int v = 0; v < PENDULA_MAX_VOICES; ++v)
    if (s.voiceActive[v]) accumulateVoice(s, v, releaseStep, controls, frames, sum);

  const double master = s.masterLevel;
  for (int i = 0; i < frames; ++i) {
    const float out = static_cast<float>(static_cast<double>(sum[i]) * controls.volume[i] * master);
    updatePanGains(panGains, controls.pan[i]);
    left[i] = out * panGains.left;
    right[i] = out * panGains.right;
  }
}

}  // namespace pendula::kernel
