// The bank reply reader on arbitrary bytes (the processor's payload, or a
// peer's): no read outside them, every preset it keeps has an id and finite
// values, and what it read survives being written and read again unchanged.
#include "banks/runtime_bank_reply.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kRawFields = 3;  // id, name, list

// Rebuilds from a reply the bank that the encoder takes as input, so that the reading can be
// written out again.
lirex::StagedBank describedBy(const lirex::RuntimeBankReply& reply) {
  lirex::StagedBank bank;
  bank.instrumentId = reply.instrumentId;
  bank.instrumentName = reply.instrumentName;
  bank.instrumentList = reply.instrumentList;
  for (const std::string& line : reply.positionings) {
    // The indexing below relies on splitFields returning at least kRawFields entries, even for a
    // line with missing fields.
    const auto fields = lirex::splitFields(line, kRawFields);
    bank.positionings.push_back({fields[0], fields[1], fields[2]});
  }
  bank.presets = reply.presets;
  return bank;
}

// The sizes are compared first, so the loops can index b by a's counts. Positionings are compared
// after splitting, so only their fields count, not the raw line. Order matters throughout.
bool sameReading(const lirex::RuntimeBankReply& a, const lirex::RuntimeBankReply& b) {
  if (a.instrumentId != b.instrumentId || a.instrumentName != b.instrumentName ||
      a.instrumentList != b.instrumentList || a.positionings.size() != b.positionings.size() ||
      a.presets.size() != b.presets.size())
    return false;
  for (size_t i = 0; i < a.positionings.size(); ++i)
    if (lirex::splitFields(a.positionings[i], kRawFields) != lirex::splitFields(b.positionings[i], kRawFields))
      return false;
  for (size_t i = 0; i < a.presets.size(); ++i) {
    const lirex::StagedPreset& x = a.presets[i];
    const lirex::StagedPreset& y = b.presets[i];
    if (x.id != y.id || x.name != y.name || x.instrument != y.instrument || x.params.size() != y.params.size())
      return false;
    // Values are compared by their bytes, which is stricter than ==: 0.0 and -0.0 count as
    // different.
    for (size_t p = 0; p < x.params.size(); ++p)
      if (x.params[p].first != y.params[p].first ||
          std::memcmp(&x.params[p].second, &y.params[p].second, sizeof(double)) != 0)
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built with an explicit size, so zero bytes in the input do not end the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const lirex::RuntimeBankReply reply = lirex::readRuntimeBankReply(text);
  if (reply.outcome.find('\n') != std::string::npos) std::abort();
  // Runs before the outcome is looked at, so presets kept in a reply with any other outcome than
  // "ok" must satisfy it too.
  for (const lirex::StagedPreset& preset : reply.presets) {
    if (preset.id.empty() || preset.params.empty()) std::abort();
    for (const auto& param : preset.params)
      if (!std::isfinite(param.second)) std::abort();
  }
  // The round trip below always encodes "ok", so only a reply with that outcome can be compared
  // with it.
  if (reply.outcome != "ok") return 0;
  const lirex::StagedBank bank = describedBy(reply);
  // Aborting is how a broken property reaches the fuzzer as a crash; returning 0 only means that
  // the input passed.
  if (!sameReading(reply, lirex::readRuntimeBankReply(lirex::encodeRuntimeBankReply("ok", "", &bank)))) std::abort();
  return 0;
}
