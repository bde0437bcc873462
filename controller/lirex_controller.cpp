#include "controller/lirex_controller.h"

#include "params/factory_presets.h"
#include "params/lirex_parameter.h"

#include "pluginterfaces/base/ustring.h"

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

LirexController::LirexController() = default;
LirexController::~LirexController() = default;

FUnknown* LirexController::createInstance(void* /*context*/) {
  return static_cast<IEditController*>(new LirexController());
}

tresult PLUGIN_API LirexController::initialize(FUnknown* context) {
  const tresult result = EditControllerEx1::initialize(context);
  if (result != kResultOk) return result;
  publishParameters();
  publishFactoryPresets();
  return kResultOk;
}

void LirexController::publishParameters() {
  for (const lirex_param_desc& desc : LIREX_PARAMS) parameters.addParameter(new LirexParameter(desc));
}

void LirexController::publishFactoryPresets() {
  addUnit(new Unit(STR16("Root"), kRootUnitId, kNoParentUnitId, kFactoryProgramListId));

  auto* list = new ProgramList(STR16("Factory Presets"), kFactoryProgramListId, kRootUnitId);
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

tresult PLUGIN_API LirexController::setParamNormalized(ParamID id, ParamValue value) {
  const tresult result = EditControllerEx1::setParamNormalized(id, value);
  if (result != kResultOk) return result;
  if (id == kFactoryProgramListId) {
    applyFactoryPreset(factoryProgramIndex(value));
    if (componentHandler) componentHandler->restartComponent(kParamValuesChanged);
  }
  return result;
}

bool LirexController::presetDirty() {
  if (!presetApplied) return false;
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i)
    if (getParamNormalized(i) != appliedPresetValues[i]) return true;
  return false;
}

void LirexController::applyFactoryPreset(uint32 index) {
  if (index >= static_cast<uint32>(LIREX_FACTORY_PRESET_COUNT)) return;
  const lirex_factory_preset& preset = LIREX_FACTORY_PRESETS[index];
  if (!preset.normalized_values) return;

  for (uint32 i = 0; i < LIREX_PARAM_COUNT; ++i) appliedPresetValues[i] = preset.normalized_values[i];
  presetApplied = true;

  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) {
    const ParamValue value = preset.normalized_values[i];
    beginEdit(i);
    // The base class's setter: the override above would treat this as a
    // host change again.
    EditControllerEx1::setParamNormalized(i, value);
    performEdit(i, value);
    endEdit(i);
  }
}

}  // namespace lirex
