// The JSON names of a binding's curve, value mode and takeover. The zero
// value of each has no name: absent or unrecognised names select it.
#pragma once

#include "ccmap/cc_map.h"

#include <string_view>

namespace lirex {

// The name to write, or null for the zero value (nothing is written).
const char* ccCurveName(CcCurve curve);
const char* ccValueModeName(CcValueMode mode);
const char* ccTakeoverName(CcTakeover takeover);

// The value a name selects; the zero value for any other text.
CcCurve ccCurveFromName(std::string_view name);
CcValueMode ccValueModeFromName(std::string_view name);
CcTakeover ccTakeoverFromName(std::string_view name);

}  // namespace lirex
