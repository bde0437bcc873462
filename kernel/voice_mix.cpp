/*
 * Mixes a voice by one of three routes, picked on each call from currentVectorRoute(). The AVX2
 * and SSE2 routes take frames in fours and hand the remainder to the scalar loop, which is also
 * the whole of the default route. All three mix in double, narrow once and add in float, so a
 * change to the arithmetic of one belongs in the others too.
 */
#include "kernel/voice_mix.h"

#include "kernel/vector_route.h"
#include "kernel/voice_mix_routes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pendula::kernel {

namespace {

#if defined(__SSE2__)
// Two frames of g1 x osc1 + g2 x osc2 in double, from the low two floats.
__m128d mixPair(__m128 g1, __m128 osc1, __m128 g2, __m128 osc2) {
  return _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(g1), _mm_cvtps_pd(osc1)),
                    _mm_mul_pd(_mm_cvtps_pd(g2), _mm_cvtps_pd(osc2)));
}

// Brings the top two floats down to where _mm_cvtps_pd reads; the upper half of the result goes
// unused.
__m128 highHalf(__m128 v) { return _mm_movehl_ps(v, v); }

void accumulateVoiceMixSse2(const VoiceMixInputs& in, float* sum, int frames) {
  int i = 0;
  for (; i + 4 <= frames; i += 4) {
    const __m128 g1 = _mm_loadu_ps(in.osc1Gains + i);
    const __m128 g2 = _mm_loadu_ps(in.osc2Gains + i);
    const __m128 osc1 = _mm_loadu_ps(in.osc1 + i);
    const __m128 osc2 = _mm_loadu_ps(in.osc2 + i);
    const __m128 low = _mm_cvtpd_ps(mixPair(g1, osc1, g2, osc2));
    const __m128 high = _mm_cvtpd_ps(mixPair(highHalf(g1), highHalf(osc1), highHalf(g2), highHalf(osc2)));
    const __m128 mix = _mm_movelh_ps(low, high);
    _mm_storeu_ps(sum + i, _mm_add_ps(_mm_loadu_ps(sum + i), _mm_mul_ps(_mm_loadu_ps(in.levels + i), mix)));
  }
  // With 10 frames the loop covers 0 to 7 and leaves i at 8, so this adds 8 and 9.
  accumulateVoiceMixFrames(in, sum, i, frames);
}
#endif

}  // namespace

void accumulateVoiceMixFrames(const VoiceMixInputs& in, float* sum, int from, int to) noexcept {
  for (int i = from; i < to; ++i) {
    // The product of two floats is exact in double, so only the addition and the narrowing round.
    const float mix = static_cast<float>(static_cast<double>(in.osc1Gains[i]) * in.osc1[i] +
                                         static_cast<double>(in.osc2Gains[i]) * in.osc2[i]);
    sum[i] = sum[i] + in.levels[i] * mix;
  }
}

void accumulateVoiceMix(const VoiceMixInputs& in, float* sum, int frames) noexcept {
  switch (currentVectorRoute()) {
#if defined(__x86_64__)
    case VectorRoute::avx2: return accumulateVoiceMixAvx2(in, sum, frames);
    case VectorRoute::sse2: return accumulateVoiceMixSse2(in, sum, frames);
#endif
    default: return accumulateVoiceMixFrames(in, sum, 0, frames);
  }
}

}  // namespace pendula::kernel
