// CPluginFactory: the class factory a module hands to its host.
//
// Debian's SDK copy has the factory interfaces (IPluginFactory, 2 and 3) and
// the PFactoryInfo/PClassInfo2 records, but not the helper class that keeps
// the registered classes; this is our equivalent. With a full SDK checkout the
// SDK's own class is used instead.
#pragma once

#if PENDULA_FULL_SDK
#include "public.sdk/source/main/pluginfactory.h"
#else

#include "pluginterfaces/base/ipluginbase.h"

#include <vector>

namespace Steinberg {

// Creates one instance of a registered class; the context argument is the
// one given at registration.
using FactoryCreateFunction = FUnknown* (*)(void* context);

class CPluginFactory : public IPluginFactory3 {
 public:
  explicit CPluginFactory(const PFactoryInfo& info);
  virtual ~CPluginFactory();

  // Registers a class; classes are reported in registration order.
  bool registerClass(const PClassInfo2* info, FactoryCreateFunction createFunction, void* context = nullptr);

  DECLARE_FUNKNOWN_METHODS

  // IPluginFactory
  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
  int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
  tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;
  // IPluginFactory2
  tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;
  // IPluginFactory3
  tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
  tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

 private:
  struct Entry {
    PClassInfo2 info;
    FactoryCreateFunction create;
    void* context;
  };
  const Entry* entryAt(int32 index) const;

  PFactoryInfo factoryInfo;
  std::vector<Entry> classes;
};

}  // namespace Steinberg

// The module's one factory, as the module entry functions and hosts expect it.
extern Steinberg::IPluginFactory* gPluginFactory;

#endif
