// libmvec's four-lane sine. Only the functions marked for AVX2 use its
// instructions, and batch_sine.cpp calls them only on a CPU that has them;
// the file is compiled for the baseline like every other.
#include "kernel/vector_sine.h"

#include <immintrin.h>

#define PENDULA_AVX2 __attribute__((target("avx2")))

// glibc's four-lane AVX2 sine (x86_64 vector function ABI), within 4 ulp.
extern "C" PENDULA_AVX2 __m256d _ZGVdN4v_sin(__m256d);

namespace pendula::kernel {

namespace {

// Per lane, whether every value within the margin of the vector result
// rounds to the same float: bit k of the result for lane k.
PENDULA_AVX2 int roundsAlike(__m256d approximate, __m128& rounded) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), approximate);
  const __m256d margin = _mm256_mul_pd(magnitude, _mm256_set1_pd(kSineRelativeMargin));
  const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(approximate, margin));
  const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(approximate, margin));
  rounded = low;
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(low), _mm_castps_si128(high))));
}

constexpr int kLanes = 4;
constexpr int kAllLanes = (1 << kLanes) - 1;

}  // namespace

PENDULA_AVX2 void batchSineFourLane(const double* x, float* out, int count) noexcept {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    __m128 rounded;
    const int alike = roundsAlike(_ZGVdN4v_sin(_mm256_loadu_pd(x + i)), rounded);
    _mm_storeu_ps(out + i, rounded);
    if (alike != kAllLanes)
      for (int k = 0; k < kLanes; ++k)
        if (!(alike & (1 << k))) out[i + k] = scalarSineSingle(x[i + k]);
  }
  for (; i < count; ++i) out[i] = scalarSineSingle(x[i]);
}

}  // namespace pendula::kernel
