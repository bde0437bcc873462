// Which vector instructions the kernel's hottest loops use: the sine
// oscillators' batched sine (batch_sine.h) and the voice mix (voice_mix.h).
// Every route renders the same floats, bit for bit; they differ only in
// speed. The widest route the CPU runs is found once, from its features;
// tests and benchmarks may pick another to compare them.
//
// Threads: read once per batch by every instance; a change takes effect at
// the next batch. Relaxed ordering is enough, since every route gives the
// same result.
#pragma once

namespace pendula::kernel {

enum class VectorRoute {
  scalar,  // portable code only: the C library's scalar sin, plain loops (what arm64 runs)
  sse2,    // the x86_64 baseline: libmvec's two-lane sine, SSE2 loops
  avx2,    // libmvec's four-lane sine and AVX2 loops, on CPUs with AVX2 and FMA
};

// Whether this build and this CPU can take the route.
bool vectorRouteAvailable(VectorRoute route) noexcept;
// The widest available route: the current route until useVectorRoute picks another.
VectorRoute widestVectorRoute() noexcept;
// Makes an available route the current one, for every instance; false,
// changing nothing, for an unavailable one.
bool useVectorRoute(VectorRoute route) noexcept;
VectorRoute currentVectorRoute() noexcept;

}  // namespace pendula::kernel
