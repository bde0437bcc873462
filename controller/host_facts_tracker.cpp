/*
 * Merges the facts the processor reports with the host identity found earlier, and passes on what
 * changed. Each adopted report replaces the stored facts, is compared with the ones before it, and
 * may yield a lifecycle event and a numbered message to the page. Runtime reports take a simpler
 * path: stored, logged by size, then forwarded. Logging does not depend on a connected page, so
 * changes made with no page open are still recorded.
 */
#include "controller/host_facts_tracker.h"

#include "controller/bridge_texts.h"
#include "controller/host_identity.h"
#include "diagnostics/bounded_text.h"
#include "diagnostics/host_facts_json.h"

#include <algorithm>
#include <cstring>

namespace lirex {

HostFactsTracker::HostFactsTracker(const PageBridge& bridge, LifecycleFeed& lifecycleFeed)
    : page(bridge), lifecycle(lifecycleFeed), hostFacts(emptyHostFacts()) {}

void HostFactsTracker::captureIdentity(Steinberg::FUnknown* hostContext) {
  captureHostIdentity(hostContext, hostFacts);
}

// Starts from the reported facts and writes the four identity fields back over them, so a field
// added to HostFacts comes from the processor unless it is also copied here.
void HostFactsTracker::adopt(const HostFacts& reported) {
  HostFacts merged = reported;
  std::memcpy(merged.hostName, hostFacts.hostName, sizeof merged.hostName);
  std::memcpy(merged.hostVersion, hostFacts.hostVersion, sizeof merged.hostVersion);
  std::memcpy(merged.hostPath, hostFacts.hostPath, sizeof merged.hostPath);
  merged.validatorHost = hostFacts.validatorHost;

  // Copied before the overwrite because both the event and the page message need the old values as
  // well as the new.
  const HostFacts previous = hostFacts;
  hostFacts = merged;
  if (const char* kindName = diagnosticHostChangeKind(previous, hostFacts)) recordChange(kindName, previous);

  if (!page.helloSent() || !page.connected()) return;
  std::string out;
  // The number advances only when the writer produced a message, so the page sees 1, 2, 3 without
  // gaps.
  if (writeDiagnosticHostChangedJson(out, previous, hostFacts, changeSeq + 1, lifecycle.nowMs())) {
    ++changeSeq;
    page.send(out);
  }
}

// A name that maps to no lifecycle kind records nothing. Kinds without a case below are still
// published, just without details.
void HostFactsTracker::recordChange(const char* kindName, const HostFacts& previous) {
  DiagnosticLifecycleKind kind{};
  if (!diagnosticLifecycleKindFromName(kindName, kind)) return;
  // The details are added to the logged event in place, and publishLast sends whichever event is
  // newest, so nothing else may be recorded in between.
  DiagnosticLifecycleEvent& event = lifecycle.record(kind, -1);
  const HostFacts& current = hostFacts;
  switch (kind) {
    case DiagnosticLifecycleKind::LatencyChanged:
      event.addNumber("latencySamples", current.latencySamples)
          .addNumber("previous", previous.latencySamples)
          .addBool("reported", true);
      break;
    case DiagnosticLifecycleKind::SampleRateChanged:
      event.addNumber("sampleRate", current.sampleRate).addNumber("previous", previous.sampleRate);
      break;
    case DiagnosticLifecycleKind::BlockSizeChanged:
      event.addNumber("maxBlockFrames", current.maxBlockFrames).addNumber("previous", previous.maxBlockFrames);
      break;
    case DiagnosticLifecycleKind::BusLayoutChanged: {
      // The reported count is capped at kMaxBuses, and the first bus is read only when there is at
      // least one; with none the layout is an empty text.
      const uint32_t buses = std::min(current.busCount, HostFacts::kMaxBuses);
      event.addNumber("buses", buses)
          .addString("layout", buses ? fieldText(current.buses[0].layout).c_str() : "");
      break;
    }
    case DiagnosticLifecycleKind::ProcessModeChanged:
      event.addNumber("processMode", current.processMode);
      break;
    case DiagnosticLifecycleKind::BypassChanged:
      event.addBool("bypassed", current.bypassed != 0);
      break;
    default:
      break;
  }
  lifecycle.publishLast();
}

// The bytes are copied with their explicit size, so they need no terminator and the caller's
// buffer may go afterwards.
void HostFactsTracker::adoptRuntimeReport(const void* bytes, uint32_t size) {
  report.assign(static_cast<const char*>(bytes), size);
  lifecycle.record(DiagnosticLifecycleKind::RuntimeDiagnostic, -1).addNumber("reportBytes", size);
  lifecycle.publishLast();
  if (!page.connected()) return;
  std::string out;
  writeRuntimeDiagnosticsJson(out, report);
  page.send(out);
}

}  // namespace lirex
