// The sound-pack loader: validates a pack folder completely (containment of
// every path, declared sizes, SHA-256 digests, document formats), decodes the
// samples it needs into one mono pool and stages the zones of one instrument
// or kit.
//
// [main-thread, may allocate, reads files] It reads whole files and
// allocates freely, so it is never called from the audio thread. Its callers
// are the processor's message handler and its state restore.
#pragma once

#include "records/staged_bank.h"

#include <cstdint>
#include <string>

namespace lirex {

struct RuntimeBankLoad {
  RuntimeBankOutcome outcome = kBankMissing;
  StagedBank bank;
  std::string error;  // empty on success
};

// arenaFrames is the largest sample pool the kernel can take, in frames (0:
// no limit); instrument names the instrument or kit to stage (empty: the
// first one that has a document).
RuntimeBankLoad loadRuntimeBank(const std::string& root, uint64_t arenaFrames, const std::string& instrument);

}  // namespace lirex
