/*
 * Holds one process-wide route, which starts as the widest the CPU runs and can be replaced only
 * by an available one. The detected limit and the current choice are function-local statics
 * initialised on first use, so callers need no set-up step.
 */
#include "kernel/vector_route.h"

#include <atomic>

namespace pendula::kernel {

namespace {

VectorRoute findWidestRoute() {
#if defined(__x86_64__)
  // libmvec's AVX2 sine is built for FMA too; every AVX2 CPU has both.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return VectorRoute::avx2;
  return VectorRoute::sse2;
#else
  return VectorRoute::scalar;
#endif
}

std::atomic<VectorRoute>& currentRoute() {
  static std::atomic<VectorRoute> route{widestVectorRoute()};
  return route;
}

}  // namespace

bool vectorRouteAvailable(VectorRoute route) noexcept {
  // Relies on the enumerators being declared from narrowest to widest.
  return static_cast<int>(route) <= static_cast<int>(widestVectorRoute());
}

VectorRoute widestVectorRoute() noexcept {
  static const VectorRoute widest = findWidestRoute();
  return widest;
}

bool useVectorRoute(VectorRoute route) noexcept {
  if (!vectorRouteAvailable(route)) return false;
  currentRoute().store(route, std::memory_order_relaxed);
  return true;
}

VectorRoute currentVectorRoute() noexcept { return currentRoute().load(std::memory_order_relaxed); }

}  // namespace pendula::kernel
