#include "kernel/batch_sine.h"

#include <cmath>
#include <cstdint>

#if defined(PENDULA_KERNEL_LIBMVEC) && defined(__SSE2__)
#define PENDULA_KERNEL_VECTOR_SINE 1
#include <emmintrin.h>
// glibc's two-lane SSE sine (x86_64 vector function ABI), within 4 ulp.
extern "C" __m128d _ZGVbN2v_sin(__m128d);
#endif

namespace pendula::kernel {

namespace {

#if PENDULA_KERNEL_VECTOR_SINE
// Bound on how far the vector sine and the scalar sine can each lie from
// the true value, relative to the result: 2^-48 is at least 16 ulp of a
// double, where libmvec promises 4 and the scalar sin 1.
constexpr double kRelativeMargin = 0x1p-48;

// The vector results rounded to single precision, for each lane whose
// every value within the margin rounds to the same float, so that the
// scalar sin (inside the margin too) rounds to it as well; the scalar sin
// rounded for any other lane.
void decidePair(const double* x, __m128d approximate, float* out) {
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), approximate);
  const __m128d margin = _mm_mul_pd(magnitude, _mm_set1_pd(kRelativeMargin));
  const __m128 low = _mm_cvtpd_ps(_mm_sub_pd(approximate, margin));
  const __m128 high = _mm_cvtpd_ps(_mm_add_pd(approximate, margin));
  const int sameBits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(low), _mm_castps_si128(high))));
  alignas(16) float rounded[4];
  _mm_store_ps(rounded, low);
  out[0] = (sameBits & 1) ? rounded[0] : static_cast<float>(std::sin(x[0]));
  out[1] = (sameBits & 2) ? rounded[1] : static_cast<float>(std::sin(x[1]));
}
#endif

}  // namespace

void batchSineSingle(const double* x, float* out, int count) noexcept {
  int i = 0;
#if PENDULA_KERNEL_VECTOR_SINE
  for (; i + 1 < count; i += 2) decidePair(x + i, _ZGVbN2v_sin(_mm_loadu_pd(x + i)), out + i);
#endif
  for (; i < count; ++i) out[i] = static_cast<float>(std::sin(x[i]));
}

}  // namespace pendula::kernel
