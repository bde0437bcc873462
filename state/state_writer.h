// Writes the component state document: the processor's getState, the
// controller's answer to the page's state request, and the controller's own
// state (writeControllerStateJson).
//
// The text has no whitespace and its members come in one fixed order, so the
// same state always gives the same bytes.
#pragma once

#include "state/state_chunk.h"

#include <cstdint>
#include <span>
#include <string>

namespace lirex {

// The document for the given plain parameter values (catalogue order).
// A negative variation, a null pointer, fault 0 and program 0 each leave
// their member out; a bank reference with an empty id, an empty pad set and
// an authored state without bytes are left out too.
std::string writeStateJson(std::span<const double, LIREX_PARAM_COUNT> plainValues, int32_t variation,
                           const CcMap* ccMap, SamplerAssetDiagnostic assetFault, SamplerZoneProgram zoneProgram,
                           const BankStateRefOut* bank, const SamplerPadOverrides* padOverrides,
                           const AuthoredStateOut* authored);

// The edit controller's persisted state, a subset of the same grammar read
// back with parseStateJson: the CC map when given, then the pad overrides when
// given and not empty.
std::string writeControllerStateJson(const CcMap* ccMap, const SamplerPadOverrides* padOverrides);

}  // namespace lirex
