// libmvec's two-lane sine: SSE2, the x86_64 baseline, so no CPU check.
#include "kernel/vector_sine.h"

#include <emmintrin.h>

// glibc's two-lane SSE sine (x86_64 vector function ABI), within 4 ulp.
extern "C" __m128d _ZGVbN2v_sin(__m128d);

namespace pendula::kernel {

namespace {

// The vector results rounded to single precision, for each lane whose
// every value within the margin rounds to the same float; the scalar rule
// for any other lane.
void decidePair(const double* x, __m128d approximate, float* out) {
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), approximate);
  const __m128d margin = _mm_mul_pd(magnitude, _mm_set1_pd(kSineRelativeMargin));
  const __m128 low = _mm_cvtpd_ps(_mm_sub_pd(approximate, margin));
  const __m128 high = _mm_cvtpd_ps(_mm_add_pd(approximate, margin));
  const int sameBits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(low), _mm_castps_si128(high))));
  alignas(16) float rounded[4];
  _mm_store_ps(rounded, low);
  out[0] = (sameBits & 1) ? rounded[0] : scalarSineSingle(x[0]);
  out[1] = (sameBits & 2) ? rounded[1] : scalarSineSingle(x[1]);
}

}  // namespace

void batchSineTwoLane(const double* x, float* out, int count) noexcept {
  int i = 0;
  for (; i + 1 < count; i += 2) decidePair(x + i, _ZGVbN2v_sin(_mm_loadu_pd(x + i)), out + i);
  for (; i < count; ++i) out[i] = scalarSineSingle(x[i]);
}

}  // namespace pendula::kernel
