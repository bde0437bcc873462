// Writes the component state document: the processor's getState, the
// controller's answer to the page's state request, and the controller's own
// state (writeControllerStateJson).
//
// The text has no whitespace and its members come in one fixed order, so the
// same state always gives the same bytes.
#pragma once

#include "state/controller_state_extras.h"
#include "state/state_chunk.h"

#include <optional>
#include <string>

namespace lirex {

// The document of a record: every parameter, then each member that is
// present and not one of the writer's omissions (StateChunk says which).
std::string writeStateJson(const StateChunk& document);

// The edit controller's persisted state, a subset of the same grammar read
// back with parseStateJson: the CC map when given, then the pad overrides when
// given and not empty, then the factory program and the editor zoom when set
// (state/controller_state_extras.h).
std::string writeControllerStateJson(const CcMap* ccMap, const SamplerPadOverrides* padOverrides,
                                     const ControllerStateExtras& extras = {});

}  // namespace lirex
