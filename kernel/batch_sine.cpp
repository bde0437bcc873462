/*
 * Picks a sine loop for a batch by vector route, with a plain per-element loop as the fallback.
 */
#include "kernel/batch_sine.h"

#include "kernel/vector_sine.h"

#include <cmath>

namespace pendula::kernel {

namespace {

void batchSineScalar(const double* x, float* out, int count) noexcept {
  for (int i = 0; i < count; ++i) out[i] = scalarSineSingle(x[i]);
}

}  // namespace

// Computed in double and narrowed once; narrowing x first would lose phase precision for large
// arguments.
float scalarSineSingle(double x) noexcept { return static_cast<float>(std::sin(x)); }

void batchSineSingleVia(VectorRoute route, const double* x, float* out, int count) noexcept {
  switch (route) {
#if defined(PENDULA_KERNEL_LIBMVEC)
    case VectorRoute::sse2: return batchSineTwoLane(x, out, count);
    case VectorRoute::avx2: return batchSineFourLane(x, out, count);
#endif
    // Without PENDULA_KERNEL_LIBMVEC this is the only label, so sse2 and avx2 land here too.
    default: return batchSineScalar(x, out, count);
  }
}

void batchSineSingle(const double* x, float* out, int count) noexcept {
  batchSineSingleVia(currentVectorRoute(), x, out, count);
}

}  // namespace pendula::kernel
