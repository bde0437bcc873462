#include "processor/runtime_bank_request.h"

#include <cstdio>

namespace lirex {

namespace {

// A preset line starts with this byte and separates its values with the
// other: control bytes that ids, names and numbers do not use.
constexpr char kPresetLineMark = '\x01';
constexpr char kPresetValueSeparator = '\x1F';

// The line that starts at from, and moves from past its line feed (to the
// end when there is none).
std::string takeLine(const std::string& text, size_t& from) {
  if (from >= text.size()) return {};
  const size_t end = text.find('\n', from);
  const size_t stop = end == std::string::npos ? text.size() : end;
  std::string line = text.substr(from, stop - from);
  from = end == std::string::npos ? text.size() : end + 1;
  return line;
}

// A line feed and three tab-separated fields.
void appendFields(std::string& reply, const std::string& a, const std::string& b, const std::string& c) {
  reply += '\n';
  reply += a + '\t' + b + '\t' + c;
}

}  // namespace

RuntimeBankRequest parseRuntimeBankRequest(const std::string& text) {
  size_t from = 0;
  RuntimeBankRequest request;
  request.source = takeLine(text, from);
  request.path = takeLine(text, from);
  request.sha256 = takeLine(text, from);
  request.instrument = takeLine(text, from);
  if (request.source.empty()) request.source = "user-folder";
  return request;
}

std::string runtimeBankReplyText(uint32_t outcome, const std::string& message, const StagedBank* accepted) {
  std::string reply = std::string(runtimeBankOutcomeName(outcome)) + "\n" + message;
  if (!accepted) return reply;
  appendFields(reply, accepted->instrumentId, accepted->instrumentName, accepted->instrumentList);
  for (const StagedPositioning& positioning : accepted->positionings)
    appendFields(reply, positioning.id, positioning.name, positioning.list);
  for (const StagedPreset& preset : accepted->presets) {
    reply += '\n';
    reply += kPresetLineMark;
    reply += preset.id + '\t' + preset.name + '\t' + preset.instrument + '\t';
    for (size_t i = 0; i < preset.params.size(); ++i) {
      if (i > 0) reply += kPresetValueSeparator;
      char value[32];
      std::snprintf(value, sizeof value, "%.17g", preset.params[i].second);
      reply += preset.params[i].first + '=' + value;
    }
  }
  return reply;
}

}  // namespace lirex
