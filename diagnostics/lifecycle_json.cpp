/*
 * Writes lifecycle events as JSON objects and wraps lists of them in one message. A plain array
 * and a whole log go through the same loop, each supplying a function that maps an index to an
 * event, so the loop need not know that the log is a ring. Both entry points test for emptiness
 * before writing, which leaves the output untouched when they return false.
 */
#include "diagnostics/lifecycle_json.h"

#include "diagnostics/bounded_text.h"
#include "json/json_writer.h"

#include <algorithm>

namespace lirex {

namespace {

// The type selects which one of the detail's value members is read; Null and any unknown type
// become a JSON null, so the member always has a value.
void appendDetailValue(std::string& out, const DiagnosticLifecycleDetail& detail) {
  switch (detail.type) {
    case DiagnosticLifecycleDetail::Number:
      jsonAppendNumber(out, detail.number);
      break;
    case DiagnosticLifecycleDetail::Text:
      appendQuotedField(out, detail.text);
      break;
    case DiagnosticLifecycleDetail::Boolean:
      out += detail.flag ? "true" : "false";
      break;
    default:
      out += "null";
  }
}

void appendEvents(std::string& out, uint32_t count, uint32_t dropped,
                  const std::function<const DiagnosticLifecycleEvent&(uint32_t)>& eventAt) {
  out += "{\"type\":\"lirex.lifecycle\",\"events\":[";
  for (uint32_t i = 0; i < count; ++i) {
    if (i) out += ',';
    writeDiagnosticLifecycleEventJson(out, eventAt(i));
  }
  out += ']';
  // The member appears only when events were lost; its absence means zero.
  if (dropped != 0) {
    out += ",\"dropped\":";
    jsonAppendNumber(out, dropped);
  }
  out += '}';
}

}  // namespace

void writeDiagnosticLifecycleEventJson(std::string& out, const DiagnosticLifecycleEvent& event) {
  out += "{\"seq\":";
  jsonAppendNumber(out, event.seq);
  out += ",\"timeMs\":";
  jsonAppendNumber(out, event.timeMs);
  // A negative frame means the event has no position, so the member is omitted.
  if (event.atFrame >= 0) {
    out += ",\"atFrame\":";
    jsonAppendNumber(out, static_cast<double>(event.atFrame));
  }
  out += ",\"kind\":";
  const char* kind = diagnosticLifecycleKindName(event.kind);
  // A kind outside the enumeration has no name and is written as "runtimeDiagnostic", which keeps
  // the member a valid string.
  jsonAppendQuoted(out, kind ? kind : diagnosticLifecycleKindName(DiagnosticLifecycleKind::RuntimeDiagnostic));
  // Bounds the loop to the details array, even if the event's count is larger than six.
  const uint32_t detailCount = std::min(event.detailCount, DiagnosticLifecycleEvent::kMaxDetails);
  if (detailCount) {
    out += ",\"detail\":{";
    for (uint32_t i = 0; i < detailCount; ++i) {
      if (i) out += ',';
      appendQuotedField(out, event.details[i].name);
      out += ':';
      appendDetailValue(out, event.details[i]);
    }
    out += '}';
  }
  out += '}';
}

bool writeDiagnosticLifecycleJson(std::string& out, const DiagnosticLifecycleEvent* events, uint32_t count,
                                  uint32_t dropped) {
  if (!events || count == 0) return false;
  // Extra events are cut from the end of the array and are not added to the dropped count.
  appendEvents(out, std::min(count, DiagnosticLifecycleLog::kCapacity), dropped,
               [events](uint32_t i) -> const DiagnosticLifecycleEvent& { return events[i]; });
  return true;
}

bool writeDiagnosticLifecycleReplayJson(std::string& out, const DiagnosticLifecycleLog& log) {
  if (log.count() == 0) return false;
  appendEvents(out, log.count(), log.dropped(),
               [&log](uint32_t i) -> const DiagnosticLifecycleEvent& { return log.at(i); });
  return true;
}

}  // namespace lirex
