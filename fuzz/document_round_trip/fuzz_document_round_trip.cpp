// Whatever a document reader accepts, written and read again, gives the same
// record, and writing that record again gives the same text: a reader keeps
// nothing its writer cannot write, so a host's getState, setState, getState
// gives the same bytes.
//
// The first input byte picks the document (state, CC map, pad overrides,
// controller state); the rest is the text. Records are compared after the
// writer's documented normalisations: absent parameters are written with
// their stored value, a negative variation and zone program 0 are omitted,
// an empty bank source is written as "embedded", and an empty pad set is
// written as no pads at all.
#include "banks/sampler_pad_overrides_json.h"
#include "ccmap/cc_map_json.h"
#include "state/state_reader.h"
#include "state/state_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string writeChunk(const StateChunk& chunk) {
  const StateBankRef& bank = chunk.bank;
  const BankStateRefOut bankOut{bank.id, bank.bankVersion, bank.sha256, bank.source,
                                bank.presetId, bank.instrument, bank.locator};
  const AuthoredStateOut authored{chunk.authoredBytes.data(), chunk.authoredBytes.size(),
                                  static_cast<int32_t>(chunk.authoredVersion)};
  return writeStateJson(chunk.paramValues, chunk.variation, chunk.ccMapPresent ? &chunk.ccMap : nullptr,
                        chunk.samplerAssetFault, chunk.samplerZoneProgram, bank.present ? &bankOut : nullptr,
                        chunk.padOverridesPresent ? &chunk.padOverrides : nullptr,
                        chunk.authoredPresent ? &authored : nullptr);
}

void compareBanks(const StateBankRef& a, const StateBankRef& b) {
  require(a.present == b.present, "bank present");
  if (!a.present) return;
  require(std::strcmp(a.id, b.id) == 0, "bank id");
  require(std::strcmp(a.bankVersion, b.bankVersion) == 0, "bank version");
  require(std::strcmp(a.sha256, b.sha256) == 0, "bank sha256");
  require(std::strcmp(a.source[0] ? a.source : "embedded", b.source) == 0, "bank source");
  require(std::strcmp(a.presetId, b.presetId) == 0 && b.presetIdPresent == (a.presetId[0] != '\0'), "bank preset");
  require(std::strcmp(a.instrument, b.instrument) == 0, "bank instrument");
  require(std::strcmp(a.locator, b.locator) == 0 && b.locatorPresent == (a.locator[0] != '\0'), "bank locator");
}

void roundTripState(const char* text, size_t size) {
  StateChunk first;
  if (!parseStateJson(text, size, first)) return;
  const std::string written = writeChunk(first);
  StateChunk second;
  require(parseStateJson(written.data(), written.size(), second), "written state parses");

  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
    require(second.paramPresent[i], "every parameter written");
    require(sameBits(first.paramValues[i], second.paramValues[i]), "parameter value");
  }
  require(second.variation == (first.variation < 0 ? -1 : first.variation), "variation");
  require(first.ccMapPresent == second.ccMapPresent, "cc map present");
  if (first.ccMapPresent) require(sameMap(first.ccMap, second.ccMap), "cc map");
  require(second.samplerAssetFault == first.samplerAssetFault, "asset fault");
  require(second.samplerAssetFaultPresent == (first.samplerAssetFault != SamplerAssetDiagnostic::None), "fault flag");
  require(second.samplerZoneProgram == first.samplerZoneProgram, "zone program");
  require(second.samplerZoneProgramPresent == (first.samplerZoneProgram != SamplerZoneProgram::LegacySingleZone),
          "zone program flag");
  require(second.padOverridesPresent == (first.padOverridesPresent && !first.padOverrides.empty()), "pads present");
  if (second.padOverridesPresent) require(samePads(first.padOverrides, second.padOverrides), "pads");
  compareBanks(first.bank, second.bank);
  require(first.authoredPresent == second.authoredPresent, "authored present");
  require(first.authoredBytes == second.authoredBytes && first.authoredVersion == second.authoredVersion,
          "authored state");
  require(writeChunk(second) == written, "state text is a fixed point");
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
  const std::string written =
      writeControllerStateJson(first.ccMapPresent ? &first.ccMap : nullptr, &first.padOverrides);
  StateChunk second;
  require(parseStateJson(written.data(), written.size(), second), "written controller state parses");
  require(first.ccMapPresent == second.ccMapPresent, "controller cc map present");
  if (first.ccMapPresent) require(sameMap(first.ccMap, second.ccMap), "controller cc map");
  require(samePads(first.padOverrides, second.padOverrides), "controller pads");
  require(writeControllerStateJson(second.ccMapPresent ? &second.ccMap : nullptr, &second.padOverrides) == written,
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
