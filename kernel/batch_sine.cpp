#include "kernel/batch_sine.h"

#include <bit>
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

// The vector result rounded to single precision when every value within the
// margin rounds to the same float, so the scalar sin (inside the margin
// too) rounds to it as well; else the scalar sin rounded.
float decide(double x, double approximate) {
  const double margin = std::fabs(approximate) * kRelativeMargin;
  const float low = static_cast<float>(approximate - margin);
  const float high = static_cast<float>(approximate + margin);
  if (std::bit_cast<uint32_t>(low) == std::bit_cast<uint32_t>(high)) return low;
  return static_cast<float>(std::sin(x));
}
#endif

}  // namespace

void batchSineSingle(const double* x, float* out, int count) noexcept {
  int i = 0;
#if PENDULA_KERNEL_VECTOR_SINE
  for (; i + 1 < count; i += 2) {
    alignas(16) double approximate[2];
    _mm_store_pd(approximate, _ZGVbN2v_sin(_mm_loadu_pd(x + i)));
    out[i] = decide(x[i], approximate[0]);
    out[i + 1] = decide(x[i + 1], approximate[1]);
  }
#endif
  for (; i < count; ++i) out[i] = static_cast<float>(std::sin(x[i]));
}

}  // namespace pendula::kernel
