// JSON views of HostFacts for the editor page: the host object of the hello,
// the delta between two snapshots, the name of the change, and the
// "lirex.hostChanged" message sent when the processor reports new facts.
#pragma once

#include "diagnostics/host_facts.h"

#include <string>

namespace lirex {

// "pluginval", "clap-validator", "auval", "steinberg-validator",
// "lirex-probe" for 1..5; null otherwise.
const char* diagnosticValidatorHostName(uint8_t validatorHost);

void writeDiagnosticHostJson(std::string& out, const HostFacts& facts);

// The members that changed from previous to current; writes nothing and
// returns false when none did.
bool writeDiagnosticHostDeltaJson(std::string& out, const HostFacts& previous, const HostFacts& current);

// The lifecycle kind name of the first difference, or null.
const char* diagnosticHostChangeKind(const HostFacts& previous, const HostFacts& current);

// The host-change message; false (nothing written) when the delta is empty.
bool writeDiagnosticHostChangedJson(std::string& out, const HostFacts& previous, const HostFacts& current,
                                    int32_t sequence, double timeMs);

}  // namespace lirex
