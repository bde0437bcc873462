#include "controller/bank_control.h"

#include "banks/hosted_bank.h"
#include "banks/runtime_bank_reply.h"
#include "banks/sampler_pad_overrides_json.h"
#include "params/factory_presets.h"
#include "params/param_catalogue.h"
#include "json/json_writer.h"

namespace lirex {

namespace {

constexpr size_t kPositioningFields = 3;  // id, name, list

void appendNamedTriple(std::string& out, const std::vector<std::string>& fields) {
  out += "{\"id\":";
  jsonAppendQuoted(out, fields[0].c_str());
  out += ",\"name\":";
  jsonAppendQuoted(out, fields[1].c_str());
  out += ",\"list\":";
  jsonAppendQuoted(out, fields[2].c_str());
  out += '}';
}

// The load request is one line per field, so a field holding a line feed
// would reach the processor as other fields.
bool fitsOneLine(const std::string& field) { return field.find('\n') == std::string::npos; }

}  // namespace

BankControl::BankControl(BankControlHost* bankHost) : host(bankHost) {}

void BankControl::handleBankStateQuery() { sendBankState("query"); }

void BankControl::handleLoadBank(const BankLoadRequest& request) {
  if (!request.source.empty() && request.source != "embedded") {
    handleRuntimeBank(request.source, request.bankPath, request.instrument, request.url, request.sha256);
    return;
  }
  if (!request.id.empty()) handleCompiledBank(request.id);
}

void BankControl::handleLoadBankPreset(const BankPresetRequest& request) {
  if (request.id.empty()) return;
  handleBankPreset(request.id);
}

void BankControl::handleSetPadOverrides(const PadOverridesRequest& request) {
  if (!request.pads || !host->applyPadOverrides(*request.pads)) return;
  pads = *request.pads;
  sendBankState("setPadOverrides");
}

void BankControl::handleRuntimeBank(const std::string& requestSource, std::string bankPath,
                                    const std::string& instrument, const std::string& url,
                                    const std::string& digest) {
  const bool hosted = requestSource == "hosted";
  if (hosted) {
    // Why the download failed stays here: the page shows the code only.
    std::string reason;
    if (!fetchHostedBank(url, digest, bankPath, reason)) {
      sendBankState("loadBank", "bank-fetch-failed", url.c_str());
      return;
    }
  }
  if (bankPath.empty()) {
    sendBankState("loadBank", "bank-missing", requestSource.c_str());
    return;
  }
  if (!fitsOneLine(requestSource) || !fitsOneLine(bankPath) || !fitsOneLine(digest) || !fitsOneLine(instrument)) {
    const std::string& requested = instrument.empty() ? (hosted ? url : bankPath) : instrument;
    sendBankState("loadBank", "bank-missing", requested.c_str());
    return;
  }
  source = requestSource;
  locator = hosted ? url : bankPath;
  sha256 = digest;
  requestedInstrument = instrument;
  host->requestRuntimeBank(source, bankPath, sha256, instrument);
}

void BankControl::handleBankPreset(const std::string& id) {
  const BankControlPreset* preset = nullptr;
  for (const BankControlPreset& candidate : presets) {
    if (candidate.id == id) {
      preset = &candidate;
      break;
    }
  }
  if (!preset) {
    sendBankState("loadBank", "bank-missing", id.c_str());
    return;
  }
  // Copies: a reload below may replace the preset list.
  const BankControlPreset chosen = *preset;
  const bool sameInstrument = chosen.instrument.empty() || chosen.instrument == instrumentId;
  // A hosted bank's locator is its address, which finds it in the cache.
  if (!sameInstrument && !source.empty() && !locator.empty())
    handleRuntimeBank(source, locator, chosen.instrument, locator, sha256);
  for (const auto& [paramId, value] : chosen.params) {
    if (const lirex_param_desc* desc = lirex_param_by_path(paramId)) host->editParam(desc->id, value);
  }
  selectedPresetId = chosen.id;
  host->notePresetSelected(chosen.id, chosen.name);
  if (sameInstrument) sendBankState("loadBank");
}

void BankControl::handlePickFolder() { host->pickFolder(); }

void BankControl::answerFolderPick(bool chosen, const std::string& path, const std::string& error) {
  std::string out = "{\"type\":\"lirex.folderPicked\",\"ok\":";
  if (chosen) {
    out += "true,\"path\":";
    jsonAppendQuoted(out, path.c_str());
  } else if (!error.empty()) {
    out += "false,\"error\":";
    jsonAppendQuoted(out, error.c_str());
  } else {
    out += "false,\"cancelled\":true";
  }
  out += '}';
  host->sendBankJson(out);
}

void BankControl::adoptRuntimeBankReply(const std::string& text) {
  RuntimeBankReply reply = readRuntimeBankReply(text);
  if (reply.outcome != "ok") {
    const std::string requested = requestedInstrument.empty() ? locator : requestedInstrument;
    clearRuntimeFacts();
    sendBankState("loadBank", reply.outcome.c_str(), requested.c_str());
    return;
  }
  runtimeActive_ = true;
  instrumentId = std::move(reply.instrumentId);
  instrumentName = std::move(reply.instrumentName);
  instrumentList = std::move(reply.instrumentList);
  positionings = std::move(reply.positionings);
  presets = std::move(reply.presets);
  sendBankState("loadBank");
}

void BankControl::clearRuntimeFacts() {
  runtimeActive_ = false;
  source.clear();
  locator.clear();
  sha256.clear();
  instrumentId.clear();
  instrumentName.clear();
  instrumentList.clear();
  positionings.clear();
  presets.clear();
}

void BankControl::adoptRestoredPadOverrides(const SamplerPadOverrides& overrides) { pads = overrides; }

void BankControl::adoptRestoredRef(const std::string& refSource, const std::string& refLocator,
                                   const std::string& refSha256, const std::string& instrument,
                                   const std::string& presetId) {
  source = refSource;
  locator = refLocator;
  sha256 = refSha256;
  requestedInstrument = instrument;
  selectedPresetId = presetId;
}

void BankControl::handleCompiledBank(const std::string& id) { sendBankState("loadBank", "bank-missing", id.c_str()); }

void BankControl::sendBankState(const char* reason, const char* errorCode, const char* requestedId) {
  std::string out = "{\"type\":\"lirex.bankState\",\"reason\":";
  jsonAppendQuoted(out, reason ? reason : "query");
  out += ",\"stateVersion\":1,\"pads\":";
  writeSamplerPadOverridesJson(out, pads);
  out += ",\"banks\":[]";

  if (runtimeActive_ && !source.empty()) {
    out += ",\"runtime\":{\"source\":";
    jsonAppendQuoted(out, source.c_str());
    out += ",\"locator\":";
    jsonAppendQuoted(out, locator.c_str());
    if (!instrumentId.empty()) {
      out += ",\"instrument\":";
      appendNamedTriple(out, {instrumentId, instrumentName, instrumentList});
    }
    out += ",\"positionings\":[";
    for (size_t i = 0; i < positionings.size(); ++i) {
      if (i) out += ',';
      appendNamedTriple(out, splitFields(positionings[i], kPositioningFields));
    }
    out += "]}";
  }

  const bool bankScoped = runtimeActive_ && !presets.empty();
  out += ",\"presets\":{\"bankScoped\":";
  out += bankScoped ? "true" : "false";
  out += ",\"items\":[";
  if (bankScoped) {
    for (size_t i = 0; i < presets.size(); ++i) {
      const BankControlPreset& preset = presets[i];
      if (i) out += ',';
      out += "{\"id\":";
      jsonAppendQuoted(out, preset.id.c_str());
      out += ",\"name\":";
      jsonAppendQuoted(out, preset.name.c_str());
      out += ",\"instrument\":";
      jsonAppendQuoted(out, preset.instrument.c_str());
      out += ",\"params\":{";
      for (size_t p = 0; p < preset.params.size(); ++p) {
        if (p) out += ',';
        jsonAppendQuoted(out, preset.params[p].first.c_str());
        out += ':';
        appendBankValue(out, preset.params[p].second);
      }
      out += "}}";
    }
  } else {
    for (int i = 0; i < LIREX_FACTORY_PRESET_COUNT; ++i) {
      if (i) out += ',';
      out += "{\"id\":";
      jsonAppendQuoted(out, LIREX_FACTORY_PRESETS[i].id);
      out += ",\"name\":";
      jsonAppendQuoted(out, LIREX_FACTORY_PRESETS[i].name);
      out += '}';
    }
  }
  out += "]}";

  if (errorCode) {
    out += ",\"error\":{\"code\":";
    jsonAppendQuoted(out, errorCode);
    out += ",\"requestedId\":";
    jsonAppendQuoted(out, requestedId ? requestedId : "");
    out += '}';
  }
  out += '}';
  host->sendBankJson(out);
}

}  // namespace lirex
