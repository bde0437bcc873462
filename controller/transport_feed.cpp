/*
 * Takes each transport report through adopt: tempo and time signature are compared with remembered
 * values and recorded as lifecycle events, the report replaces the last one, and then it is sent
 * or held back. restart clears hasLast but not the stored report, and raises a flag that
 * takeResetRequest hands out once.
 */
#include "controller/transport_feed.h"

#include "diagnostics/diagnostic_feeds.h"
#include "diagnostics/transport_json.h"

#include <string>

namespace lirex {

namespace {
constexpr double kMillisecondsPerSecond = 1000;
}

TransportFeed::TransportFeed(const PageBridge& bridge, LifecycleFeed& lifecycleFeed,
                             const FeedSubscription& subscription)
    : page(bridge), lifecycle(lifecycleFeed), feeds(subscription) {}

void TransportFeed::noteTempoAndTimeSignature(const TransportFact& fact) {
  const auto frame = static_cast<int64_t>(fact.atFrame);
  if (fact.hasTempo) {
    // With no earlier tempo to compare, the value only becomes the baseline. 120 then 130 records
    // a change with previous 120; 120, a report without tempo, then 130 records none.
    if (!hasLast || !last.hasTempo || fact.tempo == lastTempo) {
      lastTempo = fact.tempo;
    } else {
      lifecycle.record(DiagnosticLifecycleKind::TempoChanged, frame)
          .addNumber("tempo", fact.tempo)
          .addNumber("previous", lastTempo);
      lifecycle.publishLast();
      lastTempo = fact.tempo;
    }
  }
  if (fact.hasTimeSignature) {
    const bool same = fact.numerator == lastNumerator && fact.denominator == lastDenominator;
    if (hasLast && last.hasTimeSignature && !same) {
      lifecycle.record(DiagnosticLifecycleKind::TimeSignatureChanged, frame)
          .addNumber("numerator", fact.numerator)
          .addNumber("denominator", fact.denominator)
          .addNumber("previousNumerator", lastNumerator)
          .addNumber("previousDenominator", lastDenominator);
      lifecycle.publishLast();
    }
    lastNumerator = fact.numerator;
    lastDenominator = fact.denominator;
  }
}

void TransportFeed::adopt(const TransportFact& fact) {
  // Must run before last and hasLast are overwritten: it and the comparison below both need the
  // previous report.
  noteTempoAndTimeSignature(fact);
  const bool changed = !hasLast || differsFrom(fact, last);
  last = fact;
  hasLast = true;

  if (!page.connected() || !feeds.includes(kFeedTransport)) return;
  const double now = lifecycle.nowMs();
  if (!changed) {
    // At a rate of 20 Hz the gap is 1000 / 20 = 50 ms; a negative lastSentMs means nothing was
    // sent yet.
    const bool due = lastSentMs < 0 || now - lastSentMs >= kMillisecondsPerSecond / feeds.rateHz();
    if (!fact.playing || !due) return;
  }
  send(fact, now);
}

void TransportFeed::restart() {
  if (hasLast && page.connected() && feeds.includes(kFeedTransport)) send(last, lifecycle.nowMs());
  // The next report then counts as changed, so it goes out even while stopped.
  hasLast = false;
  resetPending = true;
}

bool TransportFeed::takeResetRequest() {
  const bool requested = resetPending;
  resetPending = false;
  return requested;
}

void TransportFeed::send(const TransportFact& fact, double nowMs) {
  lastSentMs = nowMs;
  std::string out;
  writeDiagnosticTransportJson(out, fact);
  page.send(out);
}

}  // namespace lirex
