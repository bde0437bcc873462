// The controller's conversions and texts over a table of values for every
// parameter, as JSON, so that a test can hold the page's own conversions
// against the plug-in's.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>

namespace pendula::relay {

// [{"id", "samples": [{"normalized", "plain", "text", "renormalized",
// "typedPlain"}], "plainSamples": [{"plain", "normalized"}]}] where plain is
// normalizedParamToPlain, text getParamStringByValue, renormalized the plain
// value back through plainParamToNormalized and typedPlain the text read back
// by getParamValueByString, as a plain value. The samples are an even grid
// that meets every half step of the stepped parameters, a few values off the
// grid, the default, and each of them as a host that keeps floats echoes it;
// the plain samples lie outside the range.
std::string parameterConversionsJson(Steinberg::Vst::IEditController& controller);

}  // namespace pendula::relay
