// Readers of the component state's nested members, each called with the
// reader at the member's value (an object). Private to the state reader.
#pragma once

#include "json/json_reader.h"
#include "state/state_chunk.h"

#include <cstdint>
#include <optional>

namespace lirex {

// Skip depth of the members of the document's nested objects.
constexpr int kStateNestedMemberDepth = 2;

// Double to int32, truncated toward zero and saturated; NaN gives 0.
int32_t truncateToInt32(double value);

// "sampler": {"v":1,"pads":{...}}; the pads replace the chunk's only for
// version 1.
bool parseSamplerMember(Reader& reader, StateChunk& chunk);

// "authoredState": {"v":n,"bytes":"<base64>"}; undecodable bytes are ignored.
bool parseAuthoredStateMember(Reader& reader, StateChunk& chunk);

// "bank": the bank reference; texts that do not fit their fields are left
// out by the rules of StateBankRef. A reference without a usable id stores
// nothing; a later one updates an earlier one field by field.
bool parseBankMember(Reader& reader, std::optional<StateBankRef>& bank);

}  // namespace lirex
