/*
 * Turns a copied diagnostic ring into one JSON report, built up piece by piece in a string. A
 * status is derived from the stored records, then come the counters, the records in storage order
 * and, if it is still stored, the first error as a second full object. Both places use the same
 * record writer, and each walk over the records is bounded by storedCount. The records do not
 * carry the module's identity or audio configuration, so the caller passes them in and every
 * record object repeats them.
 */
#include "diagnostics/runtime_health_json.h"

#include "diagnostics/bounded_text.h"
#include "json/json_writer.h"

#include <algorithm>

namespace lirex {

namespace {
const char* orUnknown(const char* text) { return text && text[0] ? text : "unknown"; }

// A copied ring may come from anywhere: never trust its count beyond capacity.
uint32_t storedCount(const lirex_runtime_diagnostic_ring& ring) {
  return std::min(ring.count, LIREX_RUNTIME_DIAGNOSTIC_CAPACITY);
}

// Errors outrank warnings, and the caller's flag counts as an error even with no records.
// Severities at or above kSeverityError are errors, so their numbers must stay ordered. Dropped
// records alone are enough for a warning: dropped 3 with nothing stored gives "degraded".
const char* healthStatus(const lirex_runtime_diagnostic_ring& ring, bool failed) {
  bool error = failed;
  bool warning = ring.dropped != 0;
  for (uint32_t i = 0; i < storedCount(ring); ++i) {
    error = error || ring.records[i].severity >= kSeverityError;
    warning = warning || ring.records[i].severity == kSeverityWarning;
  }
  if (error) return "failed";
  return warning ? "degraded" : "healthy";
}

const lirex_runtime_diagnostic* firstErrorRecord(const lirex_runtime_diagnostic_ring& ring) {
  // Sequence 0 stands for no error. A nonzero sequence that matches no stored record also gives
  // null, and the report then has no firstError member. The returned pointer points into ring.
  if (ring.firstError == 0) return nullptr;
  for (uint32_t i = 0; i < storedCount(ring); ++i)
    if (ring.records[i].sequence == ring.firstError) return &ring.records[i];
  return nullptr;
}
}  // namespace

void appendRuntimeDiagnosticJson(std::string& out, const lirex_runtime_diagnostic& record, const char* moduleId,
                                 const char* version, double sampleRate, int32_t maxBlockFrames) {
  out += "{\"format\":\"lirex-plugin-runtime-diagnostic/v1\",\"schemaVersion\":1,\"sequence\":";
  out += std::to_string(record.sequence);
  out += ",\"code\":";
  jsonAppendQuoted(out, runtimeDiagnosticCodeName(record.code));
  out += ",\"severity\":";
  jsonAppendQuoted(out, runtimeDiagnosticSeverityName(record.severity));
  out += ",\"phase\":";
  jsonAppendQuoted(out, runtimeDiagnosticPhaseName(record.phase));
  out += ",\"component\":\"shell\",\"message\":";
  appendQuotedField(out, record.message);
  out += ",\"recoverable\":";
  out += runtimeDiagnosticRecoverable(record.severity) ? "true" : "false";
  out += ",\"identity\":{\"moduleId\":";
  jsonAppendQuoted(out, orUnknown(moduleId));
  out += ",\"version\":";
  jsonAppendQuoted(out, orUnknown(version));
  out += ",\"target\":\"vst3\"},\"configuration\":{\"sampleRate\":";
  jsonAppendNumber(out, sampleRate);
  out += ",\"maxBlockFrames\":";
  out += std::to_string(maxBlockFrames);
  out += "},\"occurrence\":{\"count\":1}";
  if (!fieldEmpty(record.detail)) {
    out += ",\"context\":{\"detail\":";
    appendQuotedField(out, record.detail);
    out += '}';
  }
  out += '}';
}

std::string writeRuntimeHealthJson(const lirex_runtime_diagnostic_ring& ring, const char* moduleId,
                                   const char* version, double sampleRate, int32_t maxBlockFrames, bool failed) {
  std::string out = "{\"format\":\"lirex-runtime-health/v1\",\"schemaVersion\":1,\"instanceId\":\"vst3\",\"lifecycle\":";
  // This follows the flag alone, while the status also looks at the records, so "configured" can
  // appear beside "failed".
  out += failed ? "\"failed\"" : "\"configured\"";
  out += ",\"status\":";
  jsonAppendQuoted(out, healthStatus(ring, failed));
  out += ",\"counters\":{\"diagnostics\":";
  // The bounded count, so it equals the length of the array below.
  out += std::to_string(storedCount(ring));
  out += ",\"diagnostics.dropped\":";
  out += std::to_string(ring.dropped);
  out += "},\"diagnostics\":[";
  for (uint32_t i = 0; i < storedCount(ring); ++i) {
    if (i) out += ',';
    appendRuntimeDiagnosticJson(out, ring.records[i], moduleId, version, sampleRate, maxBlockFrames);
  }
  out += ']';
  if (const lirex_runtime_diagnostic* first = firstErrorRecord(ring)) {
    out += ",\"firstError\":";
    appendRuntimeDiagnosticJson(out, *first, moduleId, version, sampleRate, maxBlockFrames);
  }
  out += '}';
  return out;
}

}  // namespace lirex
