// Parameters: the host's changes, factory presets and the preset facts.
#include "controller/lirex_controller.h"

#include "ids/message_ids.h"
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

ParamValue LirexController::factoryProgramValue(uint32 index) {
  return static_cast<double>(index) / kLastFactoryProgram;
}

tresult PLUGIN_API LirexController::setParamNormalized(ParamID id, ParamValue value) {
  // The SDK's parameter clamps to 0..1 but stores a NaN as it is.
  if (!std::isfinite(value)) return kInvalidArgument;
  const tresult result = EditControllerEx1::setParamNormalized(id, value);
  if (result != kResultOk) return result;
  if (id == kFactoryProgramListId)
    takeHostProgramChange(factoryProgramIndex(value));
  else
    pageBridge.reportParamChange(id, value);
  return result;
}

// The program the parameter holds, sent again, selects nothing: hosts resend
// the value they hold, and it must not wipe an edit or the restored values.
// A fresh instance's parameter holds none (its values are the defaults, not
// the first preset's), so its first program change applies whatever the
// value.
void LirexController::takeHostProgramChange(uint32 index) {
  if (heldProgram == index) return;
  const double now = lifecycleFeed.nowMs();
  if (restoreBurst.programFollowsRestore(now)) {
    // The host's stale value, delivered after the project's state: the
    // parameter goes back to what the state restored and the host is asked
    // to read it again.
    if (heldProgram) EditControllerEx1::setParamNormalized(kFactoryProgramListId, factoryProgramValue(*heldProgram));
    requestRestart(kParamValuesChanged);
    return;
  }
  restoreBurst.noteHostProgram(now);
  selectFactoryProgram(index);
}

void LirexController::selectFactoryProgram(uint32 index) {
  heldProgram = index;
  applyFactoryPreset(index);
  // The edits have told the host every value; the restart only asks it to
  // refresh what it shows.
  requestRestart(kParamValuesChanged);
}

void LirexController::holdRestoredProgram(uint32 index) {
  heldProgram = index;
  EditControllerEx1::setParamNormalized(kFactoryProgramListId, factoryProgramValue(index));
}

void LirexController::editParameter(ParamID id, ParamValue normalized) {
  beginEdit(id);
  // The base class's setter: the override above would report the change
  // to the page a second time.
  EditControllerEx1::setParamNormalized(id, normalized);
  pageBridge.sendParamChanged(id, normalized);
  performEdit(id, normalized);
  endEdit(id);
}

bool LirexController::restoreParameter(ParamID id, double plain) {
  // A value that is not finite would reach the host as a NaN parameter.
  if (!std::isfinite(plain)) return false;
  const ParamValue normalized = lirex_param_normalize(LIREX_PARAMS[id], plain);
  const ParamValue before = getParamNormalized(id);
  if (EditControllerEx1::setParamNormalized(id, normalized) != kResultOk) return false;
  pageBridge.reportParamChange(id, normalized);
  // At single precision: a host's echo of a value as a float is no change.
  return static_cast<float>(getParamNormalized(id)) != static_cast<float>(before);
}

void LirexController::currentPlainValues(double (&plain)[LIREX_PARAM_COUNT]) {
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) plain[i] = lirex_param_denormalize(LIREX_PARAMS[i], getParamNormalized(i));
}

void LirexController::currentNormalizedValues(double (&normalized)[LIREX_PARAM_COUNT]) {
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) normalized[i] = getParamNormalized(i);
}

bool LirexController::presetDirty() {
  double normalized[LIREX_PARAM_COUNT];
  currentNormalizedValues(normalized);
  return presets.dirty(normalized);
}

const PresetStateFacts& LirexController::refreshPresetState() {
  double normalized[LIREX_PARAM_COUNT];
  currentNormalizedValues(normalized);
  return presets.refresh(normalized);
}

void LirexController::applyFactoryPreset(uint32 index) {
  if (index > kLastFactoryProgram) return;
  const lirex_factory_preset& preset = LIREX_FACTORY_PRESETS[index];
  if (!preset.normalized_values) return;

  presets.noteFactoryPreset(preset);
  lifecycleFeed.record(DiagnosticLifecycleKind::PresetLoaded, -1)
      .addString("id", preset.id)
      .addString("name", preset.name)
      .addNumber("index", index)
      .addString("origin", "factory");
  lifecycleFeed.publishLast();
  const std::string noPayload;
  sendToProcessor(message_id::kPresetLoaded, &noPayload);

  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) editParameter(i, preset.normalized_values[i]);
}

}  // namespace lirex
