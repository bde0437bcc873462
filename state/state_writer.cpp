/*
 * Builds the state texts by appending to one string, member by member. The full document opens
 * with the params object, which is always present, so every later member can bring its own leading
 * comma. The controller's document has no such fixed first member and decides each comma as it
 * goes. Both use the same sampler and CC map writers, so one parser reads either text.
 */
#include "state/state_writer.h"

#include "banks/sampler_pad_overrides_json.h"
#include "ccmap/cc_map_json.h"
#include "json/base64.h"
#include "json/json_writer.h"
#include "state/state_names.h"

#include <limits>

namespace lirex {

namespace {

constexpr const char* kZoneAbi = "lirex-dual-stack-sampler/zone-layer/v1";

// ,"<member>":"<text>" when the text is not empty.
void appendOptionalText(std::string& out, const char* member, const char* text) {
  // The comma is part of the member text, so leaving the member out leaves no stray comma behind.
  if (!*text) return;
  out += member;
  jsonAppendQuoted(out, text);
}

// Written without a leading comma, because in the controller's document this may be the first
// member; the caller adds one where needed.
void appendSampler(std::string& out, const SamplerPadOverrides& padOverrides) {
  out += "\"sampler\":{\"v\":1,\"pads\":";
  writeSamplerPadOverridesJson(out, padOverrides);
  out += '}';
}

void appendBank(std::string& out, const StateBankRef& bank) {
  out += ",\"bank\":{\"version\":1,\"id\":";
  jsonAppendQuoted(out, bank.id);
  appendOptionalText(out, ",\"bankVersion\":", bank.bankVersion);
  appendOptionalText(out, ",\"sha256\":", bank.sha256);
  appendOptionalText(out, ",\"locator\":", bank.locator);
  out += ",\"source\":";
  // Unlike the optional texts, the source is always written, with "embedded" for an empty one.
  jsonAppendQuoted(out, *bank.source ? bank.source : "embedded");
  appendOptionalText(out, ",\"instrument\":", bank.instrument);
  appendOptionalText(out, ",\"presetId\":", bank.presetId);
  out += '}';
}

void appendAuthored(std::string& out, const AuthoredState& authored) {
  out += ",\"authoredState\":{\"v\":";
  jsonAppendNumber(out, authored.version);
  out += ",\"bytes\":\"";
  base64Append(out, authored.bytes.data(), authored.bytes.size());
  out += "\"}";
}

}  // namespace

std::string writeStateJson(const StateChunk& document) {
  std::string out = "{\"params\":{";
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
    if (i > 0) out += ',';
    jsonAppendQuoted(out, LIREX_PARAMS[i].path);
    out += ':';
    // An absent value is written as the number writer writes a NaN: null,
    // which reads back as absent.
    jsonAppendNumber(out, document.params[i].value_or(std::numeric_limits<double>::quiet_NaN()));
  }
  out += '}';
  if (document.variation && *document.variation >= 0) {
    out += ",\"variation\":";
    jsonAppendNumber(out, *document.variation);
  }
  if (document.ccMap) {
    out += ",\"ccMap\":";
    writeCcMapJson(out, *document.ccMap);
  }
  // An absent fault and an explicit None give the same text: no member at all.
  const SamplerAssetDiagnostic assetFault = document.samplerAssetFault.value_or(SamplerAssetDiagnostic::None);
  if (assetFault != SamplerAssetDiagnostic::None) {
    out += ",\"samplerAssetFault\":";
    jsonAppendQuoted(out, samplerAssetDiagnosticName(assetFault));
  }
  const SamplerZoneProgram zoneProgram = document.samplerZoneProgram.value_or(SamplerZoneProgram::LegacySingleZone);
  if (zoneProgram != SamplerZoneProgram::LegacySingleZone) {
    // The state reader takes only samplerZoneProgram from these three members and skips the other
    // two as unknown.
    out += ",\"samplerZoneAbi\":";
    jsonAppendQuoted(out, kZoneAbi);
    out += ",\"samplerZoneVersion\":1,\"samplerZoneProgram\":";
    jsonAppendQuoted(out, samplerZoneProgramName(zoneProgram));
  }
  if (document.padOverrides && !document.padOverrides->empty()) {
    out += ',';
    appendSampler(out, *document.padOverrides);
  }
  if (document.bank && document.bank->id[0] != '\0') appendBank(out, *document.bank);
  if (document.authored && !document.authored->bytes.empty()) appendAuthored(out, *document.authored);
  out += '}';
  return out;
}

std::string writeControllerStateJson(const CcMap* ccMap, const SamplerPadOverrides* padOverrides,
                                     const ControllerStateExtras& extras) {
  std::string out = "{";
  if (ccMap) {
    out += "\"ccMap\":";
    writeCcMapJson(out, *ccMap);
  }
  if (padOverrides && !padOverrides->empty()) {
    // Only the CC map can come before the pads here.
    if (ccMap) out += ',';
    appendSampler(out, *padOverrides);
  }
  const auto appendNumber = [&out](const char* key, const std::optional<double>& value) {
    if (!value) return;
    // A length above 1 means a member already follows the opening brace. With only an editorZoom
    // of 1.5 the length is still 1, no comma is added, and the text is {"editorZoom":1.5}.
    if (out.size() > 1) out += ',';
    out += '"';
    out += key;
    out += "\":";
    jsonAppendNumber(out, *value);
  };
  appendNumber("factoryProgram", extras.factoryProgram);
  appendNumber("editorZoom", extras.editorZoom);
  out += '}';
  return out;
}

}  // namespace lirex
