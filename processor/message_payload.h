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

// The most bytes each kind of payload may hold; a larger one counts as
// unreadable, so a hostile peer cannot make the processor copy or parse
// without bound. A preset id is a name; a bank request is four lines, among
// them a file path; a CC map (64 bindings) or a pad-override set (256 pads)
// is a few tens of KiB at most.
constexpr Steinberg::uint32 kMaxPresetIdPayloadBytes = 4096;
constexpr Steinberg::uint32 kMaxBankRequestPayloadBytes = 65536;
constexpr Steinberg::uint32 kMaxDocumentPayloadBytes = 1u << 20;

// The "json" payload's bytes, or nothing when the message has no attribute
// list, no readable payload or one of more than maxBytes.
std::optional<std::string> readJsonPayload(Steinberg::Vst::IMessage& message, Steinberg::uint32 maxBytes);

// Allocates a message with the payload and sends it to the peer; nothing is
// sent when no message can be allocated.
void sendJsonMessage(const Steinberg::Vst::ComponentBase& sender, const char* messageId, const void* bytes,
                     Steinberg::uint32 size);
inline void sendJsonMessage(const Steinberg::Vst::ComponentBase& sender, const char* messageId,
                            const std::string& text) {
  sendJsonMessage(sender, messageId, text.data(), static_cast<Steinberg::uint32>(text.size()));
}

}  // namespace lirex
