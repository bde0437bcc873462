/*
 * Holds the page's feed mask and requested rate, and turns the rate into a timer interval.
 */
#include "controller/feed_subscription.h"

#include <algorithm>

namespace lirex {

namespace {
constexpr double kSlowestCadenceHz = 1;
}

void FeedSubscription::subscribe(uint32_t newFeeds, double newHz) {
  feeds = newFeeds;
  hz = std::min(newHz, kCadenceHz);
}

void FeedSubscription::clear() {
  feeds = 0;
  hz = 0;
}

double FeedSubscription::rateHz() const { return hz > 0 ? hz : kCadenceHz; }

double FeedSubscription::cadenceIntervalSeconds() const {
  // A request for 60 Hz is stored as 30 and gives 1/30 s; 0.5 Hz gives 1 s, though rateHz() still
  // answers 0.5.
  return 1.0 / std::clamp(rateHz(), kSlowestCadenceHz, kCadenceHz);
}

}  // namespace lirex
