/*
 * Computes each row in double, rounds it to float, scales it to unit sum and then measures it, all
 * in one build call that must come before row and weightSum; release undoes it.
 */
#include "engine/interpolation_table.h"

#include <cmath>
#include <numbers>

namespace lirex {

namespace {
// Below this the sinc is taken as its limit 1.
constexpr double kSincLimit = 1e-12;
// The Hann window spans 31 intervals: zero at tap 0 and at tap 31.
constexpr double kWindowIntervals = 31.0;

double sinc(double x) {
  // At x = 0 the quotient below would be 0/0.
  if (std::fabs(x) < kSincLimit) return 1.0;
  const double angle = std::numbers::pi * x;
  return std::sin(angle) / angle;
}

double hann(uint32_t tap) {
  return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(tap) / kWindowIntervals);
}
}  // namespace

void InterpolationTable::build(double cutoff) {
  taps_.resize(size_t{kInterpolationPhases} * kInterpolationTaps);
  sums_.resize(kInterpolationPhases);
  const std::vector<float> ones(kInterpolationTaps, 1.0f);
  for (uint32_t p = 0; p < kInterpolationPhases; ++p) {
    float* taps = taps_.data() + size_t{p} * kInterpolationTaps;
    const double fraction = static_cast<double>(p) / static_cast<double>(kInterpolationPhases);
    double sum = 0.0;
    for (uint32_t j = 0; j < kInterpolationTaps; ++j) {
      // For p = 512 the fraction is 0.5, so taps 15 and 16 lie at 0.5 and -0.5.
      const double distance = fraction - (static_cast<double>(j) - static_cast<double>(kInterpolationCentreTap));
      const double tap = hann(j) * cutoff * sinc(cutoff * distance);
      taps[j] = static_cast<float>(tap);
      sum += tap;
    }
    if (sum != 0.0)
      for (uint32_t j = 0; j < kInterpolationTaps; ++j)
        taps[j] = static_cast<float>(static_cast<double>(taps[j]) / sum);
    // Measured on the stored floats, since rounding can leave their sum slightly off 1.
    sums_[p] = interpolationDot(taps, ones.data());
  }
}

void InterpolationTable::release() {
  // clear would keep the capacity, which allocatedBytes counts.
  std::vector<float>().swap(taps_);
  std::vector<float>().swap(sums_);
}

}  // namespace lirex
