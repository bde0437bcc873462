// The voice mix four frames at a time in AVX2: the same double products and
// sum, rounded once, as the other routes. Only the function marked for AVX2
// uses its instructions; the file is compiled for the baseline. A universal
// macOS build compiles it for arm64 as well, where it holds nothing.
#include "kernel/voice_mix_routes.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace pendula::kernel {

namespace {

constexpr int kFrames = 4;

__attribute__((target("avx2"))) __m256d widened(const float* four) { return _mm256_cvtps_pd(_mm_loadu_ps(four)); }

}  // namespace

__attribute__((target("avx2"))) void accumulateVoiceMixAvx2(const VoiceMixInputs& in, float* sum,
                                                             int frames) noexcept {
  int i = 0;
  for (; i + kFrames <= frames; i += kFrames) {
    const __m256d mix = _mm256_add_pd(_mm256_mul_pd(widened(in.osc1Gains + i), widened(in.osc1 + i)),
                                      _mm256_mul_pd(widened(in.osc2Gains + i), widened(in.osc2 + i)));
    const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(in.levels + i), _mm256_cvtpd_ps(mix));
    _mm_storeu_ps(sum + i, _mm_add_ps(_mm_loadu_ps(sum + i), scaled));
  }
  accumulateVoiceMixFrames(in, sum, i, frames);
}

}  // namespace pendula::kernel

#endif
