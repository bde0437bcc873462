/*
 * Records incoming connection messages as self-contained copies, and builds and sends messages the
 * other way. Both directions use the same two attribute names, so what sendToConnection attaches
 * is what notify looks for.
 */
#include "tools/harness/recording_peer.h"

#include "ids/message_ids.h"
#include "sdk/hosting/host_objects.h"

#include "pluginterfaces/base/smartpointer.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::harness {

RecordingPeer::RecordingPeer() { FUNKNOWN_CTOR }
RecordingPeer::~RecordingPeer() { FUNKNOWN_DTOR }
IMPLEMENT_FUNKNOWN_METHODS(RecordingPeer, IConnectionPoint, IConnectionPoint::iid)

tresult PLUGIN_API RecordingPeer::notify(IMessage* message) {
  Received entry;
  // A null identifier becomes an empty one, since a std::string cannot be built from null.
  entry.id = message->getMessageID() ? message->getMessageID() : "";
  if (IAttributeList* attributes = message->getAttributes()) {
    const void* data = nullptr;
    uint32 size = 0;
    // The bytes belong to the attribute list, so they are copied to outlive the message. A missing
    // attribute leaves json unset, which differs from an empty payload.
    if (attributes->getBinary(lirex::message_id::kPayloadAttribute, data, size) == kResultOk)
      entry.json.emplace(static_cast<const char*>(data), size);
    int64 reset = 0;
    if (attributes->getInt(lirex::message_id::kResetAttribute, reset) == kResultOk) entry.reset = reset;
  }
  received.push_back(entry);
  return kResultOk;
}

std::vector<RecordingPeer::Received> RecordingPeer::withId(const std::string& id) const {
  std::vector<Received> found;
  for (const Received& entry : received)
    if (entry.id == id) found.push_back(entry);
  return found;
}

tresult sendToConnection(IConnectionPoint& to, const char* id, const std::optional<std::string>& json,
                         std::optional<int64> reset) {
  // owned takes over the reference from new without adding one, so the message is released on
  // return unless the receiver kept its own.
  auto message = owned(new hosting::HostMessage());
  message->setMessageID(id);
  if (json)
    message->getAttributes()->setBinary(lirex::message_id::kPayloadAttribute, json->data(),
                                        static_cast<uint32>(json->size()));
  if (reset) message->getAttributes()->setInt(lirex::message_id::kResetAttribute, *reset);
  return to.notify(message);
}

}  // namespace pendula::harness
