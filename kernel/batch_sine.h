// sin(x) rounded to single precision for a batch of arguments: exactly the
// C library's sin, rounded, for each. Where the C library has vector
// variants (glibc's libmvec on x86_64), a batch goes through the one of the
// current vector route (vector_route.h); a vector result is kept only when
// it could not round to another float than the scalar sin would, and the
// scalar sin decides the rare rest. Elsewhere (arm64 among them) every
// element takes the scalar sin.
#pragma once

#include "kernel/vector_route.h"

namespace pendula::kernel {

// out[i] = (float)sin(x[i]) for i < count, through the current route.
void batchSineSingle(const double* x, float* out, int count) noexcept;

// The same through the given route, which must be available.
void batchSineSingleVia(VectorRoute route, const double* x, float* out, int count) noexcept;

}  // namespace pendula::kernel
