// The messages the processor accepts from the edit controller. Each carries
// at most the "json" payload (and "lirex.diag.transportPoll" its integer
// "reset"); a catalogue message whose payload cannot be read, or is larger
// than its kind may be (message_payload.h), is ignored.
// Main thread.
#include "processor/processor.h"

#include "ccmap/cc_map_json.h"
#include "ids/message_ids.h"
#include "processor/message_payload.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

tresult PLUGIN_API LirexProcessor::notify(IMessage* message) {
  const char* id = message ? message->getMessageID() : nullptr;
  if (!id) return AudioEffect::notify(message);
  const auto is = [id](const char* name) { return std::strcmp(id, name) == 0; };

  if (is(message_id::kTransportPoll)) {
    // A reset asks for the transport afresh; this processor reports none, so
    // there is no last fact to forget.
  } else if (is(message_id::kFeedDrain) || is(message_id::kResetCounters)) {
    // The processor keeps no feeds and no counters of its own.
  } else if (is(message_id::kPresetLoaded)) {
    loadedPresetId = readJsonPayload(*message, kMaxPresetIdPayloadBytes).value_or(std::string());
  } else if (is(message_id::kLoadRuntimeBank)) {
    if (const auto request = readJsonPayload(*message, kMaxBankRequestPayloadBytes)) handleRuntimeBankRequest(*request);
  } else if (is(message_id::kPadOverrides)) {
    if (const auto document = readJsonPayload(*message, kMaxDocumentPayloadBytes)) handlePadOverrides(*document);
  } else if (is(message_id::kStageResourceSlot)) {
    return kResultFalse;  // resource slots are not supported
  } else if (is(message_id::kCcMap)) {
    CcMap received;
    const auto document = readJsonPayload(*message, kMaxDocumentPayloadBytes);
    if (document && parseCcMapJson(document->data(), document->size(), received)) ccMap = received;
  } else {
    // The SDK reads a text message's attributes without looking.
    if (!message->getAttributes()) return kResultFalse;
    return AudioEffect::notify(message);
  }
  return kResultOk;
}

}  // namespace lirex
