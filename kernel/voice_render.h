// Renders a run of frames of one sound state: at most one render quantum,
// with no control-rate update and no event inside it.
//
// The per-frame rules fix the order of every rounding and addition; this
// renderer keeps them while working in passes: the LFO and the smoothing
// for every frame of the run; each sounding voice's envelope across the
// run; the oscillators of all sounding voices together (oscillator_bank.h);
// each voice's output added into the voice sum, voice by voice in voice
// order, so every frame's sum is added up in the fixed order; then the
// master and pan stage. Coefficients the rules recompute every frame from
// settings that cannot change inside a run (increments, the smoothing and
// release coefficients, the pan gains for an unchanged pan) are computed
// once; they are the same values. Work whose result nothing reads (the
// LFO's value between control-rate updates while it bends only the pitch)
// is skipped.
#pragma once

#include "kernel/oscillator_bank.h"
#include "kernel/pendula_voice.h"

namespace pendula::kernel {

// The single-precision pan gains of the last pan position seen.
struct PanGainCache {
  float pan = -1;  // no pan position yet
  float left = 0;
  float right = 0;
};

// Per frame of a run, what the voices and the output stage share.
struct RunControls {
  float osc1Level[PENDULA_RENDER_QUANTUM];
  float osc2Level[PENDULA_RENDER_QUANTUM];
  float volume[PENDULA_RENDER_QUANTUM];
  float pan[PENDULA_RENDER_QUANTUM];
};

// A state's working storage for rendering, kept with the state so that the
// audio thread's stack stays small. Only panGains carries over between runs.
struct RenderScratch {
  PanGainCache panGains;
  RunControls controls;
  float levels[PENDULA_MAX_VOICES][PENDULA_RENDER_QUANTUM];
  OscillatorBank bank;
  float sum[PENDULA_RENDER_QUANTUM];
};

// Renders `frames` (1..PENDULA_RENDER_QUANTUM) frames into left[0..frames-1]
// and right[0..frames-1].
void renderRun(PendulaVoice& voice, RenderScratch& scratch, float* left, float* right, int frames) noexcept;

}  // namespace pendula::kernel
