// DiagnosticLifecycleLog: a bounded history of notable events in the
// plug-in's life (created, state restored, host configuration changed, ...),
// each with a time stamp and up to six named details. The edit controller
// records into it on the host's main thread and sends events to the page as
// "lirex.lifecycle" messages; the log has no locking and belongs to that one
// thread. It is never cleared: once full, the oldest event is overwritten.
// Its storage grows with the events recorded, up to the 256 it keeps: every
// instance has a log, and most record a handful of events in their life.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace lirex {

enum class DiagnosticLifecycleKind : uint8_t {
  Created,
  Configured,
  Activated,
  Deactivated,
  Reset,
  Destroyed,
  EditorOpened,
  EditorClosed,
  EditorError,
  StateSaved,
  StateRestored,
  PresetLoaded,
  PresetSaved,
  LatencyChanged,
  TailChanged,
  TempoChanged,
  TimeSignatureChanged,
  SampleRateChanged,
  BlockSizeChanged,
  BusLayoutChanged,
  ProcessModeChanged,
  BypassChanged,
  CcMapChanged,
  Stimulus,
  RuntimeDiagnostic,
};

// The kind's name, or null for a value outside the enumeration.
const char* diagnosticLifecycleKindName(DiagnosticLifecycleKind kind);

// The kind with exactly this (case-sensitive) name; false for any other
// text or null.
bool diagnosticLifecycleKindFromName(const char* name, DiagnosticLifecycleKind& kind);

struct DiagnosticLifecycleDetail {
  enum Type : uint8_t { Null = 0, Number = 1, Text = 2, Boolean = 3 };
  static constexpr uint32_t kNameCapacity = 24;
  static constexpr uint32_t kTextCapacity = 64;

  char name[kNameCapacity];  // NUL-terminated, at most 23 characters
  uint8_t type;
  double number;
  bool flag;
  char text[kTextCapacity];  // NUL-terminated, at most 63 characters
};

struct DiagnosticLifecycleEvent {
  static constexpr uint32_t kMaxDetails = 6;

  uint32_t seq;
  double timeMs;
  int64_t atFrame;  // -1 = none
  DiagnosticLifecycleKind kind;
  DiagnosticLifecycleDetail details[kMaxDetails];
  uint32_t detailCount;

  // Each appends a detail unless six are present; the name and the text are
  // cut to their fields. They return the event so details can be chained.
  DiagnosticLifecycleEvent& addNumber(const char* name, double value);
  DiagnosticLifecycleEvent& addString(const char* name, const char* value);
  DiagnosticLifecycleEvent& addBool(const char* name, bool value);
  DiagnosticLifecycleEvent& addNull(const char* name);

 private:
  DiagnosticLifecycleDetail* nextDetail(const char* name, uint8_t type);
};

// Monotonic time in nanoseconds, or a negative value when the clock fails.
// The log reads its own clock through this, so tests can drive time.
using MonotonicNanosClock = std::function<int64_t()>;

// The system's monotonic clock.
int64_t systemMonotonicNanos();

class DiagnosticLifecycleLog {
 public:
  static constexpr uint32_t kCapacity = 256;

  // The clock starts at construction.
  explicit DiagnosticLifecycleLog(MonotonicNanosClock clock = systemMonotonicNanos);

  // Appends an event (overwriting the oldest when full) and returns it for
  // adding details; the reference lasts until the next record.
  DiagnosticLifecycleEvent& record(DiagnosticLifecycleKind kind, int64_t atFrame);

  // The event at index from the oldest; an index at or beyond the count
  // gives the oldest, and an empty log an event of zeros.
  const DiagnosticLifecycleEvent& at(uint32_t index) const;
  const DiagnosticLifecycleEvent& newest() const { return at(count() == 0 ? 0 : count() - 1); }

  uint32_t count() const { return static_cast<uint32_t>(events.size()); }
  uint32_t dropped() const { return dropped_; }

  // Milliseconds since construction; 0 when the clock fails or reads
  // earlier than the start.
  double nowMs() const;

 private:
  MonotonicNanosClock clock;
  int64_t startNanos;
  std::vector<DiagnosticLifecycleEvent> events;  // in recording order until full
  uint8_t head = 0;  // index of the oldest event once full; wraps at kCapacity
  uint32_t dropped_ = 0;
  uint32_t lastSeq = 0;
};

}  // namespace lirex
