// Whatever a document reader accepts, written and read again, gives the same
// record, and writing that record again gives the same text: a reader keeps
// nothing its writer cannot write, so a host's getState, setState, getState
// gives the same bytes.
//
// The first input byte picks the document (state, CC map, pad overrides,
// controller state); the rest is the text. Records are compared after the
// writer's documented normalisations: absent parameters are written as null,
// a negative variation, asset fault 0 and zone program 0 are omitted, an
// empty bank source is written as "embedded", and an empty pad set is written
// as no pads at all.
#include "banks/sampler_pad_overrides_json.h"
#include "ccmap/cc_map_json.h"
#include "state/state_reader.h"
#include "state/state_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace lirex {
namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "round trip broke: %s\n", what);
  std::abort();
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameBinding(const CcBinding& a, const CcBinding& b) {
  return a.param == b.param && a.cc == b.cc && a.channel == b.channel && a.curve == b.curve &&
         a.valueMode == b.valueMode && a.takeover == b.takeover && a.enabled == b.enabled && a.hasMin == b.hasMin &&
         a.hasMax == b.hasMax && sameBits(a.min, b.min) && sameBits(a.max, b.max);
}

bool sameMap(const CcMap& a, const CcMap& b) {
  if (a.count != b.count) return false;
  for (uint32_t i = 0; i < a.count; ++i)
    if (!sameBinding(a.bindings[i], b.bindings[i])) return false;
  return true;
}

bool samePads(const SamplerPadOverrides& a, const SamplerPadOverrides& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].setMask != b[i].setMask) return false;
    if (std::memcmp(a[i].values, b[i].values, sizeof a[i].values) != 0) return false;
  }
  return true;
}

void compareBanks(const std::optional<StateBankRef>& first, const std::optional<StateBankRef>& second) {
  require(first.has_value() == second.has_value(), "bank present");
  if (!first) return;
  const StateBankRef& a = *first;
  const StateBankRef& b = *second;
  require(std::strcmp(a.id, b.id) == 0, "bank id");
  require(std::strcmp(a.bankVersion, b.bankVersion) == 0, "bank version");
  require(std::strcmp(a.sha256, b.sha256) == 0, "bank sha256");
  require(std::strcmp(a.source[0] ? a.source : "embedded", b.source) == 0, "bank source");
  require(std::strcmp(a.presetId, b.presetId) == 0, "bank preset");
  require(std::strcmp(a.instrument, b.instrument) == 0, "bank instrument");
  require(std::strcmp(a.locator, b.locator) == 0, "bank locator");
}

// The member as the writer passes it on: present only when not the value it
// leaves out.
template <typename T>
std::optional<T> writtenUnless(const std::optional<T>& member, T omitted) {
  return member && *member != omitted ? member : std::nullopt;
}

void roundTripState(const char* text, size_t size) {
  StateChunk first;
  if (!parseStateJson(text, size, first)) return;
  const std::string written = writeStateJson(first);
  StateChunk second;
  require(parseStateJson(written.data(), written.size(), second), "written state parses");

  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
    require(first.params[i].has_value() == second.params[i].has_value(), "parameter present");
    if (first.params[i]) require(sameBits(*first.params[i], *second.params[i]), "parameter value");
  }
  const bool variationWritten = first.variation && *first.variation >= 0;
  require(second.variation == (variationWritten ? first.variation : std::nullopt), "variation");
  require(first.ccMap.has_value() == second.ccMap.has_value(), "cc map present");
  if (first.ccMap) require(sameMap(*first.ccMap, *second.ccMap), "cc map");
  require(second.samplerAssetFault == writtenUnless(first.samplerAssetFault, SamplerAssetDiagnostic::None),
          "asset fault");
  require(second.samplerZoneProgram == writtenUnless(first.samplerZoneProgram, SamplerZoneProgram::LegacySingleZone),
          "zone program");
  require(second.padOverrides.has_value() == (first.padOverrides && !first.padOverrides->empty()), "pads present");
  if (second.padOverrides) require(samePads(*first.padOverrides, *second.padOverrides), "pads");
  compareBanks(first.bank, second.bank);
  require(first.authored.has_value() == second.authored.has_value(), "authored present");
  if (first.authored)
    require(first.authored->bytes == second.authored->bytes && first.authored->version == second.authored->version,
            "authored state");
  require(writeStateJson(second) == written, "state text is a fixed point");
}

void roundTripCcMap(const char* text, size_t size) {
  CcMap first;
  if (!parseCcMapJson(text, size, first)) return;
  std::string written;
  writeCcMapJson(written, first);
  CcMap second;
  require(parseCcMapJson(written.data(), written.size(), second), "written map parses");
  require(sameMap(first, second), "cc map");
}

void roundTripPads(const char* text, size_t size) {
  SamplerPadOverrides first;
  if (!parseSamplerPadOverridesJson(text, size, first)) return;
  std::string written;
  writeSamplerPadOverridesJson(written, first);
  SamplerPadOverrides second;
  require(parseSamplerPadOverridesJson(written.data(), written.size(), second), "written pads parse");
  require(samePads(first, second), "pads");
}

// The controller's own document: its CC map and pads, as the controller
// keeps them after setState.
void roundTripControllerState(const char* text, size_t size) {
  StateChunk first;
  if (!parseStateJson(text, size, first)) return;
  const SamplerPadOverrides firstPads = first.padOverrides.value_or(SamplerPadOverrides());
  const std::string written = writeControllerStateJson(first.ccMap ? &*first.ccMap : nullptr, &firstPads);
  StateChunk second;
  require(parseStateJson(written.data(), written.size(), second), "written controller state parses");
  require(first.ccMap.has_value() == second.ccMap.has_value(), "controller cc map present");
  if (first.ccMap) require(sameMap(*first.ccMap, *second.ccMap), "controller cc map");
  const SamplerPadOverrides secondPads = second.padOverrides.value_or(SamplerPadOverrides());
  require(samePads(firstPads, secondPads), "controller pads");
  require(writeControllerStateJson(second.ccMap ? &*second.ccMap : nullptr, &secondPads) == written,
          "controller state text is a fixed point");
}

}  // namespace
}  // namespace lirex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  switch (data[0] % 4) {
    case 0: lirex::roundTripState(text, length); break;
    case 1: lirex::roundTripCcMap(text, length); break;
    case 2: lirex::roundTripPads(text, length); break;
    default: lirex::roundTripControllerState(text, length); break;
  }
  return 0;
}
