// UTF-16 texts of the VST 3 interfaces (titles, names, display texts) to and
// from UTF-8, for hosts that print them or take them from a command line.
#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <string>

namespace pendula::harness {

// A NUL-terminated text of at most 128 units, as the interfaces hand them out.
std::string utf8FromVst(const Steinberg::Vst::TChar* text);

// The text in the 128-unit buffer hosts hand to plug-ins; longer texts are cut.
void vstFromUtf8(const std::string& text, Steinberg::Vst::String128 out);

}  // namespace pendula::harness
