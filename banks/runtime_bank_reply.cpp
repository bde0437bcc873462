/*
 * Turns the result of a bank load into line-based text and back. encodeRuntimeBankReply writes the
 * outcome, the error text and, when given a bank, its instrument, positioning and preset lines.
 * readRuntimeBankReply takes the outcome, steps over the error line and hands the rest to
 * readDescription, which sorts lines by position and leading byte. The two directions must agree
 * on separators and field order, so a change to one needs the same change in the other.
 */
#include "banks/runtime_bank_reply.h"

#include "json/number_parse.h"

#include <charconv>
#include <cmath>

namespace lirex {

namespace {

constexpr char kPresetLineMark = '\x01';
constexpr char kParamSeparator = '\x1F';
constexpr size_t kPresetFields = 4;      // id, name, instrument, params
constexpr size_t kInstrumentFields = 3;  // id, name, list
constexpr int kBankValueDigits = 17;     // "%.17g": every double exactly
constexpr size_t kBankValueChars = 32;   // "-1.2345678901234567e-308" and room to spare

void appendTriple(std::string& out, const std::string& first, const std::string& second, const std::string& third) {
  out += '\n';
  out += first;
  out += '\t';
  out += second;
  out += '\t';
  out += third;
}

// A value text counts only when it starts with a finite number.
bool parseBankValue(const std::string& text, double& value) {
  char* end = nullptr;
  const double parsed = strtodC(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// splitFields pads to kPresetFields, so the four indexed reads exist even for a short line. Pieces
// without '=' or without a finite number are dropped: "gain=0.5", 0x1F, "pan=x" yields gain alone.
StagedPreset readPresetLine(const std::string& body) {
  const std::vector<std::string> fields = splitFields(body, kPresetFields);
  StagedPreset preset{fields[0], fields[1], fields[2], {}};
  const std::string& params = fields[3];
  size_t start = 0;
  // After the last piece start becomes size + 1, which ends the loop: for "a=1" stop is 3 and
  // start becomes 4.
  while (start <= params.size()) {
    size_t stop = params.find(kParamSeparator, start);
    if (stop == std::string::npos) stop = params.size();
    const std::string piece = params.substr(start, stop - start);
    start = stop + 1;
    const size_t equals = piece.find('=');
    double value = 0;
    if (equals != std::string::npos && parseBankValue(piece.substr(equals + 1), value))
      preset.params.emplace_back(piece.substr(0, equals), value);
  }
  return preset;
}

// The description lines that follow the error text, from start to the end.
void readDescription(const std::string& text, size_t start, RuntimeBankReply& reply) {
  bool instrumentSlotOpen = true;
  while (start <= text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    const std::string line = text.substr(start, stop - start);
    start = stop + 1;
    // The first line is the instrument's slot even when it is empty or a
    // preset: a reply describing a bank always starts with its instrument.
    const bool instrumentLine = instrumentSlotOpen;
    instrumentSlotOpen = false;
    if (!line.empty() && line[0] == kPresetLineMark) {
      StagedPreset preset = readPresetLine(line.substr(1));
      if (!preset.id.empty() && !preset.params.empty()) reply.presets.push_back(std::move(preset));
    } else if (instrumentLine) {
      std::vector<std::string> fields = splitFields(line, kInstrumentFields);
      reply.instrumentId = std::move(fields[0]);
      reply.instrumentName = std::move(fields[1]);
      reply.instrumentList = std::move(fields[2]);
    } else if (!line.empty()) {
      reply.positionings.push_back(line);
    }
  }
}

}  // namespace

std::string encodeRuntimeBankReply(const char* outcomeName, const std::string& errorText, const StagedBank* bank) {
  std::string out = outcomeName ? outcomeName : "missing";
  out += '\n';
  out += errorText;
  // Without a bank the text ends right after the error, with no further line feed, so the reader
  // finds no description to read.
  if (!bank) return out;
  // This line must precede the positionings, because the reader recognises the instrument by its
  // place alone.
  appendTriple(out, bank->instrumentId, bank->instrumentName, bank->instrumentList);
  for (const StagedPositioning& positioning : bank->positionings)
    appendTriple(out, positioning.id, positioning.name, positioning.list);
  for (const StagedPreset& preset : bank->presets) {
    out += '\n';
    out += kPresetLineMark;
    out += preset.id;
    out += '\t';
    out += preset.name;
    out += '\t';
    out += preset.instrument;
    out += '\t';
    for (size_t i = 0; i < preset.params.size(); ++i) {
      if (i) out += kParamSeparator;
      out += preset.params[i].first;
      out += '=';
      appendBankValue(out, preset.params[i].second);
    }
  }
  return out;
}

RuntimeBankReply readRuntimeBankReply(const std::string& text) {
  RuntimeBankReply reply;
  const size_t outcomeEnd = text.find('\n');
  // With no line feed outcomeEnd is npos and substr takes the whole text, so a one-line reply
  // still reports its outcome.
  reply.outcome = text.substr(0, outcomeEnd);
  if (reply.outcome != "ok" || outcomeEnd == std::string::npos) return reply;
  // The second line is the error text, which an accepted load leaves empty.
  const size_t errorEnd = text.find('\n', outcomeEnd + 1);
  if (errorEnd != std::string::npos) readDescription(text, errorEnd + 1, reply);
  return reply;
}

void appendBankValue(std::string& out, double value) {
  char text[kBankValueChars];
  // to_chars ignores the locale and writes no terminating NUL, so the append below is bounded by
  // result.ptr.
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, kBankValueDigits);
  out.append(text, result.ptr);
}

std::vector<std::string> splitFields(const std::string& line, size_t n) {
  std::vector<std::string> fields;
  size_t start = 0;
  // Stops one field short of n so that the remainder keeps its tabs: with n = 3, four tabbed
  // fields a, b, c, d give "a", "b" and "c", tab, "d", while "a" alone gives "a" and two empty
  // fields.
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

}  // namespace lirex
