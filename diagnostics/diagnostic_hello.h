// The diagnostic blocks the controller's hello message carries: identity,
// host (once the processor has reported a sample rate), capabilities and
// preset state.
#pragma once

#include "diagnostics/host_facts.h"
#include "diagnostics/preset_state_facts.h"

#include <string>

namespace lirex {

void appendDiagnosticHelloBlocks(std::string& out, uint8_t target, const HostFacts& host,
                                 const PresetStateFacts& presetState);

}  // namespace lirex
