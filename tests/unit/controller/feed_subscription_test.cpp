// The feed subscription's rates: what the page asks for, limited to what the
// cadence can do.
#include "controller/feed_subscription.h"

#include "diagnostics/diagnostic_feeds.h"

#include <gtest/gtest.h>

#include <limits>

namespace lirex {
namespace {

TEST(FeedSubscription, RateAndCadenceInterval) {
  const struct {
    double hz;
    double rateHz;
    double intervalSeconds;
  } cases[] = {
      {0, 30, 1.0 / 30},
      {12, 12, 1.0 / 12},
      {100, 30, 1.0 / 30},
      {0.5, 0.5, 1},  // the cadence runs at least once a second
      {-5, 30, 1.0 / 30},
      {std::numeric_limits<double>::quiet_NaN(), 30, 1.0 / 30},
  };
  for (const auto& c : cases) {
    FeedSubscription feeds;
    feeds.subscribe(kFeedTransport, c.hz);
    EXPECT_EQ(feeds.rateHz(), c.rateHz) << c.hz;
    EXPECT_EQ(feeds.cadenceIntervalSeconds(), c.intervalSeconds) << c.hz;
  }
}

TEST(FeedSubscription, ClearForgetsFeedsAndRate) {
  FeedSubscription feeds;
  feeds.subscribe(kFeedTransport | kFeedLifecycle, 10);
  EXPECT_TRUE(feeds.includes(kFeedLifecycle));
  EXPECT_FALSE(feeds.includes(kFeedHost));
  feeds.clear();
  EXPECT_FALSE(feeds.includes(kFeedTransport));
  EXPECT_EQ(feeds.rateHz(), kCadenceHz);
}

}  // namespace
}  // namespace lirex
