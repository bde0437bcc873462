/*
 * Implements the host's side of messaging with a plug-in, as reference-counted objects. A plug-in
 * asks the application object for a message or an attribute list by interface id, fills it through
 * typed setters and reads it back through the matching getters. Each message creates its own
 * attribute list and holds one reference to it until the message is destroyed. Values sit in a map
 * from id to variant, so storing under an id that is already used replaces both the old value and
 * its type.
 */
#include "sdk/hosting/host_objects.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::hosting {

// ---------------------------------------------------------------- attributes

HostAttributeList::HostAttributeList() { FUNKNOWN_CTOR }
HostAttributeList::~HostAttributeList() { FUNKNOWN_DTOR }
IMPLEMENT_FUNKNOWN_METHODS(HostAttributeList, IAttributeList, IAttributeList::iid)

tresult PLUGIN_API HostAttributeList::setInt(AttrID id, int64 value) {
  if (!id) return kInvalidArgument;
  values[id] = value;
  return kResultTrue;
}

tresult PLUGIN_API HostAttributeList::getInt(AttrID id, int64& value) {
  if (!id) return kInvalidArgument;
  auto it = values.find(id);
  // A value stored under another type counts as missing and is not converted: after setFloat,
  // getInt on the same id returns kResultFalse and leaves value untouched.
  if (it == values.end() || !std::holds_alternative<int64>(it->second)) return kResultFalse;
  value = std::get<int64>(it->second);
  return kResultTrue;
}

tresult PLUGIN_API HostAttributeList::setFloat(AttrID id, double value) {
  if (!id) return kInvalidArgument;
  values[id] = value;
  return kResultTrue;
}

tresult PLUGIN_API HostAttributeList::getFloat(AttrID id, double& value) {
  if (!id) return kInvalidArgument;
  auto it = values.find(id);
  if (it == values.end() || !std::holds_alternative<double>(it->second)) return kResultFalse;
  value = std::get<double>(it->second);
  return kResultTrue;
}

tresult PLUGIN_API HostAttributeList::setString(AttrID id, const TChar* string) {
  if (!id || !string) return kInvalidArgument;
  // The text is copied up to its zero terminator, so the caller's buffer may go away after the
  // call.
  values[id] = std::u16string(reinterpret_cast<const char16_t*>(string));
  return kResultTrue;
}

tresult PLUGIN_API HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
  if (!id || !string) return kInvalidArgument;
  auto it = values.find(id);
  if (it == values.end() || !std::holds_alternative<std::u16string>(it->second)) return kResultFalse;
  const std::u16string& text = std::get<std::u16string>(it->second);
  // The size arrives in bytes but the copy counts 16-bit units. With 8 bytes the capacity is 4, so
  // at most 3 units are copied and the fourth holds the terminator. Longer text is cut, and the
  // call still returns kResultTrue.
  uint32 capacity = sizeInBytes / sizeof(TChar);
  if (capacity == 0) return kResultFalse;
  size_t count = std::min<size_t>(text.size(), capacity - 1);
  std::memcpy(string, text.data(), count * sizeof(TChar));
  string[count] = 0;
  return kResultTrue;
}

tresult PLUGIN_API HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
  if (!id || (!data && sizeInBytes > 0)) return kInvalidArgument;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Null data gets here only with size 0, which makes an empty range and stores an empty vector.
  values[id] = std::vector<unsigned char>(bytes, bytes + sizeInBytes);
  return kResultTrue;
}

tresult PLUGIN_API HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
  if (!id) return kInvalidArgument;
  auto it = values.find(id);
  if (it == values.end() || !std::holds_alternative<std::vector<unsigned char>>(it->second)) return kResultFalse;
  const auto& bytes = std::get<std::vector<unsigned char>>(it->second);
  // An empty payload still needs a valid address for readers that check it.
  static const unsigned char kEmpty = 0;
  // The caller receives a pointer into the stored vector, not a copy. It stays valid until this id
  // is set again or the list is destroyed.
  data = bytes.empty() ? &kEmpty : bytes.data();
  sizeInBytes = static_cast<uint32>(bytes.size());
  return kResultTrue;
}

// ------------------------------------------------------------------ messages

HostMessage::HostMessage() : attributes(new HostAttributeList()) { FUNKNOWN_CTOR }
HostMessage::~HostMessage() {
  // Drops the reference taken at construction. A list that someone else has also referenced
  // outlives the message.
  attributes->release();
  FUNKNOWN_DTOR
}
IMPLEMENT_FUNKNOWN_METHODS(HostMessage, IMessage, IMessage::iid)

FIDString PLUGIN_API HostMessage::getMessageID() { return hasId ? messageId.c_str() : nullptr; }

void PLUGIN_API HostMessage::setMessageID(FIDString id) {
  // Kept apart from the text so that a null id reads back as null, while an empty id reads back as
  // an empty string.
  hasId = id != nullptr;
  messageId = id ? id : "";
}

// The pointer is lent without adding a reference, so a caller that keeps it beyond the message
// must add its own.
IAttributeList* PLUGIN_API HostMessage::getAttributes() { return attributes; }

// -------------------------------------------------------------- application

HostApplication::HostApplication(std::u16string name) : hostName(std::move(name)) { FUNKNOWN_CTOR }
HostApplication::~HostApplication() { FUNKNOWN_DTOR }
IMPLEMENT_FUNKNOWN_METHODS(HostApplication, IHostApplication, IHostApplication::iid)

tresult PLUGIN_API HostApplication::getName(String128 name) {
  if (!name) return kInvalidArgument;
  if (nameUnavailable) return kResultFalse;
  // String128 holds 128 units, so 127 are left for the name and one for the terminator.
  size_t count = std::min<size_t>(hostName.size(), 127);
  std::memcpy(name, hostName.data(), count * sizeof(TChar));
  name[count] = 0;
  return kResultTrue;
}

tresult PLUGIN_API HostApplication::createInstance(TUID cid, TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  FUnknown* created = nullptr;
  // Class id and interface id must name the same interface. The new object's initial reference
  // passes to the caller, who has to release it.
  if (FUnknownPrivate::iidEqual(cid, IMessage::iid) && FUnknownPrivate::iidEqual(iid, IMessage::iid))
    created = static_cast<IMessage*>(new HostMessage());
  else if (FUnknownPrivate::iidEqual(cid, IAttributeList::iid) && FUnknownPrivate::iidEqual(iid, IAttributeList::iid))
    created = static_cast<IAttributeList*>(new HostAttributeList());
  if (!created) return kResultFalse;
  *obj = created;
  return kResultTrue;
}

}  // namespace pendula::hosting
