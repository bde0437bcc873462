/*
 * Builds the controller from its parts and carries it from initialize to terminate. Initialize
 * fills the SDK's parameter, unit and program tables, then starts a 30 Hz clock that calls
 * tickCadence through a static callback, which the editor view receives too. Texts for the page
 * leave through the page bridge's sink, and messages to the processor through sendToProcessor.
 */
#include "controller/lirex_controller.h"

#include "controller/bank_bridge.h"
#include "editor/cadence_clock.h"
#include "editor/web_view_plug_view.h"
#include "ids/message_ids.h"
#include "params/factory_presets.h"
#include "params/lirex_parameter.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/gui/iplugview.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

LirexController::LirexController() : LirexController(systemMonotonicNanos) {}

// bankControl keeps a raw pointer to the object bankBridge owns, so bankBridge must stay declared
// before it: built first, destroyed last.
LirexController::LirexController(MonotonicNanosClock lifecycleClock)
    : lifecycleFeed(std::move(lifecycleClock), pageBridge, feeds),
      transportFeed(pageBridge, lifecycleFeed, feeds),
      hostFacts(pageBridge, lifecycleFeed),
      bankBridge(std::make_unique<BankBridge>(*this)),
      bankControl(bankBridge.get()) {}

// A host that releases the controller without terminating it must not leave
// a timer calling into freed memory.
LirexController::~LirexController() { stopCadenceClock(); }

tresult PLUGIN_API LirexController::initialize(FUnknown* context) {
  const tresult result = EditControllerEx1::initialize(context);
  // After a failed base initialize nothing is published and no clock runs.
  if (result != kResultOk) return result;
  hostFacts.captureIdentity(context);
  publishParameters();
  publishFactoryPresets();
  refreshPresetState();
  lifecycleFeed.emit(DiagnosticLifecycleKind::Created, -1);
  // Started last, so no tick precedes the published parameters and presets.
  startCadenceClock(context);
  return kResultOk;
}

tresult PLUGIN_API LirexController::terminate() {
  lifecycleFeed.emit(DiagnosticLifecycleKind::Destroyed, -1);
  // The clock stops before the base class tears down, so no tick reaches a terminated controller.
  stopCadenceClock();
  return EditControllerEx1::terminate();
}

IPlugView* PLUGIN_API LirexController::createView(FIDString name) {
  if (!name || std::strcmp(name, ViewType::kEditor) != 0) return nullptr;
  return createWebViewEditor(this, {&LirexController::cadenceClockTick, this}, nullptr, editorZoom);
}

void LirexController::publishParameters() {
  // The container takes ownership of each new parameter.
  for (const lirex_param_desc& desc : LIREX_PARAMS) parameters.addParameter(new LirexParameter(desc));
}

void LirexController::publishFactoryPresets() {
  addUnit(new Unit(STR16("Root"), kRootUnitId, kNoParentUnitId, kFactoryProgramListId));

  auto* list = new ProgramList(STR16("Factory Presets"), kFactoryProgramListId, kRootUnitId);
  // Programs are added in table order, so a program's index in the list is its preset's index in
  // the table.
  for (const lirex_factory_preset& preset : LIREX_FACTORY_PRESETS) {
    String128 name{};
    UString(name, str16BufferSize(String128)).fromAscii(preset.name);
    list->addProgram(name);
  }
  addProgramList(list);

  // Hosts load presets through the program-change parameter; it is a
  // selector, not something to record as automation.
  Parameter* programChange = list->getParameter();
  programChange->getInfo().flags &= ~ParameterInfo::kCanAutomate;
  parameters.addParameter(programChange);
}

void LirexController::startCadenceClock(FUnknown* hostContext) {
  // Starting again would overwrite the handle of a running clock, which could then no longer be
  // stopped.
  if (cadenceClock) return;
  HostRunLoopScope runLoop(hostContext);
  cadenceClock = lirexStartCadenceClock(&LirexController::cadenceClockTick, this, 1.0 / kCadenceHz);
}

void LirexController::stopCadenceClock() {
  lirexStopCadenceClock(cadenceClock);
  // Clearing the handle keeps the destructor from stopping the same clock again after terminate,
  // and lets a later initialize start a new one.
  cadenceClock = nullptr;
}

// The cast is valid only because both registrations pass a LirexController pointer, not one to a
// base class.
void LirexController::cadenceClockTick(void* controller) { static_cast<LirexController*>(controller)->tickCadence(); }

void LirexController::setBridgeSink(Sink sink) { pageBridge.setSink(std::move(sink)); }

tresult LirexController::sendToProcessor(const char* messageId, const std::string* payload) {
  IMessage* message = allocateMessage();
  if (!message) return kOutOfMemory;
  message->setMessageID(messageId);
  // A null payload sends the bare message id.
  if (payload && message->getAttributes())
    message->getAttributes()->setBinary(message_id::kPayloadAttribute, payload->data(), static_cast<uint32>(payload->size()));
  const tresult result = sendMessage(message);
  // The allocated message is ours to release, whether or not the send succeeded.
  message->release();
  return result;
}

}  // namespace lirex
