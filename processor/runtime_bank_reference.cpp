#include "processor/runtime_bank_reference.h"

#include "banks/hosted_bank.h"

#include <cstring>

namespace lirex {

std::optional<StateBankRef> runtimeBankReference(const StagedBank* held, const std::string& source,
                                                 const std::string& locator, const std::string& presetId) {
  if (!held || source.empty()) return std::nullopt;
  StateBankRef reference;
  setBankRefText(reference.id, held->id);
  setBankRefText(reference.bankVersion, held->version);
  setBankRefText(reference.sha256, held->sha256);
  setBankRefText(reference.source, source);
  setBankRefText(reference.locator, locator);
  setBankRefText(reference.instrument, held->instrumentId);
  setBankRefText(reference.presetId, presetId);
  return reference;
}

std::string restoredBankFolder(const StateBankRef& reference) {
  if (!reference.locatorPresent() || std::strcmp(reference.source, "embedded") == 0) return {};
  // Cache folders are named by a pin and nothing else: a restored text that
  // is none ("../elsewhere") must not lead out of the cache.
  if (std::strcmp(reference.source, "hosted") == 0 && isSha256Pin(reference.sha256)) {
    const std::string root = hostedBankCacheRoot();
    if (!root.empty()) return root + "/" + reference.sha256;
  }
  return reference.locator;
}

}  // namespace lirex
