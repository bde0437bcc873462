/*
 * Keeps lifecycle events in a log and sends them to the page as JSON. Recording always reaches the
 * log, while sending depends on a connected page that subscribed to this feed, checked afresh each
 * time.
 */
#include "controller/lifecycle_feed.h"

#include "diagnostics/diagnostic_feeds.h"
#include "diagnostics/lifecycle_json.h"

#include <string>
#include <utility>

namespace lirex {

LifecycleFeed::LifecycleFeed(MonotonicNanosClock clock, const PageBridge& bridge, const FeedSubscription& subscription)
    : page(bridge), feeds(subscription), events(std::move(clock)) {}

DiagnosticLifecycleEvent& LifecycleFeed::record(DiagnosticLifecycleKind kind, int64_t atFrame) {
  return events.record(kind, atFrame);
}

bool LifecycleFeed::pageListens() const { return page.connected() && feeds.includes(kFeedLifecycle); }

void LifecycleFeed::publishLast() const {
  // The empty check comes before newest(), which needs an event to refer to.
  if (!pageListens() || events.count() == 0) return;
  std::string out;
  writeDiagnosticLifecycleJson(out, &events.newest(), 1, 0);
  page.send(out);
}

void LifecycleFeed::emit(DiagnosticLifecycleKind kind, int64_t atFrame) {
  record(kind, atFrame);
  publishLast();
}

// Catches a new subscriber up on events recorded before it listened.
void LifecycleFeed::replay() const {
  if (!pageListens()) return;
  std::string out;
  if (writeDiagnosticLifecycleReplayJson(out, events)) page.send(out);
}

}  // namespace lirex
