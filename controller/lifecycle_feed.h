// LifecycleFeed: the controller's lifecycle log and its feed to the page.
//
// Every part of the controller records its notable events here; an event
// goes to the page as "lirex.lifecycle" when its recorder publishes it and
// the page subscribed to the lifecycle feed, and the whole log is replayed
// when the page subscribes. Main thread only.
#pragma once

#include "controller/feed_subscription.h"
#include "controller/page_bridge.h"
#include "diagnostics/lifecycle_log.h"

#include <cstdint>

namespace lirex {

class LifecycleFeed {
 public:
  // page and feeds are borrowed and outlive the feed.
  LifecycleFeed(MonotonicNanosClock clock, const PageBridge& page, const FeedSubscription& feeds);

  // Appends an event for the caller to add details to; the caller then
  // publishes it.
  DiagnosticLifecycleEvent& record(DiagnosticLifecycleKind kind, int64_t atFrame);
  // Sends the newest event to a subscribed page.
  void publishLast() const;
  // An event without details, recorded and published.
  void emit(DiagnosticLifecycleKind kind, int64_t atFrame);
  // Sends the whole log to a subscribed page.
  void replay() const;

  // Milliseconds on the log's clock, the time base of every feed.
  double nowMs() const { return events.nowMs(); }
  const DiagnosticLifecycleLog& log() const { return events; }

 private:
  bool pageListens() const;

  const PageBridge& page;
  const FeedSubscription& feeds;
  DiagnosticLifecycleLog events;
};

}  // namespace lirex
