#include "controller/diagnostic_bridge_exports.h"

#include "controller/lirex_controller.h"
#include "editor/ui_root.h"

#include <string>

using namespace Steinberg;

namespace {

constexpr int32_t kDiagnosticBridgeAbiVersion = 2;

// The controller behind object, when it is an edit controller of this very
// module: FObject's interface id is generated per module, so another
// module's controller of the same class name does not answer it.
lirex::LirexController* ourController(FUnknown* object) {
  if (!object) return nullptr;
  Vst::IEditController* editController = nullptr;
  if (object->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&editController)) != kResultOk ||
      !editController)
    return nullptr;
  // The caller's own reference keeps the controller alive during the call.
  editController->release();
  FObject* instance = FObject::unknownToObject(object);
  if (!instance || !instance->isA(lirex::LirexController::getFClassID())) return nullptr;
  return static_cast<lirex::LirexController*>(instance);
}

// Runs body and reports 1, or 0 if it threw: nothing crosses into the caller.
template <class Body>
int32_t guarded(Body&& body) {
  try {
    body();
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" int32_t lirexDiagnosticBridgeAbiVersion() { return kDiagnosticBridgeAbiVersion; }

extern "C" int32_t lirexInstallDiagnosticBridgeSink(FUnknown* object, LirexDiagnosticBridgeSink sink, void* user) {
  lirex::LirexController* controller = ourController(object);
  if (!controller) return 0;
  return guarded([&] {
    if (!sink) {
      controller->setBridgeSink(nullptr);
      return;
    }
    controller->setBridgeSink([sink, user](const std::string& message) { sink(user, message.c_str(), message.size()); });
  });
}

extern "C" int32_t lirexDeliverDiagnosticBridgeMessage(FUnknown* object, const char* bytes, size_t count) {
  if (!bytes) return 0;
  lirex::LirexController* controller = ourController(object);
  if (!controller) return 0;
  return guarded([&] { controller->handleBridgeMessage(bytes, count); });
}

extern "C" int32_t lirexTickDiagnosticCadence(FUnknown* object) {
  lirex::LirexController* controller = ourController(object);
  if (!controller) return 0;
  return guarded([&] { controller->tickCadence(); });
}

extern "C" const char* lirexPluginUiRootForDiagnostics() {
  thread_local std::string root;
  try {
    root = lirex::pluginUiRoot();
  } catch (...) {
    root.clear();
  }
  return root.c_str();
}
