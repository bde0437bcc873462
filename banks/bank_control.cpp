/*
 * Answers bank, preset and pad-override requests and reports the outcome as one JSON state message
 * through the host. A load is split in two: handleRuntimeBank records what was asked and passes it
 * to the host, and adoptRuntimeBankReply later takes the reply text and replaces the instrument,
 * positionings and presets. sendBankState builds its message from those same members, so they must
 * be updated before it is called. Pad overrides are kept apart from the bank facts and survive a
 * failed load.
 */
#include "banks/bank_control.h"

#include "banks/sampler_pad_overrides_json.h"
#include "params/factory_presets.h"
#include "params/number_parse.h"
#include "params/param_catalogue.h"
#include "state/json_writer.h"

#include <charconv>
#include <cmath>

namespace lirex {

namespace {

constexpr char kPresetLineMark = '\x01';
// Splits the parameters inside the fourth field, where a tab would also do but a second character
// keeps the two levels of splitting distinct.
constexpr char kParamSeparator = '\x1F';
constexpr size_t kPresetFields = 4;      // id, name, instrument, params
constexpr size_t kInstrumentFields = 3;  // id, name, list
constexpr int kBankValueDigits = 17;     // "%.17g": every double exactly

// The value as "%.17g" would print it in the C locale.
void appendBankValue(std::string& out, double value) {
  // The longest text is 24 characters: a sign, 17 digits, a point and an exponent such as e-308.
  // The conversion therefore cannot run out of room, and its error code is not looked at.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, kBankValueDigits);
  out.append(text, result.ptr);
}

// Reads fields 0 to 2 unchecked, so the caller must pass at least three; splitFields pads short
// lines to guarantee that.
void appendNamedTriple(std::string& out, const std::vector<std::string>& fields) {
  out += "{\"id\":";
  jsonAppendQuoted(out, fields[0].c_str());
  out += ",\"name\":";
  jsonAppendQuoted(out, fields[1].c_str());
  out += ",\"list\":";
  jsonAppendQuoted(out, fields[2].c_str());
  out += '}';
}

// A value text kept only when it starts with a finite number.
bool parseBankValue(const std::string& text, double& value) {
  char* end = nullptr;
  const double parsed = strtodC(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// Expects the line without its leading mark. With a fourth field of "gain=0.5", the separator and
// "pan=x", the preset keeps gain at 0.5 and drops pan, because "x" is no number.
BankControlPreset parsePresetLine(const std::string& body) {
  const std::vector<std::string> fields = splitFields(body, kPresetFields);
  BankControlPreset preset{fields[0], fields[1], fields[2], {}};
  const std::string& params = fields[3];
  size_t start = 0;
  // The test is <= so that an empty last piece is still visited; it has no '=' and is dropped. The
  // step past the stop then ends the loop.
  while (start <= params.size()) {
    size_t stop = params.find(kParamSeparator, start);
    if (stop == std::string::npos) stop = params.size();
    const std::string piece = params.substr(start, stop - start);
    const size_t equals = piece.find('=');
    double value = 0;
    if (equals != std::string::npos && parseBankValue(piece.substr(equals + 1), value))
      preset.params.emplace_back(piece.substr(0, equals), value);
    start = stop + 1;
  }
  return preset;
}

}  // namespace

// Returns exactly n fields. With n = 3, "a" gives "a" and two empty fields, while four tabbed
// values leave the last two together, tab included, in the third field.
std::vector<std::string> splitFields(const std::string& line, size_t n) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() + 1 < n) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string::npos) break;
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  if (n > 0) fields.push_back(line.substr(start));
  fields.resize(n);
  return fields;
}

// The pointer is kept and used without a null check, so the host must be valid for as long as
// requests and replies arrive.
BankControl::BankControl(BankControlHost* bankHost) : host(bankHost) {}

void BankControl::handleBankStateQuery() { sendBankState("query"); }

void BankControl::handleLoadBank(const BankLoadRequest& request) {
  if (!request.source.empty() && request.source != "embedded") {
    // Hosted packs need the download, which comes with the sound-pack
    // machinery; until then the request does nothing.
    if (request.source == "hosted") return;
    handleRuntimeBank(request.source, request.bankPath, request.instrument, request.sha256);
    return;
  }
  // An empty or "embedded" source ends here. No embedded banks are listed in the state message, so
  // a named one is reported missing and an unnamed one is ignored.
  if (request.id.empty()) return;
  sendBankState("loadBank", "bank-missing", request.id.c_str());
}

void BankControl::handleLoadBankPreset(const BankPresetRequest& request) {
  if (request.id.empty()) return;
  handleBankPreset(request.id);
}

void BankControl::handleSetPadOverrides(const PadOverridesRequest& request) {
  // The host decides first: when it refuses, the stored overrides stay as they were and no state
  // is sent.
  if (!request.pads || !host->applyPadOverrides(*request.pads)) return;
  pads = *request.pads;
  sendBankState("setPadOverrides");
}

void BankControl::handleRuntimeBank(const std::string& requestSource, const std::string& bankPath,
                                    const std::string& instrument, const std::string& digest) {
  if (bankPath.empty()) {
    sendBankState("loadBank", "bank-missing", requestSource.c_str());
    return;
  }
  // Recorded before the host is asked, because the reply handler reads the locator and the
  // requested instrument. When a preset triggers the reload, source, locator and digest are these
  // very members, and assigning them to themselves changes nothing.
  source = requestSource;
  locator = bankPath;
  sha256 = digest;
  requestedInstrument = instrument;
  host->requestRuntimeBank(source, bankPath, sha256, instrument);
}

// Looks only among the presets of the adopted bank; the first one with a matching id wins.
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
  // An empty instrument means the preset fits whichever one is loaded. Otherwise the same bank is
  // requested again with the preset's instrument.
  const bool sameInstrument = chosen.instrument.empty() || chosen.instrument == instrumentId;
  if (!sameInstrument && !source.empty() && !locator.empty())
    handleRuntimeBank(source, locator, chosen.instrument, sha256);
  for (const auto& [paramId, value] : chosen.params) {
    // Paths the catalogue does not know are skipped, and the rest of the preset still applies.
    if (const lirex_param_desc* desc = lirex_param_by_path(paramId.c_str())) host->editParam(desc->id, value);
  }
  selectedPresetId = chosen.id;
  host->notePresetSelected(chosen.id, chosen.name);
  // After an instrument change the state is sent by adoptRuntimeBankReply instead, once the new
  // instrument is known.
  if (sameInstrument) sendBankState("loadBank");
}

void BankControl::adoptRuntimeBankReply(const std::string& reply) {
  const size_t firstBreak = reply.find('\n');
  const std::string outcome = reply.substr(0, firstBreak);
  if (outcome != "ok") {
    // Must be worked out before clearRuntimeFacts, which empties the locator.
    const std::string requested = requestedInstrument.empty() ? locator : requestedInstrument;
    clearRuntimeFacts();
    sendBankState("loadBank", outcome.c_str(), requested.c_str());
    return;
  }
  runtimeActive_ = true;
  instrumentId.clear();
  instrumentName.clear();
  instrumentList.clear();
  positionings.clear();
  presets.clear();
  if (firstBreak != std::string::npos) {
    // The second line is the error text, which an "ok" reply leaves empty.
    const size_t secondBreak = reply.find('\n', firstBreak + 1);
    if (secondBreak != std::string::npos) adoptReplyLines(reply, secondBreak + 1);
  }
  sendBankState("loadBank");
}

// Takes the lines after the outcome and error text. For instance "piano", "close" and a marked
// preset line give the instrument id, one positioning and one preset.
void BankControl::adoptReplyLines(const std::string& reply, size_t start) {
  bool instrumentSlotOpen = true;
  while (start <= reply.size()) {
    size_t stop = reply.find('\n', start);
    if (stop == std::string::npos) stop = reply.size();
    const std::string line = reply.substr(start, stop - start);
    start = stop + 1;
    const bool firstLine = instrumentSlotOpen;
    // The slot closes after one line of either kind, so a preset line in first place leaves the
    // instrument empty and later plain lines count as positionings.
    instrumentSlotOpen = false;
    if (!line.empty() && line[0] == kPresetLineMark) {
      BankControlPreset preset = parsePresetLine(line.substr(1));
      // A preset without an id could not be requested, and one without a usable parameter would
      // change nothing, so both are dropped.
      if (!preset.id.empty() && !preset.params.empty()) presets.push_back(std::move(preset));
    } else if (firstLine) {
      // The first line names the instrument, even when it is empty.
      const std::vector<std::string> fields = splitFields(line, kInstrumentFields);
      instrumentId = fields[0];
      instrumentName = fields[1];
      instrumentList = fields[2];
    } else if (!line.empty()) {
      positionings.push_back(line);
    }
  }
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

// Only stores the overrides: unlike handleSetPadOverrides, it neither calls the host nor sends a
// state.
void BankControl::adoptRestoredPadOverrides(const SamplerPadOverrides& overrides) { pads = overrides; }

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
      appendNamedTriple(out, splitFields(positionings[i], kInstrumentFields));
    }
    out += "]}";
  }

  // A bank that brings no presets of its own falls back to the factory list, whose items carry
  // only an id and a name.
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
        // parseBankValue let only finite numbers in, so no infinity or NaN can reach the JSON,
        // which has no way to write them.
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
