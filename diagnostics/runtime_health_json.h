// The runtime health report ("lirex-runtime-health/v1") and the diagnostic
// object inside it ("lirex-plugin-runtime-diagnostic/v1"): one line of JSON
// each, without whitespace, built on the main thread from a copy of an
// engine's diagnostic ring. The processor sends the report to the controller
// as "lirex.runtimeDiagnostics"; the page shows it.
#pragma once

#include "records/runtime_diagnostic.h"

#include <cstdint>
#include <string>

namespace lirex {

// The whole report. moduleId and version may be null or empty ("unknown");
// failed marks a report that follows a failed setup.
std::string writeRuntimeHealthJson(const lirex_runtime_diagnostic_ring& ring, const char* moduleId,
                                   const char* version, double sampleRate, int32_t maxBlockFrames, bool failed);

// Appends one diagnostic object for the record.
void appendRuntimeDiagnosticJson(std::string& out, const lirex_runtime_diagnostic& record, const char* moduleId,
                                 const char* version, double sampleRate, int32_t maxBlockFrames);

}  // namespace lirex
