// Parameters: the host's changes, factory presets and the preset facts.
#include "controller/lirex_controller.h"

#include "controller/bridge_texts.h"
#include "diagnostics/bounded_text.h"
#include "messages/message_ids.h"
#include "params/factory_presets.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

constexpr uint32 kLastFactoryProgram = LIREX_FACTORY_PRESET_COUNT - 1;

// value x 6 taken to the nearest integer (halves away from zero), read as
// unsigned and limited to the last program: anything below 0 wraps to a huge
// index and so ends up at the last program too.
uint32 factoryProgramIndex(ParamValue value) {
  const double scaled = std::round(value * kLastFactoryProgram);
  if (!(scaled >= 0.0) || scaled >= kLastFactoryProgram) return kLastFactoryProgram;
  return static_cast<uint32>(scaled);
}

}  // namespace

tresult PLUGIN_API LirexController::setParamNormalized(ParamID id, ParamValue value) {
  const tresult result = EditControllerEx1::setParamNormalized(id, value);
  if (result != kResultOk) return result;
  if (id == kFactoryProgramListId) {
    applyFactoryPreset(factoryProgramIndex(value));
    if (componentHandler) componentHandler->restartComponent(kParamValuesChanged);
  } else if (static_cast<int32>(id) == echoParamId && value == echoValue) {
    // The host handing back the page's own edit: the page knows already.
    echoParamId = -1;
  } else {
    sendParamChanged(id, value);
  }
  return result;
}

void LirexController::sendParamChanged(ParamID id, ParamValue normalized) {
  if (id >= LIREX_PARAM_COUNT || !bridgeSink) return;
  std::string out;
  writeParamChangedJson(out, id, normalized);
  sendToUi(out);
}

void LirexController::editParameter(ParamID id, ParamValue normalized) {
  beginEdit(id);
  // The base class's setter: the override above would report the change
  // to the page a second time.
  EditControllerEx1::setParamNormalized(id, normalized);
  sendParamChanged(id, normalized);
  performEdit(id, normalized);
  endEdit(id);
}

void LirexController::restoreParameter(ParamID id, double plain) {
  // A value that is not finite would reach the host as a NaN parameter.
  if (!std::isfinite(plain)) return;
  const ParamValue normalized = lirex_param_normalize(LIREX_PARAMS[id], plain);
  if (EditControllerEx1::setParamNormalized(id, normalized) != kResultOk) return;
  if (static_cast<int32>(id) == echoParamId && normalized == echoValue)
    echoParamId = -1;
  else
    sendParamChanged(id, normalized);
}

void LirexController::currentPlainValues(double (&plain)[LIREX_PARAM_COUNT]) {
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) plain[i] = lirex_param_denormalize(LIREX_PARAMS[i], getParamNormalized(i));
}

bool LirexController::presetDirty() {
  if (!presetApplied) return false;
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i)
    if (getParamNormalized(i) != appliedPresetValues[i]) return true;
  return false;
}

void LirexController::refreshPresetState() {
  presetState.factoryCount = LIREX_FACTORY_PRESET_COUNT;
  presetState.dirty = presetDirty();
  presetState.userPresetsSupported = false;
  presetState.bank = emptyBankFacts();
  if (compiledBankCount() > 0) describeCompiledBank(0, presetState.bank);
}

void LirexController::applyFactoryPreset(uint32 index) {
  if (index > kLastFactoryProgram) return;
  const lirex_factory_preset& preset = LIREX_FACTORY_PRESETS[index];
  if (!preset.normalized_values) return;

  setFieldText(presetState.currentId, preset.id);
  setFieldText(presetState.currentName, preset.name);
  for (uint32 i = 0; i < LIREX_PARAM_COUNT; ++i) appliedPresetValues[i] = preset.normalized_values[i];
  presetApplied = true;

  recordLifecycle(DiagnosticLifecycleKind::PresetLoaded, -1)
      .addString("id", preset.id)
      .addString("name", preset.name)
      .addNumber("index", index)
      .addString("origin", "factory");
  publishLastLifecycle();
  const std::string noPayload;
  sendToProcessor(message_id::kPresetLoaded, &noPayload);

  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) editParameter(i, preset.normalized_values[i]);
}

}  // namespace lirex
