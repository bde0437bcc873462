// The oscillators of every voice sounding in a run, both oscillators of
// each, rendered frame by frame across all of them. Each phase is a chain
// of dependent roundings; working on many chains at once lets them overlap,
// and where SSE2 is there two oscillators share each instruction away from
// the band-limited steps.
#pragma once

#include "kernel/synth_constants.h"

namespace pendula::kernel {

// Lanes: a group of oscillators of one waveform (oscillator 1 of the
// sounding voices, then oscillator 2 of the same voices).
struct LaneGroup {
  int first = 0;
  int count = 0;
  int wave = WAVE_SINE;
};

struct OscillatorBank {
  static constexpr int kLanes = 2 * PENDULA_MAX_VOICES;
  LaneGroup groups[2];
  double increments[kLanes];
  // Phases and triangle integrators hold single-precision values.
  double phases[kLanes];
  double triangles[kLanes];
  // Samples by lane, then frame.
  float samples[kLanes][PENDULA_RENDER_QUANTUM];
  // The sine oscillators' arguments (2 pi x phase) by lane, then frame: a
  // lane's whole run goes through the batched sine at once.
  double sineArguments[kLanes][PENDULA_RENDER_QUANTUM];
};

// Renders `frames` frames of every lane of both groups, advancing phases
// and integrators.
void renderBank(OscillatorBank& bank, int frames) noexcept;

}  // namespace pendula::kernel
