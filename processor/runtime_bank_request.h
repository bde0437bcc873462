// The text of a sound-pack request ("lirex.loadRuntimeBank") and of its reply
// ("lirex.runtimeBankResult"), exchanged with the controller's bank control.
#pragma once

#include "records/staged_bank.h"

#include <cstdint>
#include <string>

namespace lirex {

// Up to four lines separated by line feeds; a missing line is empty.
struct RuntimeBankRequest {
  std::string source;      // reported with failures; "user-folder" when the line is empty
  std::string path;        // the pack folder; empty means nothing to load
  std::string sha256;      // the pack's hash as the controller knows it
  std::string instrument;  // empty selects the pack's first instrument
};

RuntimeBankRequest parseRuntimeBankRequest(const std::string& text);

// The outcome's name, a line feed and the outcome's message; for a bank the
// engine accepted, its description follows (the bank reply format of
// banks/runtime_bank_reply.h, which the controller reads).
std::string runtimeBankReplyText(uint32_t outcome, const std::string& message, const StagedBank* accepted);

}  // namespace lirex
