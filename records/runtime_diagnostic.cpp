/*
 * Fills the fixed ring of diagnostic records and names the numbers stored in them. An append takes
 * its sequence number first, then either counts a drop or fills the next free slot, cutting both
 * texts to fit. The name lookups do not touch the ring; they read constant tables whose order has
 * to match the numbering in the header. Nothing here locks, so appends to one ring must not
 * overlap.
 */
#include "records/runtime_diagnostic.h"

#include <cstddef>
#include <cstring>

namespace lirex {

namespace {
// The index is the code minus one: code 1 is entry 0 and code 28 is entry 27. An entry inserted in
// the middle would rename the codes after it.
const char* const kCodeNames[] = {
    "runtime.kernel-create-failed",
    "runtime.rate-adapter-init-failed",
    "runtime.unsupported-processing-configuration",
    "runtime.process-failed",
    "runtime.suspicious-silence",
    "preset.bank-mismatch",
    "preset.processor-apply-failed",
    "state.decode-failed",
    "state.restore-failed",
    "editor.bundle-identity-mismatch",
    "editor.bridge-timeout",
    "install.artifact-stale",
    "install.duplicate-scan-candidate",
    "runtime.invalid-configuration",
    "runtime.engine-unavailable",
    "build.dependency-missing",
    "build.artifact-missing",
    "host.validator-missing",
    "runtime.realtime-violation",
    "runtime.nonfinite-audio",
    "runtime.callback-missing",
    "runtime.event-rejected",
    "runtime.host-connection-failed",
    "runtime.closed",
    "runtime.diagnostics-overflow",
    "runtime.unknown",
    "bank.missing",
    "bank.hash-mismatch",
};
constexpr uint32_t kCodeCount = sizeof kCodeNames / sizeof kCodeNames[0];

const char* const kSeverityNames[] = {"info", "warning", "error", "fatal"};
const char* const kPhaseNames[] = {"build",     "package", "install", "scan",   "load",   "configure",
                                   "activate",  "process", "preset",  "state",  "editor", "shutdown"};

// Copies at most N - 1 bytes. A text that is too long is cut before the UTF-8
// sequence the limit falls into, so the report never carries half a character
// (the page evaluates it as script text).
template <size_t N>
void copyCut(char (&field)[N], const char* text) {
  // This fill supplies the terminator: the memcpy below copies text bytes only, at most N - 1 of
  // them.
  std::memset(field, 0, N);
  if (!text) return;
  size_t length = strnlen(text, N);
  if (length == N) {
    // With N = 192 and a three-byte character at bytes 190 to 192, length starts at 191, steps
    // back to the lead byte at 190, and bytes 0 to 189 are copied.
    length = N - 1;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0u) == 0x80u) --length;
  }
  std::memcpy(field, text, length);
}
}  // namespace

void appendRuntimeDiagnostic(lirex_runtime_diagnostic_ring& ring, uint32_t code, uint8_t severity, uint8_t phase,
                             const char* message, const char* detail) {
  const uint32_t sequence = ring.nextSequence++;
  if (ring.count >= LIREX_RUNTIME_DIAGNOSTIC_CAPACITY) {
    ++ring.dropped;
    return;
  }
  lirex_runtime_diagnostic& record = ring.records[ring.count++];
  record.sequence = sequence;
  record.code = code;
  record.severity = severity;
  record.phase = phase;
  record.reserved[0] = record.reserved[1] = 0;
  copyCut(record.message, message);
  copyCut(record.detail, detail);
  // A warning with sequence 1, an error with 2 and a fatal with 3 leave firstError at 2.
  if (severity > kSeverityWarning && ring.firstError == 0) ring.firstError = sequence;
}

const char* runtimeDiagnosticCodeName(uint32_t code) {
  return code >= 1 && code <= kCodeCount ? kCodeNames[code - 1] : "runtime.unknown";
}

const char* runtimeDiagnosticSeverityName(uint32_t severity) {
  return severity < 4 ? kSeverityNames[severity] : "error";
}

const char* runtimeDiagnosticPhaseName(uint32_t phase) {
  return phase < sizeof kPhaseNames / sizeof kPhaseNames[0] ? kPhaseNames[phase] : "process";
}

}  // namespace lirex
