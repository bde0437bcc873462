// The page message for one drained controller note:
// {"type":"lirex.midiCc","cc":74,"channel":1,"value":100}.
#pragma once

#include "ccmap/cc_activity_feed.h"

#include <string>

namespace lirex {

void writeMidiCcJson(std::string& out, const CcActivityRecord& record);

}  // namespace lirex
