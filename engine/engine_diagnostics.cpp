// The engine's diagnostic ring and the drain of its real-time queue into it.
// Main thread only.
#include "engine/kernel_engine.h"

#include <cstdio>

namespace lirex {

namespace {
const char* realtimeMessage(uint32_t code) {
  switch (code) {
    case kDiagnosticProcessFailed:
      return "audio process callback failed; output was cleared";
    case kDiagnosticRateAdapterFailed:
      return "sample-rate adapter failed; output was cleared";
    default:
      return "runtime diagnostic observed on the audio callback";
  }
}
}  // namespace

void KernelEngine::recordDiagnostic(uint32_t code, uint8_t severity, uint8_t phase, const char* message,
                                    const char* detail) {
  appendRuntimeDiagnostic(diagnostics_, code, severity, phase, message, detail);
}

// Records the waiting entries first and the overflow warning after them, so the ring lists what
// got through before it tells how much was lost.
void KernelEngine::drainRuntimeDiagnostics() {
  realtime_.drain_main([this](const RealtimeDiagnosticEntry& entry) {
    // A queue entry carries only code, severity and phase, so its text is looked up here rather
    // than on the audio thread.
    recordDiagnostic(entry.code, entry.severity, entry.phase, realtimeMessage(entry.code), "audio callback");
  });
  if (const uint32_t dropped = realtime_.takeDropped_main()) {
    // The longest text, with dropped at 4294967295, takes 41 characters plus the terminator, so 64
    // bytes never truncate it.
    char detail[64];
    std::snprintf(detail, sizeof detail, "dropped=%u; source=audio callback", dropped);
    recordDiagnostic(kDiagnosticQueueOverflow, kSeverityWarning, kPhaseProcess, "audio diagnostic queue overflowed",
                     detail);
  }
}

}  // namespace lirex
