// The vector routes of batchSineSingle (batch_sine.h), each in a source file
// of its own so that only that file uses the wider instructions, and only
// on a CPU that has them (vector_route.h).
//
// Each route checks its vector results with the same margin: both libmvec
// and the scalar sin lie within a few ulp of the true value, so when every
// double within kSineRelativeMargin of the vector result rounds to one
// float, the scalar sin rounds to that float too.
#pragma once

namespace pendula::kernel {

// 2^-48 of the result is at least 16 ulp of a double, where libmvec
// promises 4 and the scalar sin 1.
inline constexpr double kSineRelativeMargin = 0x1p-48;

// The scalar rule for one element, which the routes fall back on.
float scalarSineSingle(double x) noexcept;

#if defined(PENDULA_KERNEL_LIBMVEC)
void batchSineTwoLane(const double* x, float* out, int count) noexcept;
void batchSineFourLane(const double* x, float* out, int count) noexcept;
#endif

}  // namespace pendula::kernel
