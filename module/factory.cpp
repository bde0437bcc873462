// GetPluginFactory: the module's single class factory with its two classes,
// the processor first and then the controller.
#include "ids/class_ids.h"
#include "module/guarded_instances.h"
#include "sdk/module_entry.h"
#include "sdk/plugin_factory.h"

#include "pendula/build_settings.h"

using namespace Steinberg;

namespace lirex {
namespace {

const PFactoryInfo factoryInfo(kVendorName, PENDULA_VENDOR_URL, PENDULA_VENDOR_EMAIL, PFactoryInfo::kUnicode);

// A function-local static is built on the first call and lasts as long as the module, so the
// address given to registerClass stays valid.
const PClassInfo2& processorClassInfo() {
  // toTUID points into the temporary FUID, which lives only until this full expression ends;
  // storing that pointer for later use would leave it dangling.
  static const PClassInfo2 info(
      FUID(kProcessorUidWords[0], kProcessorUidWords[1], kProcessorUidWords[2], kProcessorUidWords[3]).toTUID(),
      PClassInfo::kManyInstances, kVstAudioEffectClass, kProductName, Vst::kDistributable, kProductSubCategories,
      "", kProductVersion, kClassSdkVersion);
  return info;
}

const PClassInfo2& controllerClassInfo() {
  static const PClassInfo2 info(
      FUID(kControllerUidWords[0], kControllerUidWords[1], kControllerUidWords[2], kControllerUidWords[3]).toTUID(),
      PClassInfo::kManyInstances, kVstComponentControllerClass, kControllerName, 0, "", "", kProductVersion,
      kClassSdkVersion);
  return info;
}

}  // namespace
}  // namespace lirex

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() {
  if (!gPluginFactory) {
    // The new factory's initial reference belongs to this first caller.
    auto* factory = new CPluginFactory(lirex::factoryInfo);
    factory->registerClass(&lirex::processorClassInfo(), lirex::createGuardedProcessor);
    factory->registerClass(&lirex::controllerClassInfo(), lirex::createGuardedController);
    // Published only after both registrations, so the shared pointer never names a factory that
    // still lacks a class.
    gPluginFactory = factory;
  } else {
    // Each further caller gets its own reference: two calls need two releases.
    gPluginFactory->addRef();
  }
  return gPluginFactory;
}
