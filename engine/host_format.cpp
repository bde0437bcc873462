#include "engine/host_format.h"

#include <cmath>
#include <numeric>

namespace lirex {

namespace {
// Rates are resolved to a millionth of a hertz.
constexpr double kRateResolution = 1000000.0;
constexpr uint64_t kRateResolutionInteger = 1000000;
// 2^64: the largest scaled rate that still fits the fraction.
constexpr double kMaxScaledRate = 18446744073709551616.0;
}  // namespace

std::optional<HostRate> hostRateFor(double sampleRate) {
  if (!std::isfinite(sampleRate) || sampleRate > kMaxHostSampleRate || sampleRate < kMinHostSampleRate)
    return std::nullopt;
  const double scaled = std::round(sampleRate * kRateResolution);  // halves away from zero
  if (scaled < 1.0 || scaled >= kMaxScaledRate) return std::nullopt;
  const uint64_t units = static_cast<uint64_t>(scaled);
  const uint64_t divisor = std::gcd(units, kRateResolutionInteger);
  HostRate rate;
  rate.numerator = units / divisor;
  rate.denominator = kRateResolutionInteger / divisor;
  rate.hertz = static_cast<double>(rate.numerator) / static_cast<double>(rate.denominator);
  if (!std::isfinite(rate.hertz)) return std::nullopt;
  return rate;
}

}  // namespace lirex
