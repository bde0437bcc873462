// TransportFeed: the processor's transport reports, turned into lifecycle
// events (tempo and time signature changes) and into the page's transport
// feed. A changed transport goes to a subscribed page at once; an unchanged
// one is refreshed at the feed rate while playing. Main thread only.
#pragma once

#include "controller/feed_subscription.h"
#include "controller/lifecycle_feed.h"
#include "controller/page_bridge.h"
#include "diagnostics/transport_fact.h"

#include <cstdint>

namespace lirex {

class TransportFeed {
 public:
  // All three are borrowed and outlive the feed.
  TransportFeed(const PageBridge& page, LifecycleFeed& lifecycle, const FeedSubscription& feeds);

  // One report from the processor.
  void adopt(const TransportFact& fact);
  // The page subscribed afresh: it gets the last transport at once (when it
  // asked for the feed), the next report counts as the first, and the next
  // poll asks the processor to report afresh.
  void restart();
  // True once after restart: the poll's "reset".
  bool takeResetRequest();

 private:
  void noteTempoAndTimeSignature(const TransportFact& fact);
  void send(const TransportFact& fact, double nowMs);

  const PageBridge& page;
  LifecycleFeed& lifecycle;
  const FeedSubscription& feeds;

  TransportFact last;
  bool hasLast = false;
  double lastTempo = 0;
  int32_t lastNumerator = 0;
  int32_t lastDenominator = 0;
  double lastSentMs = -1;
  bool resetPending = false;
};

}  // namespace lirex
