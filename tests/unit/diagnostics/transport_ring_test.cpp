// The transport hand-over ring: the consumer gets the newest fact, a full
// ring drops its oldest facts and counts them.
#include "diagnostics/transport_ring.h"

#include <gtest/gtest.h>

namespace lirex {
namespace {

TransportFact factAt(uint64_t frame) {
  TransportFact fact;
  fact.atFrame = frame;
  fact.tempo = 60.0 + static_cast<double>(frame);
  return fact;
}

TEST(DiagnosticTransportRing, EmptyRingHasNothingNew) {
  DiagnosticTransportRing ring;
  TransportFact fact = factAt(7);
  EXPECT_FALSE(ring.drainLatest(fact));
  EXPECT_EQ(fact.atFrame, 7u);  // untouched
  EXPECT_EQ(ring.overwritten(), 0u);
}

TEST(DiagnosticTransportRing, DrainSkipsToTheNewestFact) {
  DiagnosticTransportRing ring;
  for (uint64_t frame = 1; frame <= 3; ++frame) ring.push(factAt(frame));
  TransportFact fact;
  ASSERT_TRUE(ring.drainLatest(fact));
  EXPECT_EQ(fact.atFrame, 3u);
  EXPECT_EQ(fact.tempo, 63.0);
  EXPECT_FALSE(ring.drainLatest(fact));

  ring.push(factAt(4));
  ASSERT_TRUE(ring.drainLatest(fact));
  EXPECT_EQ(fact.atFrame, 4u);
}

TEST(DiagnosticTransportRing, FullRingOverwritesItsOldestFacts) {
  DiagnosticTransportRing ring;
  for (uint64_t frame = 1; frame <= 40; ++frame) ring.push(factAt(frame));
  EXPECT_EQ(ring.overwritten(), 8u);
  TransportFact fact;
  ASSERT_TRUE(ring.drainLatest(fact));
  EXPECT_EQ(fact.atFrame, 40u);
  EXPECT_FALSE(ring.drainLatest(fact));

  // Drained, the ring takes 32 more before it overwrites again.
  for (uint64_t frame = 41; frame <= 72; ++frame) ring.push(factAt(frame));
  EXPECT_EQ(ring.overwritten(), 8u);
  ring.push(factAt(73));
  EXPECT_EQ(ring.overwritten(), 9u);
}

}  // namespace
}  // namespace lirex
