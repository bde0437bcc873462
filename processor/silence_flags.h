// Silence flags of an output bus: bit i set for each of the first 63
// channels whose pointer is absent or whose samples are all exactly 0.0.
// [audio-thread] Reads the buffers only.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace lirex {

Steinberg::uint64 silenceFlagsFor(const Steinberg::Vst::AudioBusBuffers& bus, Steinberg::int32 frames) noexcept;

}  // namespace lirex
