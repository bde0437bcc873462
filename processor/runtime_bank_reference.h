// The runtime bank as the component state names it: the reference a saved
// state carries for the bank the engine holds, and the folder a restored
// reference asks to load. Main thread.
#pragma once

#include "records/staged_bank.h"
#include "state/state_chunk.h"

#include <optional>
#include <string>

namespace lirex {

// The reference for a bank the engine holds, loaded from locator with the
// given source; nothing without a bank or a source. presetId may be empty.
std::optional<StateBankRef> runtimeBankReference(const StagedBank* held, const std::string& source,
                                                 const std::string& locator, const std::string& presetId);

// The folder a restored reference names for loading, empty when it names
// none (no locator, or the source "embedded"). A hosted bank lives in the
// hosted-bank cache under its digest; the locator then is its address, so
// without a usable digest or cache the locator is all there is to try.
std::string restoredBankFolder(const StateBankRef& reference);

}  // namespace lirex
