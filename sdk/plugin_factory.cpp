/*
 * Keeps registered classes in a list and serves them to the host, which reads descriptions by
 * index and creates objects by class id. Registration copies the class record but keeps the
 * creator and its context as pointers. The factory is reference counted, and its destructor clears
 * the global pointer if that still names it.
 */
#include "sdk/plugin_factory.h"

#if !PENDULA_FULL_SDK

#include <cstring>

Steinberg::IPluginFactory* gPluginFactory = nullptr;

namespace Steinberg {

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) { FUNKNOWN_CTOR }

CPluginFactory::~CPluginFactory() {
  // The host released its last reference: the module must hand out a new one.
  if (gPluginFactory == this) gPluginFactory = nullptr;
  FUNKNOWN_DTOR
}

IMPLEMENT_REFCOUNT(CPluginFactory)

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj) {
  QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
  QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
  QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
  QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
  *obj = nullptr;
  return kNoInterface;
}

// The record may be discarded after the call, but the context must stay valid for as long as
// instances can be created.
bool CPluginFactory::registerClass(const PClassInfo2* info, FactoryCreateFunction createFunction, void* context) {
  if (!info || !createFunction) return false;
  classes.push_back(Entry{*info, createFunction, context});
  return true;
}

// With two classes, indexes 0 and 1 give an entry, while -1 and 2 give null. The pointer goes
// stale when a later registration grows the vector.
const CPluginFactory::Entry* CPluginFactory::entryAt(int32 index) const {
  if (index < 0 || index >= static_cast<int32>(classes.size())) return nullptr;
  return &classes[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (!info) return kInvalidArgument;
  *info = factoryInfo;
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return static_cast<int32>(classes.size()); }

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  const Entry* entry = entryAt(index);
  if (!info) return kInvalidArgument;
  if (!entry) return kInvalidArgument;
  *info = PClassInfo{};
  std::memcpy(info->cid, entry->info.cid, sizeof(TUID));
  info->cardinality = entry->info.cardinality;
  // The older record has fixed-size text fields, so each copy is bounded by the destination's
  // size.
  strncpy8(info->category, entry->info.category, PClassInfo::kCategorySize);
  strncpy8(info->name, entry->info.name, PClassInfo::kNameSize);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  const Entry* entry = entryAt(index);
  if (!info || !entry) return kInvalidArgument;
  *info = entry->info;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  const Entry* entry = entryAt(index);
  if (!info || !entry) return kInvalidArgument;
  info->fromAscii(entry->info);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (!cid || !iid || !obj) return kInvalidArgument;
  *obj = nullptr;
  for (const Entry& entry : classes) {
    // Class ids are raw 16-byte values that may contain zero bytes, so they are compared as
    // memory, not as strings. If an id was registered twice, the first entry wins.
    if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) != 0) continue;
    FUnknown* instance = entry.create(entry.context);
    if (!instance) return kOutOfMemory;
    // The new object starts with one reference; the caller gets its own
    // through queryInterface and ours is dropped.
    tresult result = instance->queryInterface(iid, obj);
    // After a successful query the count goes from 2 to 1, leaving the caller's reference; after a
    // failed one it reaches 0 and the object goes away.
    instance->release();
    if (result != kResultOk) *obj = nullptr;
    return result == kResultOk ? kResultOk : kNoInterface;
  }
  return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* /*context*/) { return kNotImplemented; }

}  // namespace Steinberg

#endif
