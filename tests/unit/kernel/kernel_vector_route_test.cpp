// Every vector route of the batched sine rounds exactly like the scalar C
// library sine, for the phases an oscillator can hold (every float in
// [0, 1), as the argument 2 pi x phase). The default run takes a stride
// through all of them plus the neighbourhoods of the quarter points; the
// full sweep of all 1,065,353,216 phases is opt-in:
//   kernel_vector_route_test --gtest_also_run_disabled_tests --gtest_filter='*EveryFloatPhase*'
#include "kernel/batch_sine.h"
#include "kernel/waveforms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pendula::kernel {
namespace {

constexpr uint32_t kOneBits = 0x3F800000u;  // the float 1
// Elements per batch: odd, so that every route also runs its tail.
constexpr std::size_t kBatch = 4093;

const VectorRoute kVectorRoutes[] = {VectorRoute::sse2, VectorRoute::avx2};

const char* nameOf(VectorRoute route) { return route == VectorRoute::avx2 ? "avx2" : "sse2"; }

// Compares every available vector route with the scalar rule on the phases;
// returns the number of mismatches (each reported).
int mismatchesOn(const std::vector<float>& phases) {
  int mismatches = 0;
  std::vector<double> arguments(phases.size());
  for (std::size_t i = 0; i < phases.size(); ++i) arguments[i] = kTwoPi * phases[i];
  std::vector<float> expected(phases.size());
  std::vector<float> actual(phases.size());
  batchSineSingleVia(VectorRoute::scalar, arguments.data(), expected.data(), static_cast<int>(phases.size()));
  for (const VectorRoute route : kVectorRoutes) {
    if (!vectorRouteAvailable(route)) continue;
    batchSineSingleVia(route, arguments.data(), actual.data(), static_cast<int>(phases.size()));
    for (std::size_t i = 0; i < phases.size(); ++i) {
      if (std::bit_cast<uint32_t>(actual[i]) != std::bit_cast<uint32_t>(expected[i]) && ++mismatches <= 10)
        ADD_FAILURE() << nameOf(route) << ": phase " << phases[i] << " gives " << actual[i] << ", scalar "
                      << expected[i];
    }
  }
  return mismatches;
}

// The phases from the bits of `first` to below the float 1, every stride-th.
int sweep(uint32_t first, uint32_t stride) {
  int mismatches = 0;
  std::vector<float> phases;
  phases.reserve(kBatch);
  for (uint64_t bits = first; bits < kOneBits; bits += stride) {
    phases.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits)));
    if (phases.size() == kBatch) {
      mismatches += mismatchesOn(phases);
      phases.clear();
    }
  }
  return mismatches + mismatchesOn(phases);
}

TEST(VectorRoute, ScalarIsAlwaysThereAndTheWidestIsCurrent) {
  EXPECT_TRUE(vectorRouteAvailable(VectorRoute::scalar));
  EXPECT_TRUE(vectorRouteAvailable(widestVectorRoute()));
  EXPECT_EQ(currentVectorRoute(), widestVectorRoute());
#if defined(__x86_64__)
  EXPECT_TRUE(vectorRouteAvailable(VectorRoute::sse2));  // the baseline
#endif
}

TEST(VectorRoute, UnavailableRouteIsRefusedAndChangesNothing) {
  if (vectorRouteAvailable(VectorRoute::avx2)) GTEST_SKIP() << "every route runs on this CPU";
  const VectorRoute before = currentVectorRoute();
  EXPECT_FALSE(useVectorRoute(VectorRoute::avx2));
  EXPECT_EQ(currentVectorRoute(), before);
}

TEST(VectorRoute, SineRoundsLikeTheScalarSineOnAStrideOfAllPhases) {
  // A prime stride reaches every pattern of low mantissa bits.
  EXPECT_EQ(sweep(0, 127), 0);
}

TEST(VectorRoute, SineRoundsLikeTheScalarSineAroundTheQuarterPoints) {
  // Where the sine is 0, +-1 or has its smallest results: the margin check
  // and the scalar fallback decide here.
  std::vector<float> phases;
  for (const float point : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    float above = point;
    float below = point;
    for (int k = 0; k < 20000; ++k) {
      if (above < 1.0f) phases.push_back(above);
      if (below < 1.0f && below > 0.0f) phases.push_back(below);
      above = std::nextafter(above, 2.0f);
      below = std::nextafter(below, -1.0f);
    }
  }
  EXPECT_EQ(mismatchesOn(phases), 0);
}

// All the phases in [0, 1) whose sine lies within the margin of a point
// halfway between two floats (found by the full sweep): there the vector
// result cannot decide and the scalar fallback must.
TEST(VectorRoute, SineFallsBackToTheScalarSineWhereTheMarginCannotDecide) {
  const uint32_t hardBits[] = {879054261, 899044082, 902658528, 910609465,  920483927,  933568346,  937056508,
                               938134262, 947043694, 971379545, 1013889424, 1023461540, 1031634776, 1054887957};
  std::vector<float> phases;
  for (const uint32_t bits : hardBits) phases.push_back(std::bit_cast<float>(bits));
  EXPECT_EQ(mismatchesOn(phases), 0);
}

TEST(VectorRoute, DISABLED_SineRoundsLikeTheScalarSineOnEveryFloatPhase) { EXPECT_EQ(sweep(0, 1), 0); }

}  // namespace
}  // namespace pendula::kernel
