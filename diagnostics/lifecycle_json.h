// The lifecycle feed's JSON: one event object, the "lirex.lifecycle" message
// with a list of events, and the replay of a whole log.
#pragma once

#include "diagnostics/lifecycle_log.h"

#include <string>

namespace lirex {

void writeDiagnosticLifecycleEventJson(std::string& out, const DiagnosticLifecycleEvent& event);

// Writes the message for the first min(count, 256) events; false (nothing
// written) when there are none.
bool writeDiagnosticLifecycleJson(std::string& out, const DiagnosticLifecycleEvent* events, uint32_t count,
                                  uint32_t dropped);

// The message with the whole log, oldest first; false for an empty log.
bool writeDiagnosticLifecycleReplayJson(std::string& out, const DiagnosticLifecycleLog& log);

}  // namespace lirex
