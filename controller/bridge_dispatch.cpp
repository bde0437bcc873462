// The page's messages: the type is read first, then the record it carries,
// which its handler in the table below acts on.
#include "controller/lirex_controller.h"

#include "controller/bank_bridge.h"
#include "controller/bridge_message.h"
#include "controller/bridge_texts.h"
#include "ids/log_prefix.h"
#include "params/factory_presets.h"
#include "state/state_writer.h"

#include <climits>
#include <cmath>
#include <cstdio>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

// The parameter a page message names by path, or null.
const lirex_param_desc* namedParameter(const std::string& path) { return lirex_param_by_path(path.c_str()); }

// The note truncated toward zero; values outside int (or NaN) would make
// the plain conversion undefined, so they saturate (NaN gives 0).
int truncatedNote(double note) {
  if (std::isnan(note)) return 0;
  if (note <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (note >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(note);
}

// The editor cannot play notes into the processor; the line helps whoever is
// debugging the page.
void logNote(const char* type, const NoteMessage& message) {
  std::fprintf(stderr, "%sbridge %s note=%d\n", kLogPrefix, type, truncatedNote(message.note));
}

}  // namespace

// One message type: its handler reads the record the type carries (false
// when the text does not parse) and acts on it.
struct LirexController::BridgeRoute {
  std::string_view type;
  bool (*dispatch)(LirexController& controller, const char* text, size_t length);
};

template <class Record, void (LirexController::*Handle)(const Record&)>
bool LirexController::dispatchRecord(LirexController& controller, const char* text, size_t length) {
  Record record;
  if (!parseBridgeMessage(text, length, record)) return false;
  (controller.*Handle)(record);
  return true;
}

template <void (LirexController::*Handle)()>
bool LirexController::dispatchBare(LirexController& controller, const char* /*text*/, size_t /*length*/) {
  (controller.*Handle)();
  return true;
}

const LirexController::BridgeRoute* LirexController::findBridgeRoute(std::string_view type) {
  using C = LirexController;
  static constexpr BridgeRoute kRoutes[] = {
      {"lirex.ready", &dispatchBare<&C::sendHello>},
      {"lirex.diag.stimulus", &dispatchRecord<StimulusMessage, &C::acceptStimulus>},
      {"lirex.diag.unsubscribe", &dispatchBare<&C::unsubscribeFromPage>},
      {"lirex.diag.subscribe", &dispatchRecord<FeedSubscribeMessage, &C::subscribeFromPage>},
      {"lirex.loadFactoryPreset", &dispatchRecord<FactoryPresetMessage, &C::loadFactoryPresetFromPage>},
      {"lirex.getBankState", &dispatchBare<&C::sendBankStateToPage>},
      {"lirex.loadBank", &dispatchRecord<BankLoadRequest, &C::loadBankFromPage>},
      {"lirex.loadBankPreset", &dispatchRecord<BankPresetRequest, &C::loadBankPresetFromPage>},
      {"lirex.pickFolder", &dispatchBare<&C::pickFolderFromPage>},
      {"lirex.setPadOverrides", &dispatchRecord<PadOverridesRequest, &C::setPadOverridesFromPage>},
      {"lirex.setParam", &dispatchRecord<SetParamMessage, &C::setParamFromPage>},
      {"lirex.setZoom", &dispatchRecord<ZoomMessage, &C::setZoomFromPage>},
      {"lirex.beginEdit", &dispatchRecord<ParamPathMessage, &C::beginEditFromPage>},
      {"lirex.endEdit", &dispatchRecord<ParamPathMessage, &C::endEditFromPage>},
      {"lirex.getState", &dispatchBare<&C::sendStateToPage>},
      {"lirex.setCcMap", &dispatchRecord<CcMapMessage, &C::setCcMapFromPage>},
      {"lirex.setState", &dispatchRecord<StateMessage, &C::applyStateFromPage>},
      {"lirex.noteOn", &dispatchRecord<NoteMessage, &C::logNoteOn>},
      {"lirex.noteOff", &dispatchRecord<NoteMessage, &C::logNoteOff>},
  };
  for (const BridgeRoute& route : kRoutes)
    if (route.type == type) return &route;
  return nullptr;
}

void LirexController::handleBridgeMessage(const char* text, size_t length) {
  std::string type;
  if (length <= kMaxBridgeMessageBytes && parseBridgeMessageType(text, length, type)) {
    // Any other type is ignored, as is a known type missing what it needs.
    // The type's own reading cannot refuse a text checked above; should it
    // ever, the text counts as malformed all the same.
    const BridgeRoute* route = findBridgeRoute(type);
    if (!route || route->dispatch(*this, text, length)) return;
  }
  std::fprintf(stderr, "%smalformed bridge message (%zu bytes)\n", kLogPrefix, length);
}

void LirexController::sendHello() {
  const PresetStateFacts& presetState = refreshPresetState();
  double normalized[LIREX_PARAM_COUNT];
  currentNormalizedValues(normalized);
  std::string out;
  writeHelloJson(out, {normalized, ccMapSet ? &ccMap : nullptr, hostFacts.runtimeReport(), hostFacts.facts(),
                       presetState});
  pageBridge.send(out);
  std::string zoom;
  writeZoomJson(zoom, editorZoom);
  pageBridge.send(zoom);
  pageBridge.noteHelloSent();
}

void LirexController::acceptStimulus(const StimulusMessage& /*message*/) {
  // Accepted and ignored: this product has no stimuli.
}

void LirexController::loadFactoryPresetFromPage(const FactoryPresetMessage& message) {
  for (int index = 0; index < LIREX_FACTORY_PRESET_COUNT; ++index) {
    if (message.id != LIREX_FACTORY_PRESETS[index].id) continue;
    const ParamValue value = factoryProgramValue(static_cast<uint32>(index));
    beginEdit(kFactoryProgramListId);
    // Chosen on the page, the program it already holds is applied again:
    // that is how a musician drops the edits made since.
    EditControllerEx1::setParamNormalized(kFactoryProgramListId, value);
    selectFactoryProgram(static_cast<uint32>(index));
    performEdit(kFactoryProgramListId, value);
    endEdit(kFactoryProgramListId);
    return;
  }
}

void LirexController::sendBankStateToPage() { bankControl.handleBankStateQuery(); }

void LirexController::loadBankFromPage(const BankLoadRequest& request) { bankControl.handleLoadBank(request); }

void LirexController::loadBankPresetFromPage(const BankPresetRequest& request) {
  bankControl.handleLoadBankPreset(request);
}

void LirexController::pickFolderFromPage() { bankControl.handlePickFolder(); }

void LirexController::setPadOverridesFromPage(const PadOverridesRequest& request) {
  bankControl.handleSetPadOverrides(request);
}

void LirexController::setParamFromPage(const SetParamMessage& message) {
  // A value that is not finite counts as missing: it must never reach the host.
  if (!message.value || !std::isfinite(*message.value)) return;
  const lirex_param_desc* desc = namedParameter(message.path);
  if (!desc) return;
  const ParamValue normalized = lirex_param_normalize(*desc, *message.value);
  // The override consumes the echo: the page hears nothing back.
  pageBridge.expectEcho(desc->id, normalized);
  setParamNormalized(desc->id, normalized);
  performEdit(desc->id, normalized);
}

void LirexController::setZoomFromPage(const ZoomMessage& message) {
  // The view has zoomed the page already (it reads the same message); a zoom
  // the editor does not offer changes nothing.
  if (message.value && isEditorZoom(*message.value)) editorZoom = *message.value;
}

void LirexController::beginEditFromPage(const ParamPathMessage& message) {
  if (const lirex_param_desc* desc = namedParameter(message.path)) beginEdit(desc->id);
}

void LirexController::endEditFromPage(const ParamPathMessage& message) {
  if (const lirex_param_desc* desc = namedParameter(message.path)) endEdit(desc->id);
}

void LirexController::sendStateToPage() {
  double plain[LIREX_PARAM_COUNT];
  currentPlainValues(plain);
  StateChunk state;
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) state.params[i] = plain[i];
  if (ccMapSet) state.ccMap = ccMap;
  state.padOverrides = bankControl.padOverrides();
  const std::string document = writeStateJson(state);
  presets.noteStateBytes(static_cast<int64>(document.size()));
  lifecycleFeed.record(DiagnosticLifecycleKind::StateSaved, -1)
      .addNumber("stateBytes", static_cast<double>(document.size()))
      .addString("source", "ui");
  lifecycleFeed.publishLast();
  std::string out;
  writeStateMessageJson(out, document);
  pageBridge.send(out);
}

void LirexController::setCcMapFromPage(const CcMapMessage& message) {
  if (message.map) adoptCcMap(*message.map, true);
}

void LirexController::applyStateFromPage(const StateMessage& message) {
  if (!message.state) return;
  const StateChunk& state = *message.state;
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) {
    // Values that are not finite are skipped, as for "lirex.setParam".
    if (!state.params[i] || !std::isfinite(*state.params[i])) continue;
    const ParamValue normalized = lirex_param_normalize(LIREX_PARAMS[i], *state.params[i]);
    beginEdit(i);
    setParamNormalized(i, normalized);
    performEdit(i, normalized);
    endEdit(i);
  }
  if (state.ccMap) adoptCcMap(*state.ccMap, true);
  const SamplerPadOverrides pads = state.padOverrides.value_or(SamplerPadOverrides());
  if (bankBridge->applyPadOverrides(pads)) bankControl.adoptRestoredPadOverrides(pads);
  bankControl.sendBankState("restore");
  lifecycleFeed.record(DiagnosticLifecycleKind::StateRestored, -1)
      .addNumber("stateBytes", static_cast<double>(message.textBytes))
      .addString("source", "ui");
  lifecycleFeed.publishLast();
}

void LirexController::logNoteOn(const NoteMessage& message) { logNote("lirex.noteOn", message); }

void LirexController::logNoteOff(const NoteMessage& message) { logNote("lirex.noteOff", message); }

}  // namespace lirex
