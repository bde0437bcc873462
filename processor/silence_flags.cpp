#include "processor/silence_flags.h"

#include <algorithm>

namespace lirex {

namespace {
// Bit 63 is left alone: hosts read the flags as a signed-safe channel mask.
constexpr Steinberg::int32 kMaxFlaggedChannels = 63;
}  // namespace

Steinberg::uint64 silenceFlagsFor(const Steinberg::Vst::AudioBusBuffers& bus, Steinberg::int32 frames) noexcept {
  Steinberg::uint64 flags = 0;
  if (!bus.channelBuffers32) return flags;
  const Steinberg::int32 channels = std::min(bus.numChannels, kMaxFlaggedChannels);
  for (Steinberg::int32 c = 0; c < channels; ++c) {
    const float* samples = bus.channelBuffers32[c];
    bool silent = true;
    if (samples) {
      for (Steinberg::int32 i = 0; i < frames && silent; ++i) silent = samples[i] == 0.0f;
    }
    if (silent) flags |= Steinberg::uint64(1) << c;
  }
  return flags;
}

}  // namespace lirex
