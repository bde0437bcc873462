// Sound packs and pad overrides as this processor handles them. Its engine
// holds no runtime bank and accepts none; pad-override sets are kept and
// travel with the component state. Main thread.
#include "processor/processor.h"

#include "banks/sampler_pad_overrides_json.h"
#include "messages/message_ids.h"
#include "processor/message_payload.h"
#include "processor/runtime_bank_request.h"
#include "state/state_chunk.h"

namespace lirex {

void LirexProcessor::handleRuntimeBankRequest(const std::string& text) {
  const RuntimeBankRequest request = parseRuntimeBankRequest(text);
  if (request.path.empty()) {
    sendJsonMessage(*this, message_id::kRuntimeBankResult, runtimeBankReplyText(kBankMissing, std::string()));
    return;
  }
  // A folder to load needs the sound-pack loader, which this build does not
  // contain yet: such a request gets no reply.
}

void LirexProcessor::handlePadOverrides(const std::string& document) {
  SamplerPadOverrides set;
  // An invalid document, or a set the engine refuses, leaves the current set.
  if (parseSamplerPadOverridesJson(document.data(), document.size(), set)) engine.publishSamplerPadOverrides(set);
}

void LirexProcessor::restoreSoundPackState(const StateChunk& chunk) {
  // A restored state without pads clears them.
  engine.publishSamplerPadOverrides(chunk.padOverridesPresent ? chunk.padOverrides : SamplerPadOverrides());
  // A state that names a bank folder replaces whatever bank was loaded.
  if (chunk.bank.present && chunk.bank.locatorPresent) engine.publishRuntimeBank(nullptr);
  engine.recallSampleBank(chunk);
}

}  // namespace lirex
