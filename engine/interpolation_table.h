// The sample-rate adapter's interpolation kernels: 1024 fractional phases of
// a 32-tap Hann-windowed sinc, precomputed at setup so the audio thread only
// runs dot products.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lirex {

constexpr uint32_t kInterpolationPhases = 1024;
constexpr uint32_t kInterpolationTaps = 32;
// Tap j weighs the sample at (position - kInterpolationCentreTap + j).
constexpr uint32_t kInterpolationCentreTap = 15;
constexpr size_t kInterpolationTableFloats = size_t{kInterpolationPhases} * kInterpolationTaps;

// Fills table (kInterpolationTableFloats floats, row p = phase p / 1024) for
// the cutoff, a fraction of the lower rate's Nyquist frequency (at most 1).
// Each row is normalised by the sum of its unrounded taps.
void buildInterpolationTable(double cutoff, float* table);

}  // namespace lirex
