// Name tables of the component state's sampler and bank members. Names are
// compared as exact byte strings.
#pragma once

#include "state/state_chunk.h"

#include <optional>
#include <string_view>

namespace lirex {

// The document name of a fault; "none" for 0 and values outside the table.
const char* samplerAssetDiagnosticName(SamplerAssetDiagnostic fault);
std::optional<SamplerAssetDiagnostic> findSamplerAssetDiagnostic(std::string_view name);

// The document name of a program; values of 8 or more are written as
// "legacy-single-zone".
const char* samplerZoneProgramName(SamplerZoneProgram program);
std::optional<SamplerZoneProgram> findSamplerZoneProgram(std::string_view name);

// True when the NUL-terminated name is one of the eight program names (null:
// false).
bool samplerZoneProgramNameKnown(const char* name);

// The program a NUL-terminated name selects; 0 for null or an unknown name.
SamplerZoneProgram samplerZoneProgramFromName(const char* name);

// True for "embedded", "module-relative", "user-folder" and "hosted".
bool isBankSourceName(std::string_view name);

// The same for a NUL-terminated name (null: false).
bool bankSourceNameKnown(const char* name);

}  // namespace lirex
