/*
 * Translates sampler enumerators to document names and back, and checks bank source names, by
 * linear search or direct indexing in small constant tables. Converting to a name always yields a
 * string, with a default for values outside the table, while the find functions return nullopt so
 * that the state reader can tell an unknown name from a real value. The functions taking a char
 * pointer test for null first, since building a string_view from a null pointer is undefined.
 */
#include "state/state_names.h"

namespace lirex {

namespace {

struct AssetFaultName {
  SamplerAssetDiagnostic value;
  const char* name;
};

constexpr AssetFaultName kAssetFaultNames[] = {
    {SamplerAssetDiagnostic::MissingInMemoryAsset, "missing-in-memory-asset"},
    {SamplerAssetDiagnostic::CorruptInMemoryAsset, "corrupt-in-memory-asset"},
    {SamplerAssetDiagnostic::MovedInMemoryAsset, "moved-in-memory-asset"},
    {SamplerAssetDiagnostic::ChangedInMemoryAsset, "changed-in-memory-asset"},
    {SamplerAssetDiagnostic::UnsupportedStereoSource, "unsupported-stereo-source"},
};

// Indexed by the program's value.
constexpr const char* kZoneProgramNames[] = {
    "legacy-single-zone", "one-shot-drum",  "looped-pad-release", "velocity-round-robin",
    "key-zones-pitch",    "stereo-multi-mic", "choke-and-sustain", "voice-limit-steal",
};
// Derived from the table, so the bound check and the search both follow when a name is added.
constexpr uint32_t kZoneProgramCount = sizeof kZoneProgramNames / sizeof kZoneProgramNames[0];

constexpr const char* kBankSourceNames[] = {"embedded", "module-relative", "user-folder", "hosted"};

}  // namespace

const char* samplerAssetDiagnosticName(SamplerAssetDiagnostic fault) {
  for (const AssetFaultName& entry : kAssetFaultNames)
    if (entry.value == fault) return entry.name;
  return "none";
}

// The name "none" has no row and gives nullopt just as an unknown name does; the state reader
// assigns that result, which clears an earlier fault.
std::optional<SamplerAssetDiagnostic> findSamplerAssetDiagnostic(std::string_view name) {
  for (const AssetFaultName& entry : kAssetFaultNames)
    if (name == entry.name) return entry.value;
  return std::nullopt;
}

const char* samplerZoneProgramName(SamplerZoneProgram program) {
  const uint32_t value = static_cast<uint32_t>(program);
  return kZoneProgramNames[value < kZoneProgramCount ? value : 0];
}

std::optional<SamplerZoneProgram> findSamplerZoneProgram(std::string_view name) {
  // The cast relies on each name's position being its enumerator's value; reordering the table
  // would make a stored name select another program.
  for (uint32_t value = 0; value < kZoneProgramCount; ++value)
    if (name == kZoneProgramNames[value]) return static_cast<SamplerZoneProgram>(value);
  return std::nullopt;
}

bool samplerZoneProgramNameKnown(const char* name) { return name && findSamplerZoneProgram(name).has_value(); }

SamplerZoneProgram samplerZoneProgramFromName(const char* name) {
  if (!name) return SamplerZoneProgram::LegacySingleZone;
  return findSamplerZoneProgram(name).value_or(SamplerZoneProgram::LegacySingleZone);
}

bool isBankSourceName(std::string_view name) {
  for (const char* source : kBankSourceNames)
    if (name == source) return true;
  return false;
}

bool bankSourceNameKnown(const char* name) { return name && isBankSourceName(name); }

}  // namespace lirex
