// The bank reply text: the processor's answer to a load request
// ("lirex.runtimeBankResult"), read by the controller's bank control.
//
// Lines separated by line feeds: the outcome name ("ok", "bank-too-large",
// ...), the loader's error text, and after an accepted load the description
// of the bank: its instrument line (id, name and list separated by tabs), one
// line per positioning (the same three fields), and one line per bank preset
// marked by a leading 0x01 byte (id, name, instrument and the parameters as
// name=value pieces separated by 0x1F bytes). Main thread only.
#pragma once

#include "records/staged_bank.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lirex {

// What a reply says. The description is read only when the outcome is "ok".
struct RuntimeBankReply {
  std::string outcome;
  std::string instrumentId;
  std::string instrumentName;
  std::string instrumentList;
  std::vector<std::string> positionings;  // raw lines: id, name, list
  std::vector<StagedPreset> presets;      // those with an id and at least one value
};

// The reply text for an outcome ("missing" when outcomeName is null), its
// error text and, when bank is not null, the bank's description.
std::string encodeRuntimeBankReply(const char* outcomeName, const std::string& errorText, const StagedBank* bank);

RuntimeBankReply readRuntimeBankReply(const std::string& text);

// A bank parameter value as "%.17g" prints it in the C locale: every double
// exactly, whatever locale the host has set.
void appendBankValue(std::string& out, double value);

// Splits a line at tabs at most n - 1 times from the left; the last field
// keeps the remainder; padded with empty fields to exactly n.
std::vector<std::string> splitFields(const std::string& line, size_t n);

}  // namespace lirex
