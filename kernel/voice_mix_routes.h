// The routes of accumulateVoiceMix (voice_mix.h). The AVX2 one lives in a
// source file of its own, so that only it uses those instructions, and
// only on a CPU that has them (vector_route.h).
#pragma once

#include "kernel/voice_mix.h"

namespace pendula::kernel {

// Frames from..to-1, one at a time: the portable route, and every route's tail.
void accumulateVoiceMixFrames(const VoiceMixInputs& in, float* sum, int from, int to) noexcept;

#if defined(__x86_64__)
void accumulateVoiceMixAvx2(const VoiceMixInputs& in, float* sum, int frames) noexcept;
#endif

}  // namespace pendula::kernel
