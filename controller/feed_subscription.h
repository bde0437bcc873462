// FeedSubscription: which diagnostic feeds the page subscribed to
// ("lirex.diag.subscribe") and at what rate. The lifecycle and transport
// feeds read it to decide what reaches the page, and the cadence runs at its
// rate. Main thread only.
#pragma once

#include <cstdint>

namespace lirex {

// The cadence's rate, which is also the fastest feed rate a page may ask for.
constexpr double kCadenceHz = 30;

class FeedSubscription {
 public:
  // Replaces the subscription; a rate above the cadence's counts as the
  // cadence's, and one that is not above 0 as none asked for.
  void subscribe(uint32_t feeds, double hz);
  void clear();
  bool includes(uint32_t feed) const { return (feeds & feed) != 0; }
  // The rate asked for, else the cadence's.
  double rateHz() const;
  // 1 / rateHz(), limited to 1..30 Hz.
  double cadenceIntervalSeconds() const;

 private:
  uint32_t feeds = 0;
  double hz = 0;
};

}  // namespace lirex
