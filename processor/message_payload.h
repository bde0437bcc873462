// The processor's side of the message channel with the edit controller:
// every message carries at most one payload, the byte-array attribute "json"
// (JSON text, a line-oriented text or a raw record, whatever the message
// says). Main thread.
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/vstcomponentbase.h"

#include <optional>
#include <string>

namespace lirex {

// The "json" payload's bytes, or nothing when the message has no attribute
// list or no readable payload.
std::optional<std::string> readJsonPayload(Steinberg::Vst::IMessage& message);

// Allocates a message with the payload and sends it to the peer; nothing is
// sent when no message can be allocated.
void sendJsonMessage(const Steinberg::Vst::ComponentBase& sender, const char* messageId, const void* bytes,
                     Steinberg::uint32 size);
inline void sendJsonMessage(const Steinberg::Vst::ComponentBase& sender, const char* messageId,
                            const std::string& text) {
  sendJsonMessage(sender, messageId, text.data(), static_cast<Steinberg::uint32>(text.size()));
}

}  // namespace lirex
