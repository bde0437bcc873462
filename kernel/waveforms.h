// The oscillator and LFO waveforms. Phases are fractions of a cycle in
// single precision; increments (frequency / sample rate) are doubles. The
// saw and square subtract a polynomial band-limited step (blep) at their
// discontinuities; the triangle is the band-limited square integrated with a
// small leak.
#pragma once

#include "kernel/synth_constants.h"

#include <cmath>
#include <numbers>

namespace pendula::kernel {

inline constexpr double kTwoPi = 2 * std::numbers::pi;
// Leak of the triangle integrator per frame: it settles around zero.
inline constexpr double kTriangleLeak = 0.999;

// Residual of the band-limited step around phase 0 for phase t, increment dt.
inline double blep(double t, double dt) noexcept {
  if (dt <= 0) return 0;
  if (t < dt) {
    const double x = t / dt;
    return ((x + x) - x * x) - 1;
  }
  if (t > 1 - dt) {
    const double x = (t - 1) / dt;
    return (x + (x + x * x)) + 1;
  }
  return 0;
}

inline double sineSample(double t) noexcept { return static_cast<float>(std::sin(kTwoPi * t)); }

inline double sawSample(double t, double dt) noexcept { return ((t + t) - 1) - blep(t, dt); }

inline double oscSquareSample(double t, double dt) noexcept {
  const double naive = t < 0.5 ? 1 : -1;
  if (dt <= 0) return naive;
  double halfCycleLater = t + 0.5;  // (t + 0.5) mod 1, exactly, for 0 <= t < 1
  if (halfCycleLater >= 1) halfCycleLater -= 1;
  return (naive + blep(t, dt)) - blep(halfCycleLater, dt);
}

// One sample of sine, saw or square; the triangle code gives the sine (the
// triangle itself is integrated by triangleStep).
inline double waveSample(int wave, double t, double dt) noexcept {
  if (wave == WAVE_SINE || wave == WAVE_TRIANGLE) return sineSample(t);
  if (wave == WAVE_SAW) return sawSample(t, dt);
  return oscSquareSample(t, dt);
}

// From this increment up (a frequency at or above half the sample rate)
// the band-limited square aliases into a wave whose mean is far from zero,
// and integrating it would grow without bound, many times past full scale.
// A triangle there is silent and its integrator empties.
inline constexpr double kTriangleSilentIncrement = 0.5;

// The triangle integrator after one frame at phase t.
inline float triangleStep(float integrator, double t, double dt) noexcept {
  if (dt >= kTriangleSilentIncrement) return 0;
  const float integrated = static_cast<float>(integrator + (4 * dt) * oscSquareSample(t, dt));
  return static_cast<float>(integrated * kTriangleLeak);
}

// The phase one frame later. An increment of a whole cycle or more (a
// frequency at or above the sample rate) wraps by whole cycles, so the phase
// stays in [0, 1) instead of climbing and driving the saw without bound;
// below that this is the single subtraction of one cycle.
inline float advancePhase(float phase, double dt) noexcept {
  float next = static_cast<float>(phase + dt);
  if (next >= 1.0f) next -= std::floor(next);
  return next;
}

}  // namespace pendula::kernel
