/*
 * Copies payload bytes out of received messages and wraps outgoing bytes in new ones, with
 * explicit sizes throughout, so embedded NULs survive.
 */
#include "processor/message_payload.h"

#include "ids/message_ids.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

std::optional<std::string> readJsonPayload(IMessage& message, uint32 maxBytes) {
  IAttributeList* attributes = message.getAttributes();
  if (!attributes) return std::nullopt;
  const void* bytes = nullptr;
  uint32 size = 0;
  if (attributes->getBinary(message_id::kPayloadAttribute, bytes, size) != kResultOk) return std::nullopt;
  // Checked before the copy, so an oversized payload costs no allocation.
  if (size > maxBytes) return std::nullopt;
  // An empty payload is a valid empty string, even with a null pointer; only unreadable ones give
  // nullopt.
  if (size == 0) return std::string();
  if (!bytes) return std::nullopt;
  return std::string(static_cast<const char*>(bytes), size);
}

void sendJsonMessage(const ComponentBase& sender, const char* messageId, const void* bytes, uint32 size) {
  IMessage* message = sender.allocateMessage();
  if (!message) return;
  message->setMessageID(messageId);
  // Without an attribute list the message still goes out, carrying no payload.
  if (IAttributeList* attributes = message->getAttributes()) attributes->setBinary(message_id::kPayloadAttribute, bytes, size);
  sender.sendMessage(message);
  message->release();
}

}  // namespace lirex
