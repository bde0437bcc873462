// The pad override map document: {"<zone id>":{"transpose":-2,"gain":0.5},
// ...}, the one format used for pad overrides everywhere (the page's pad
// message, the controller-to-processor message "lirex.padOverrides", the
// component state's "sampler" member and the bank state message).
//
// The reader validates every field against its accepted range and ignores
// what does not fit; the result holds at most kMaxSamplerPadOverrides entries
// with unique keys of 1 to kMaxSamplerPadKeyBytes bytes and non-empty set
// masks, which is exactly what the writer writes. Main thread only.
#pragma once

#include "records/sampler_pad_overrides.h"
#include "json/json_reader.h"

#include <cstddef>
#include <string>

namespace lirex {

// Appends the map text. Entries with an empty key or no set field are left
// out; an empty result is written as {}.
void writeSamplerPadOverridesJson(std::string& out, const SamplerPadOverrides& overrides);

// Reads one map object at the reader's cursor into `overrides`, which it
// replaces. On false `overrides` is partly filled and must be ignored.
bool parsePadOverrideMap(Reader& reader, SamplerPadOverrides& overrides);

// A whole text of one map object and nothing but whitespace after it. On
// success `overrides` is replaced; on failure it is left unchanged.
bool parseSamplerPadOverridesJson(const char* text, size_t length, SamplerPadOverrides& overrides);

}  // namespace lirex
