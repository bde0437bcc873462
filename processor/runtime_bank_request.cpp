#include "processor/runtime_bank_request.h"

#include "banks/runtime_bank_reply.h"

namespace lirex {

namespace {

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
  return encodeRuntimeBankReply(runtimeBankOutcomeName(outcome), message, accepted);
}

}  // namespace lirex
