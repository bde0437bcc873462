#include "state/state_writer.h"

#include "banks/sampler_pad_overrides_json.h"
#include "ccmap/cc_map_json.h"
#include "state/base64.h"
#include "state/json_writer.h"
#include "state/state_names.h"

namespace lirex {

namespace {

constexpr const char* kZoneAbi = "lirex-dual-stack-sampler/zone-layer/v1";

bool hasText(const char* text) { return text && *text; }

// ,"<member>":"<text>" when the text is not empty.
void appendOptionalText(std::string& out, const char* member, const char* text) {
  if (!hasText(text)) return;
  out += member;
  jsonAppendQuoted(out, text);
}

void appendSampler(std::string& out, const SamplerPadOverrides& padOverrides) {
  out += "\"sampler\":{\"v\":1,\"pads\":";
  writeSamplerPadOverridesJson(out, padOverrides);
  out += '}';
}

void appendBank(std::string& out, const BankStateRefOut& bank) {
  out += ",\"bank\":{\"version\":1,\"id\":";
  jsonAppendQuoted(out, bank.id);
  appendOptionalText(out, ",\"bankVersion\":", bank.bankVersion);
  appendOptionalText(out, ",\"sha256\":", bank.sha256);
  appendOptionalText(out, ",\"locator\":", bank.locator);
  out += ",\"source\":";
  jsonAppendQuoted(out, hasText(bank.source) ? bank.source : "embedded");
  appendOptionalText(out, ",\"instrument\":", bank.instrument);
  appendOptionalText(out, ",\"presetId\":", bank.presetId);
  out += '}';
}

void appendAuthored(std::string& out, const AuthoredStateOut& authored) {
  out += ",\"authoredState\":{\"v\":";
  jsonAppendNumber(out, authored.version);
  out += ",\"bytes\":\"";
  base64Append(out, authored.bytes, authored.size);
  out += "\"}";
}

}  // namespace

std::string writeStateJson(std::span<const double, LIREX_PARAM_COUNT> plainValues, int32_t variation,
                           const CcMap* ccMap, SamplerAssetDiagnostic assetFault, SamplerZoneProgram zoneProgram,
                           const BankStateRefOut* bank, const SamplerPadOverrides* padOverrides,
                           const AuthoredStateOut* authored) {
  std::string out = "{\"params\":{";
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
    if (i > 0) out += ',';
    jsonAppendQuoted(out, LIREX_PARAMS[i].path);
    out += ':';
    jsonAppendNumber(out, plainValues[i]);
  }
  out += '}';
  if (variation >= 0) {
    out += ",\"variation\":";
    jsonAppendNumber(out, variation);
  }
  if (ccMap) {
    out += ",\"ccMap\":";
    writeCcMapJson(out, *ccMap);
  }
  if (assetFault != SamplerAssetDiagnostic::None) {
    out += ",\"samplerAssetFault\":";
    jsonAppendQuoted(out, samplerAssetDiagnosticName(assetFault));
  }
  if (zoneProgram != SamplerZoneProgram::LegacySingleZone) {
    out += ",\"samplerZoneAbi\":";
    jsonAppendQuoted(out, kZoneAbi);
    out += ",\"samplerZoneVersion\":1,\"samplerZoneProgram\":";
    jsonAppendQuoted(out, samplerZoneProgramName(zoneProgram));
  }
  if (padOverrides && !padOverrides->empty()) {
    out += ',';
    appendSampler(out, *padOverrides);
  }
  if (bank && hasText(bank->id)) appendBank(out, *bank);
  if (authored && authored->bytes && authored->size > 0) appendAuthored(out, *authored);
  out += '}';
  return out;
}

std::string writeControllerStateJson(const CcMap* ccMap, const SamplerPadOverrides* padOverrides) {
  std::string out = "{";
  if (ccMap) {
    out += "\"ccMap\":";
    writeCcMapJson(out, *ccMap);
  }
  if (padOverrides && !padOverrides->empty()) {
    if (ccMap) out += ',';
    appendSampler(out, *padOverrides);
  }
  out += '}';
  return out;
}

}  // namespace lirex
