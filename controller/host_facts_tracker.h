// HostFactsTracker: what the controller knows of the setting it runs in.
//
// The host's identity is found at initialize; the processor reports the rest
// of the host facts (rate, block size, buses, latency...) after each
// configuration, and its runtime health report. A change of the facts is
// recorded as a lifecycle event and, once the page has had its hello, sent
// to it as "lirex.hostChanged"; a new report is recorded and forwarded. Both
// go into the page's hello. Main thread only.
#pragma once

#include "controller/lifecycle_feed.h"
#include "controller/page_bridge.h"
#include "diagnostics/host_facts.h"

#include "pluginterfaces/base/funknown.h"

#include <cstdint>
#include <string>

namespace lirex {

class HostFactsTracker {
 public:
  // page and lifecycle are borrowed and outlive the tracker.
  HostFactsTracker(const PageBridge& page, LifecycleFeed& lifecycle);

  // The host's name and validator class, from the context initialize got.
  void captureIdentity(Steinberg::FUnknown* hostContext);
  // The processor's facts; the identity found at initialize is kept, since
  // the processor does not know who hosts us.
  void adopt(const HostFacts& reported);
  // The processor's runtime health report, as received.
  void adoptRuntimeReport(const void* bytes, uint32_t size);

  const HostFacts& facts() const { return hostFacts; }
  // Empty while none arrived.
  const std::string& runtimeReport() const { return report; }

 private:
  void recordChange(const char* kindName, const HostFacts& previous);

  const PageBridge& page;
  LifecycleFeed& lifecycle;
  HostFacts hostFacts;
  int32_t changeSeq = 0;
  std::string report;
};

}  // namespace lirex
