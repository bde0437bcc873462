// The sample-rate adapter's interpolation kernels: 1024 fractional phases of
// a 32-tap Hann-windowed sinc, precomputed at setup so the audio thread only
// runs dot products.
//
// A dot product sums its 32 terms in a fixed order of its own (the output is
// defined to the last rounding) whose independent partial sums compilers can
// keep in vector registers. Each row's weight sum is precomputed in the same
// order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirex {

constexpr uint32_t kInterpolationPhases = 1024;
constexpr uint32_t kInterpolationTaps = 32;
// Tap j weighs the sample at (position - kInterpolationCentreTap + j).
constexpr uint32_t kInterpolationCentreTap = 15;

// The sum of row[j] * samples[j] over the 32 taps, in the fixed lane order:
// lane k sums terms k, k + 8, k + 16 and k + 24; lanes k and k + 4 are
// added, then the remaining four pairwise.
inline float interpolationDot(const float* row, const float* samples) noexcept {
  constexpr uint32_t kLanes = 8;
  float lanes[kLanes] = {};
  for (uint32_t j = 0; j < kInterpolationTaps; j += kLanes)
    for (uint32_t k = 0; k < kLanes; ++k) lanes[k] += row[j + k] * samples[j + k];
  for (uint32_t k = 0; k < kLanes / 2; ++k) lanes[k] += lanes[k + kLanes / 2];
  return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

class InterpolationTable {
 public:
  // [main-thread, allocates] Rows for the cutoff, a fraction of the lower
  // rate's Nyquist frequency (at most 1): tap j of row p is
  // hann(j) * cutoff * sinc(cutoff * (p / 1024 - (j - 15))), computed in
  // double, stored as float, then divided by the sum of the row's unrounded
  // taps.
  void build(double cutoff);
  // [main-thread] Frees the rows; build makes them again.
  void release();
  uint64_t allocatedBytes() const noexcept { return (taps_.capacity() + sums_.capacity()) * sizeof(float); }

  const float* row(uint32_t phase) const noexcept { return taps_.data() + size_t{phase} * kInterpolationTaps; }
  // interpolationDot of the row with all ones.
  float weightSum(uint32_t phase) const noexcept { return sums_[phase]; }

 private:
  std::vector<float> taps_;
  std::vector<float> sums_;
};

}  // namespace lirex
