// Sound packs and pad overrides as this processor handles them: pack folders
// are loaded and validated completely, but this engine accepts no bank, so
// every load ends refused and no bank reference is saved; pad-override sets
// are kept and travel with the component state. Main thread: the loader
// reads whole files and allocates freely, which the audio thread never may.
#include "processor/processor.h"

#include "banks/runtime_bank_loader.h"
#include "banks/sampler_pad_overrides_json.h"
#include "ids/message_ids.h"
#include "processor/message_payload.h"
#include "processor/runtime_bank_reference.h"
#include "processor/runtime_bank_request.h"
#include "state/state_chunk.h"

#include <memory>

namespace lirex {

namespace {
// This processor's engine publishes no arena size: the loader sets no limit.
constexpr uint64_t kNoArenaLimit = 0;
}  // namespace

uint32_t LirexProcessor::loadRuntimeBankFromPath(const std::string& path, const std::string& source,
                                                 const std::string& instrument, std::string& message) {
  RuntimeBankLoad load = loadRuntimeBank(path, kNoArenaLimit, instrument);
  message = std::move(load.error);
  uint32_t outcome = load.outcome;
  if (outcome == kBankOk) {
    if (engine.publishRuntimeBank(std::make_shared<const StagedBank>(std::move(load.bank)))) return kBankOk;
    outcome = kBankTooLarge;
    message = "the engine refused the staged bank (arena capacity)";
  }
  engine.recordRuntimeBankFailure(outcome, message.c_str(), source.c_str());
  reportRuntimeDiagnostics(false);
  return outcome;
}

void LirexProcessor::rememberRuntimeBank(const std::string& source, const std::string& locator,
                                         const std::string& sha256, const std::string& instrument) {
  bankSource = source;
  bankLocator = locator;
  bankSha256 = sha256;
  bankInstrument = instrument;
}

void LirexProcessor::handleRuntimeBankRequest(const std::string& text) {
  const RuntimeBankRequest request = parseRuntimeBankRequest(text);
  uint32_t outcome = kBankMissing;  // an empty path names nothing to load
  std::string message;
  std::shared_ptr<const StagedBank> accepted;
  if (!request.path.empty()) {
    outcome = loadRuntimeBankFromPath(request.path, request.source, request.instrument, message);
    if (outcome == kBankOk) {
      accepted = engine.runtimeBank();
      rememberRuntimeBank(request.source, request.path, request.sha256,
                          accepted ? accepted->instrumentId : request.instrument);
    }
  }
  sendJsonMessage(*this, message_id::kRuntimeBankResult, runtimeBankReplyText(outcome, message, accepted.get()));
}

void LirexProcessor::handlePadOverrides(const std::string& document) {
  SamplerPadOverrides set;
  // An invalid document, or a set the engine refuses, leaves the current set.
  if (parseSamplerPadOverridesJson(document.data(), document.size(), set)) engine.publishSamplerPadOverrides(set);
}

void LirexProcessor::writeSoundPackState(StateChunk& document) const {
  const std::shared_ptr<const StagedBank> held = engine.runtimeBank();
  document.bank = runtimeBankReference(held.get(), bankSource, bankLocator, loadedPresetId);
  if (const std::shared_ptr<const SamplerPadOverrides> pads = engine.samplerPadOverrides())
    document.padOverrides = *pads;
}

void LirexProcessor::restoreSoundPackState(const StateChunk& chunk) {
  // A restored state without pads clears them.
  engine.publishSamplerPadOverrides(chunk.padOverrides.value_or(SamplerPadOverrides()));

  if (chunk.bank) {
    const StateBankRef& reference = *chunk.bank;
    const std::string folder = restoredBankFolder(reference);
    if (!folder.empty()) {
      std::string message;
      if (loadRuntimeBankFromPath(folder, reference.source, reference.instrument, message) == kBankOk) {
        rememberRuntimeBank(reference.source, folder, reference.sha256, reference.instrument);
        return;
      }
      rememberRuntimeBank({}, {}, {}, {});  // an earlier bank is withdrawn below
    }
  }
  // A state that names a bank folder replaces whatever bank was loaded.
  if (!bankLocator.empty() || (chunk.bank && chunk.bank->locatorPresent())) engine.publishRuntimeBank(nullptr);
  engine.recallSampleBank(chunk.bank ? chunk.bank->id : "");
}

}  // namespace lirex
