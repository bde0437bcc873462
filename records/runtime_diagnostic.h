// Runtime diagnostics: the record of one thing that went wrong while the
// processor configured itself, rendered audio or handled sound banks, and the
// fixed ring of 32 records each engine keeps for the life of its plug-in
// instance.
//
// Records are made on the main thread only (the engine's recordDiagnostic and
// its drain of the real-time queue); the ring only fills, and what does not fit
// is counted. The health report (runtime_health_json.h) is built from a copy.
#pragma once

#include <cstdint>

namespace lirex {

// Codes the engine makes; every code 1..28 has a name (runtimeDiagnosticCodeName).
enum RuntimeDiagnosticCode : uint32_t {
  kDiagnosticKernelCreateFailed = 1,
  kDiagnosticRateAdapterFailed = 2,
  kDiagnosticProcessFailed = 4,
  kDiagnosticInvalidConfiguration = 14,
  kDiagnosticEngineUnavailable = 15,
  kDiagnosticEventRejected = 22,
  kDiagnosticQueueOverflow = 25,
  kDiagnosticBankMissing = 27,
  kDiagnosticBankHashMismatch = 28,
};

enum RuntimeDiagnosticSeverity : uint8_t {
  kSeverityInfo = 0,
  kSeverityWarning = 1,
  kSeverityError = 2,
  kSeverityFatal = 3,
};

enum RuntimeDiagnosticPhase : uint8_t {
  kPhaseBuild = 0,
  kPhasePackage = 1,
  kPhaseInstall = 2,
  kPhaseScan = 3,
  kPhaseLoad = 4,
  kPhaseConfigure = 5,
  kPhaseActivate = 6,
  kPhaseProcess = 7,
  kPhasePreset = 8,
  kPhaseState = 9,
  kPhaseEditor = 10,
  kPhaseShutdown = 11,
};

struct lirex_runtime_diagnostic {
  uint32_t sequence;  // from the ring's counter; starts at 1
  uint32_t code;
  uint8_t severity;
  uint8_t phase;
  uint8_t reserved[2];
  char message[192];  // NUL-terminated, at most 191 bytes
  char detail[128];   // NUL-terminated, at most 127 bytes; empty when none
};
static_assert(sizeof(lirex_runtime_diagnostic) == 332);

constexpr uint32_t LIREX_RUNTIME_DIAGNOSTIC_CAPACITY = 32;

struct lirex_runtime_diagnostic_ring {
  uint32_t nextSequence = 1;  // consumed even when a record is dropped
  uint32_t dropped = 0;       // records not stored because the ring was full
  uint32_t firstError = 0;    // sequence of the first stored error or fatal record; 0 = none
  uint32_t count = 0;         // records stored, at most 32
  lirex_runtime_diagnostic records[LIREX_RUNTIME_DIAGNOSTIC_CAPACITY] = {};
};

// Appends a record (message cut to 191 bytes, detail to 127, never inside a
// UTF-8 sequence; null texts are empty). A full ring only counts it as
// dropped; either way the record's sequence number is used up.
void appendRuntimeDiagnostic(lirex_runtime_diagnostic_ring& ring, uint32_t code, uint8_t severity, uint8_t phase,
                             const char* message, const char* detail);

// "runtime.kernel-create-failed" ... "bank.hash-mismatch"; "runtime.unknown"
// outside 1..28.
const char* runtimeDiagnosticCodeName(uint32_t code);
// "info", "warning", "error", "fatal"; "error" for any other value.
const char* runtimeDiagnosticSeverityName(uint32_t severity);
// "build" ... "shutdown"; "process" for any other value.
const char* runtimeDiagnosticPhaseName(uint32_t phase);

// A record is recoverable when its severity is below error.
inline bool runtimeDiagnosticRecoverable(uint8_t severity) { return severity < kSeverityError; }

}  // namespace lirex
