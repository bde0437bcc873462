// The host's processing configuration as the engine accepts it: a sample rate
// held as an exact reduced fraction of hertz (every conversion between host
// and kernel frames is exact integer arithmetic on it) and a block size.
#pragma once

#include <cstdint>
#include <optional>

namespace lirex {

// Accepted host rates, in hertz, and block sizes, in frames.
constexpr double kMinHostSampleRate = 0.000001;
constexpr double kMaxHostSampleRate = 4000000.0;
constexpr int32_t kMaxHostBlockFrames = 16384;

// The rate the kernel is asked for when it refuses the host's own.
constexpr uint64_t kKernelFallbackRateHz = 48000;

struct HostRate {
  uint64_t numerator = kKernelFallbackRateHz;
  uint64_t denominator = 1;
  double hertz = static_cast<double>(kKernelFallbackRateHz);  // numerator / denominator
};

// The rate to a millionth of a hertz as a reduced fraction (44100.5 Hz gives
// 88201/2); nothing for a rate that is not finite or lies outside the
// accepted range.
std::optional<HostRate> hostRateFor(double sampleRate);

inline bool hostBlockSizeAccepted(int32_t maxBlockFrames) {
  return maxBlockFrames >= 1 && maxBlockFrames <= kMaxHostBlockFrames;
}

}  // namespace lirex
