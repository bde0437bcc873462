/*
 * Keeps a ring of events and maps event kinds to names and back. Recording picks a slot, clears
 * it, stamps it with a sequence number and the time since construction, and hands it out so the
 * caller can chain details onto it. Until 256 events exist the vector grows and head stays 0;
 * afterwards head moves on with each record and marks the oldest event. Reading adds head to the
 * index, so callers see recording order in both phases.
 */
#include "diagnostics/lifecycle_log.h"

#include "diagnostics/bounded_text.h"

#include <cstring>
#include <ctime>
#include <iterator>

namespace lirex {

namespace {

// In enumeration order.
const char* const kKindNames[] = {
    "created",          "configured",    "activated",         "deactivated",
    "reset",            "destroyed",     "editorOpened",      "editorClosed",
    "editorError",      "stateSaved",    "stateRestored",     "presetLoaded",
    "presetSaved",      "latencyChanged", "tailChanged",      "tempoChanged",
    "timeSignatureChanged", "sampleRateChanged", "blockSizeChanged", "busLayoutChanged",
    "processModeChanged", "bypassChanged", "ccMapChanged",    "stimulus",
    "runtimeDiagnostic",
};
// Catches a kind added without a name, provided RuntimeDiagnostic stays last. It cannot catch
// names in the wrong order.
static_assert(std::size(kKindNames) == static_cast<size_t>(DiagnosticLifecycleKind::RuntimeDiagnostic) + 1);

constexpr double kNanosPerMs = 1e6;

// What at() gives for an empty log.
const DiagnosticLifecycleEvent kNoEvent{};

}  // namespace

const char* diagnosticLifecycleKindName(DiagnosticLifecycleKind kind) {
  const auto index = static_cast<size_t>(kind);
  return index < std::size(kKindNames) ? kKindNames[index] : nullptr;
}

// A linear search whose index is the enumeration value; kind is left unchanged when nothing
// matches.
bool diagnosticLifecycleKindFromName(const char* name, DiagnosticLifecycleKind& kind) {
  if (!name) return false;
  for (size_t i = 0; i < std::size(kKindNames); ++i) {
    if (std::strcmp(name, kKindNames[i]) == 0) {
      kind = static_cast<DiagnosticLifecycleKind>(i);
      return true;
    }
  }
  return false;
}

DiagnosticLifecycleDetail* DiagnosticLifecycleEvent::nextDetail(const char* name, uint8_t type) {
  if (detailCount >= kMaxDetails) return nullptr;
  DiagnosticLifecycleDetail& detail = details[detailCount++];
  // Clears the whole detail so that value members its type does not use read as zero.
  std::memset(&detail, 0, sizeof detail);
  setFieldText(detail.name, name);
  detail.type = type;
  return &detail;
}

// With six details present the value is silently discarded, yet the event is still returned, so a
// chain needs no checks.
DiagnosticLifecycleEvent& DiagnosticLifecycleEvent::addNumber(const char* name, double value) {
  if (auto* detail = nextDetail(name, DiagnosticLifecycleDetail::Number)) detail->number = value;
  return *this;
}

DiagnosticLifecycleEvent& DiagnosticLifecycleEvent::addString(const char* name, const char* value) {
  if (auto* detail = nextDetail(name, DiagnosticLifecycleDetail::Text)) setFieldText(detail->text, value);
  return *this;
}

DiagnosticLifecycleEvent& DiagnosticLifecycleEvent::addBool(const char* name, bool value) {
  if (auto* detail = nextDetail(name, DiagnosticLifecycleDetail::Boolean)) detail->flag = value;
  return *this;
}

DiagnosticLifecycleEvent& DiagnosticLifecycleEvent::addNull(const char* name) {
  nextDetail(name, DiagnosticLifecycleDetail::Null);
  return *this;
}

int64_t systemMonotonicNanos() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return -1;
  // The seconds are widened before multiplying, so the product is computed in 64 bits: 2 s and 500
  // ns give 2000000500.
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

DiagnosticLifecycleLog::DiagnosticLifecycleLog(MonotonicNanosClock clockSource) : clock(std::move(clockSource)) {
  // An empty function or a failing clock leaves a negative start, after which nowMs stays at 0.
  startNanos = clock ? clock() : -1;
}

double DiagnosticLifecycleLog::nowMs() const {
  if (startNanos < 0 || !clock) return 0.0;
  const int64_t now = clock();
  if (now < startNanos) return 0.0;
  return static_cast<double>(now - startNanos) / kNanosPerMs;
}

DiagnosticLifecycleEvent& DiagnosticLifecycleLog::record(DiagnosticLifecycleKind kind, int64_t atFrame) {
  static_assert(kCapacity == 256, "head wraps as an 8-bit index");
  if (events.size() < kCapacity) {
    events.emplace_back();
  } else {
    ++head;  // the oldest event's slot takes the new one
    ++dropped_;
  }
  // With 3 events after growing, head is 0 and the slot is 2. On the first overwrite head becomes
  // 1, and (1 + 256 - 1) % 256 gives slot 0, the former oldest.
  DiagnosticLifecycleEvent& event = events[(head + events.size() - 1) % kCapacity];
  // Resets detailCount as well, so a reused slot does not keep its old details. It must run before
  // the fields below are set.
  std::memset(&event, 0, sizeof event);
  event.seq = ++lastSeq;
  event.timeMs = nowMs();
  event.atFrame = atFrame;
  event.kind = kind;
  return event;
}

const DiagnosticLifecycleEvent& DiagnosticLifecycleLog::at(uint32_t index) const {
  if (events.empty()) return kNoEvent;
  if (index >= events.size()) index = 0;
  // In a full log with head 3, index 0 reads slot 3 and index 255 reads slot 2, the newest.
  return events[(head + index) % events.size()];
}

}  // namespace lirex
