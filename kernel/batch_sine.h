// sin(x) rounded to single precision for a batch of arguments: exactly the
// C library's sin, rounded, for each. Where the C library has a vector
// variant (glibc's libmvec), a batch goes through it first; its result is
// kept only when it could not round to another float than the scalar sin
// would, and the scalar sin decides the rare rest.
#pragma once

namespace pendula::kernel {

// out[i] = (float)sin(x[i]) for i < count.
void batchSineSingle(const double* x, float* out, int count) noexcept;

}  // namespace pendula::kernel
