// Display and entry texts of parameter values, as the host shows them and as
// a user types them into the host's parameter field.
#pragma once

#include "params/param_catalogue.h"

#include <string>

namespace lirex {

// Text for a normalized value: the option text of lists, "on"/"off" for
// toggles, the shortest exact decimal of the plain value for continuous
// parameters (no unit: hosts show the unit themselves).
std::string lirex_param_display_text(const lirex_param_desc& desc, double normalized);

// Reads a typed text (ASCII) as a normalized value. Keywords and option texts
// are exact and case-sensitive; anything else is read as a number from the
// start of the text (trailing characters such as a unit are ignored) and
// taken as a plain value. Returns false, leaving normalized untouched, when
// nothing could be read.
bool lirex_param_parse_text(const lirex_param_desc& desc, const char* text, double& normalized);

}  // namespace lirex
