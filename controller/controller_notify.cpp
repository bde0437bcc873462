// Messages from the processor, handed to the parts their facts belong to:
// transport, host configuration, runtime diagnostics, lifecycle events, bank
// replies and the component state the host restored.
#include "controller/lirex_controller.h"

#include "ids/message_ids.h"
#include "state/state_stream.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <cstddef>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

constexpr uint32 kLongestLifecycleName = 63;
constexpr uint32 kLargestRuntimeReport = 65536;
// A reply describes one bank: its outcome, message, presets and positionings.
constexpr uint32 kLargestBankReply = 1u << 20;

struct Payload {
  const void* bytes = nullptr;
  uint32 size = 0;
  bool present = false;
};

// The binary attribute "json" of a message, when it has one.
Payload jsonPayload(IMessage& message) {
  Payload payload;
  IAttributeList* attributes = message.getAttributes();
  if (attributes && attributes->getBinary(message_id::kPayloadAttribute, payload.bytes, payload.size) == kResultOk &&
      payload.bytes)
    payload.present = true;
  return payload;
}

// A TransportFact from its raw bytes. The flag bytes are read as bytes and
// turned into proper bools: a raw byte other than 0 or 1 in a bool would be
// undefined behaviour.
TransportFact transportFactFromBytes(const void* bytes) {
  unsigned char raw[sizeof(TransportFact)];
  std::memcpy(raw, bytes, sizeof raw);
  for (size_t flag = offsetof(TransportFact, playing); flag <= offsetof(TransportFact, canSetTempo); ++flag)
    raw[flag] = raw[flag] != 0;
  TransportFact fact;
  std::memcpy(&fact, raw, sizeof fact);
  return fact;
}

}  // namespace

tresult PLUGIN_API LirexController::notify(IMessage* message) {
  const char* id = message ? message->getMessageID() : nullptr;
  if (!id) return EditControllerEx1::notify(message);
  const auto is = [id](const char* name) { return std::strcmp(id, name) == 0; };

  if (is(message_id::kRuntimeBankResult)) {
    const Payload payload = jsonPayload(*message);
    if (payload.present && payload.size <= kLargestBankReply)
      bankControl.adoptRuntimeBankReply(std::string(static_cast<const char*>(payload.bytes), payload.size));
  } else if (is(message_id::kLifecycle)) {
    const Payload payload = jsonPayload(*message);
    DiagnosticLifecycleKind kind{};
    // The name is compared whole: a NUL inside it would otherwise cut it.
    if (payload.present && payload.size >= 1 && payload.size <= kLongestLifecycleName &&
        !std::memchr(payload.bytes, '\0', payload.size) &&
        diagnosticLifecycleKindFromName(std::string(static_cast<const char*>(payload.bytes), payload.size).c_str(),
                                        kind))
      lifecycleFeed.emit(kind, -1);
  } else if (is(message_id::kTransport)) {
    const Payload payload = jsonPayload(*message);
    if (payload.present && payload.size == sizeof(TransportFact))
      transportFeed.adopt(transportFactFromBytes(payload.bytes));
  } else if (is(message_id::kSignal)) {
    // Signal taps are not shown by this product.
  } else if (is(message_id::kHostFacts)) {
    const Payload payload = jsonPayload(*message);
    if (payload.present && payload.size == sizeof(HostFacts)) {
      HostFacts facts;
      std::memcpy(&facts, payload.bytes, sizeof facts);
      hostFacts.adopt(facts);
    }
  } else if (is(message_id::kComponentState)) {
    const Payload payload = jsonPayload(*message);
    if (payload.present && payload.size <= kMaxStateStreamBytes)
      restoreComponentState(std::string(static_cast<const char*>(payload.bytes), payload.size),
                            RestoreSource::Processor);
  } else if (is(message_id::kRuntimeDiagnostics)) {
    const Payload payload = jsonPayload(*message);
    if (payload.present && payload.size >= 1 && payload.size <= kLargestRuntimeReport)
      hostFacts.adoptRuntimeReport(payload.bytes, payload.size);
  } else {
    return EditControllerEx1::notify(message);
  }
  return kResultOk;
}

}  // namespace lirex
