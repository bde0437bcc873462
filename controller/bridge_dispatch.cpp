// The page's messages: parsed, then dispatched by type, the first rule that
// applies ending the handling.
#include "controller/lirex_controller.h"

#include "controller/bank_bridge.h"
#include "controller/bridge_message.h"
#include "controller/bridge_texts.h"
#include "params/factory_presets.h"
#include "state/state_writer.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

// The parameter a page message names by path, or null.
const lirex_param_desc* namedParameter(const BridgeMessage& message) {
  return lirex_param_by_path(message.path.c_str());
}

// The note truncated toward zero; values outside int (or NaN) would make
// the plain conversion undefined, so they saturate (NaN gives 0).
int truncatedNote(double note) {
  if (std::isnan(note)) return 0;
  if (note <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (note >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(note);
}

}  // namespace

void LirexController::handleBridgeMessage(const char* text, size_t length) {
  // A message holds a whole state record and CC map: too large for the stack.
  auto message = std::make_unique<BridgeMessage>();
  if (!parseBridgeMessage(text, length, *message)) {
    std::fprintf(stderr, "lirex-plugin-shell: malformed bridge message (%zu bytes)\n", length);
    return;
  }
  const std::string& type = message->type;
  if (type == "lirex.ready") {
    sendHello();
  } else if (message->diagOp == kDiagOpStimulus) {
    // Accepted and ignored: this product has no stimuli.
  } else if (message->diagOp == kDiagOpUnsubscribe) {
    unsubscribeFeeds();
  } else if (message->diagOp == kDiagOpSubscribe) {
    subscribeFeeds(message->feeds, message->hz);
  } else if (type == "lirex.loadFactoryPreset" && !message->id.empty()) {
    loadFactoryPresetById(message->id);
  } else if (bankControl.handleMessage(*message)) {
    // A sound-pack message.
  } else if (type == "lirex.setParam" && message->hasValue) {
    setParamFromPage(*message);
  } else if (type == "lirex.beginEdit") {
    if (const lirex_param_desc* desc = namedParameter(*message)) beginEdit(desc->id);
  } else if (type == "lirex.endEdit") {
    if (const lirex_param_desc* desc = namedParameter(*message)) endEdit(desc->id);
  } else if (type == "lirex.getState") {
    sendStateToPage();
  } else if (type == "lirex.setCcMap" && message->hasMap) {
    adoptCcMap(message->map, true);
  } else if (type == "lirex.setState" && message->hasState) {
    applyStateFromPage(*message, length);
  } else if (type == "lirex.noteOn" || type == "lirex.noteOff") {
    // The editor cannot play notes into the processor; the line helps whoever
    // is debugging the page.
    std::fprintf(stderr, "lirex-plugin-shell: bridge %s note=%d\n", type.c_str(), truncatedNote(message->note));
  }
}

void LirexController::sendHello() {
  refreshPresetState();
  double normalized[LIREX_PARAM_COUNT];
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) normalized[i] = getParamNormalized(i);
  std::string out;
  writeHelloJson(out, {normalized, ccMapSet ? &ccMap : nullptr, runtimeReport, hostFacts, presetState});
  sendToUi(out);
  helloSent = true;
}

void LirexController::loadFactoryPresetById(const std::string& id) {
  for (int index = 0; index < LIREX_FACTORY_PRESET_COUNT; ++index) {
    if (id != LIREX_FACTORY_PRESETS[index].id) continue;
    const ParamValue value = static_cast<double>(index) / (LIREX_FACTORY_PRESET_COUNT - 1);
    beginEdit(kFactoryProgramListId);
    setParamNormalized(kFactoryProgramListId, value);
    performEdit(kFactoryProgramListId, value);
    endEdit(kFactoryProgramListId);
    return;
  }
}

void LirexController::setParamFromPage(const BridgeMessage& message) {
  // A value that is not finite counts as missing: it must never reach the host.
  if (!std::isfinite(message.value)) return;
  const lirex_param_desc* desc = namedParameter(message);
  if (!desc) return;
  const ParamValue normalized = lirex_param_normalize(*desc, message.value);
  echoParamId = static_cast<int32>(desc->id);
  echoValue = normalized;
  // The override consumes the echo values: the page hears nothing back.
  setParamNormalized(desc->id, normalized);
  performEdit(desc->id, normalized);
}

void LirexController::sendStateToPage() {
  double plain[LIREX_PARAM_COUNT];
  currentPlainValues(plain);
  StateChunk state;
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) state.params[i] = plain[i];
  if (ccMapSet) state.ccMap = ccMap;
  state.padOverrides = bankControl.padOverrides();
  const std::string document = writeStateJson(state);
  presetState.lastStateBytes = static_cast<int64>(document.size());
  recordLifecycle(DiagnosticLifecycleKind::StateSaved, -1)
      .addNumber("stateBytes", static_cast<double>(document.size()))
      .addString("source", "ui");
  publishLastLifecycle();
  std::string out;
  writeStateMessageJson(out, document);
  sendToUi(out);
}

void LirexController::applyStateFromPage(const BridgeMessage& message, size_t textLength) {
  const StateChunk& state = message.state;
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
  recordLifecycle(DiagnosticLifecycleKind::StateRestored, -1)
      .addNumber("stateBytes", static_cast<double>(textLength))
      .addString("source", "ui");
  publishLastLifecycle();
}

}  // namespace lirex
