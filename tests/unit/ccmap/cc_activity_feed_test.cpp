/*
 * Checks a feed that holds the latest value of each controller until a consumer drains it, and the
 * JSON message written for one record. The tests hand drain its clock reading, so the 33 ms
 * spacing per controller is checked without sleeping. The last feed test runs a real producer
 * thread against a draining loop and checks order, final values and allocations.
 */
#include "ccmap/cc_activity_feed.h"
#include "ccmap/midi_cc_json.h"

#include "tests/rt/allocation_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lirex {
namespace {

constexpr int64_t kStart = 100000;  // any clock reading well past the initial 0

TEST(CcActivityFeed, LatestValueWinsAndIsDeliveredOnce) {
  CcActivityFeed feed;
  feed.record(74, 1, 10);
  feed.record(74, 1, 20);
  feed.record(74, 2, 30);
  EXPECT_TRUE(feed.pending());
  CcActivityRecord out[4];
  // Three records for controller 74 collapse into one; the last supplies both channel 2 and value
  // 30.
  ASSERT_EQ(feed.drain(kStart, out, 4), 1u);
  EXPECT_EQ(out[0].cc, 74);
  EXPECT_EQ(out[0].channel, 2);
  EXPECT_EQ(out[0].value, 30);
  EXPECT_FALSE(feed.pending());
  // 100 ms is past the rate limit, so 0 here means that nothing new was recorded.
  EXPECT_EQ(feed.drain(kStart + 100, out, 4), 0u);
}

TEST(CcActivityFeed, RateLimitPerController) {
  CcActivityFeed feed;
  CcActivityRecord out[4];
  feed.record(74, 1, 10);
  ASSERT_EQ(feed.drain(kStart, out, 4), 1u);
  feed.record(74, 1, 20);
  feed.record(75, 1, 5);
  // 32 ms later controller 74 must wait; 75 has not been drained before.
  ASSERT_EQ(feed.drain(kStart + 32, out, 4), 1u);
  EXPECT_EQ(out[0].cc, 75);
  EXPECT_TRUE(feed.pending());
  // The value held back at 32 ms was kept, and it goes out once 33 ms have passed since controller
  // 74 was last drained.
  ASSERT_EQ(feed.drain(kStart + 33, out, 4), 1u);
  EXPECT_EQ(out[0].cc, 74);
  EXPECT_EQ(out[0].value, 20);
  EXPECT_FALSE(feed.pending());
}

TEST(CcActivityFeed, CapacityBoundsAndMasks) {
  CcActivityFeed feed;
  CcActivityRecord out[2];
  feed.record(128, 1, 1);
  feed.record(-1, 1, 1);
  EXPECT_FALSE(feed.pending()) << "controller numbers outside 0..127 are ignored";
  EXPECT_EQ(feed.drain(kStart, out, 2), 0u);

  // Oversized fields are masked, not refused: channel 0x1FF keeps its low eight bits, 0xFF, and
  // value 200 keeps its low seven, 72.
  feed.record(90, 0x1FF, 200);
  feed.record(3, 16, 127);
  // A null output or zero capacity must consume nothing; both records are still there for the
  // drains that follow.
  EXPECT_EQ(feed.drain(kStart, nullptr, 2), 0u);
  EXPECT_EQ(feed.drain(kStart, out, 0), 0u);
  ASSERT_EQ(feed.drain(kStart, out, 1), 1u);
  EXPECT_EQ(out[0].cc, 3) << "lowest controller first";
  EXPECT_TRUE(feed.pending());
  // Controller 90 was left behind for lack of room, not delivered, so the rate limit does not hold
  // it back at the same clock reading.
  ASSERT_EQ(feed.drain(kStart, out, 2), 1u);
  EXPECT_EQ(out[0].cc, 90);
  EXPECT_EQ(out[0].channel, 0xFF);
  EXPECT_EQ(out[0].value, 200 & 0x7F);
}

TEST(CcActivityFeed, ClockIsSteadyMilliseconds) {
  const int64_t first = CcActivityFeed::nowMs();
  const int64_t steady = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
  EXPECT_LE(first, steady);
  // One second leaves room for a slow machine between the two clock readings.
  EXPECT_GE(first, steady - 1000);
  EXPECT_GE(CcActivityFeed::nowMs(), first);
}

// One producer recording rising values per controller, one consumer
// draining with a clock that moves 33 ms per drain: every delivered value is
// newer than the last one delivered for its controller, and the final values
// all arrive.
TEST(CcActivityFeed, ConcurrentProducerAndConsumer) {
  CcActivityFeed feed;
  // The values run from 0 to 126 and fit in seven bits. More than 128 rounds would wrap under the
  // mask and break the check for rising values.
  constexpr int kRounds = 127;
  std::atomic<bool> done{false};
  std::atomic<uint64_t> producerAllocations{0};
  std::thread producer([&] {
    // Only the difference counts, so allocations counted before this point do not matter.
    const uint64_t before = pendula::rt::allocationsInAudioScope();
    {
      pendula::rt::AudioThreadScope audio;
      for (int round = 0; round < kRounds; ++round)
        for (int cc = 0; cc < CcActivityFeed::kControllers; ++cc) feed.record(cc, 1, round);
    }
    producerAllocations = pendula::rt::allocationsInAudioScope() - before;
    // Pairs with the acquire load in the drain loop: a consumer that sees done also sees the
    // records made before it.
    done.store(true, std::memory_order_release);
  });
  int last[CcActivityFeed::kControllers];
  // -1 lies below the first round's value 0, so that value counts as newer too.
  for (int& value : last) value = -1;
  int64_t now = kStart;
  bool ordered = true;
  auto drainOnce = [&] {
    CcActivityRecord out[16];
    // Each drain moves the clock by a full interval, so the rate limit holds nothing back and only
    // the 16 output places bound a drain.
    now += CcActivityFeed::kMinIntervalMs;
    const uint32_t n = feed.drain(now, out, 16);
    for (uint32_t i = 0; i < n; ++i) {
      ordered = ordered && out[i].value > last[out[i].cc] && out[i].channel == 1;
      last[out[i].cc] = out[i].value;
    }
  };
  while (!done.load(std::memory_order_acquire)) drainOnce();
  producer.join();
  while (feed.pending()) drainOnce();
  EXPECT_TRUE(ordered);
  for (int value : last) EXPECT_EQ(value, kRounds - 1);
  EXPECT_EQ(producerAllocations.load(), 0u);
}

TEST(MidiCcJson, Message) {
  std::string out;
  writeMidiCcJson(out, CcActivityRecord{74, 1, 100});
  EXPECT_EQ(out, "{\"type\":\"lirex.midiCc\",\"cc\":74,\"channel\":1,\"value\":100}");
}

}  // namespace
}  // namespace lirex
