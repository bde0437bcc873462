// LirexController: the instrument's VST 3 edit controller.
//
// Runs entirely on the host's main thread. It publishes the catalogue's
// parameters, exposes the factory presets as a program list whose
// program-change parameter loads them, and reports every edit to the host
// through the component handler.
#pragma once

#include "params/param_catalogue.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

namespace lirex {

// Identifier of the factory program list; its program-change parameter
// carries the same id.
constexpr Steinberg::Vst::ProgramListID kFactoryProgramListId = 0x3F010001;

class LirexController : public Steinberg::Vst::EditControllerEx1 {
 public:
  LirexController();
  ~LirexController() SMTG_OVERRIDE;

  static Steinberg::FUnknown* createInstance(void* context);

  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                   Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;

  // Loads factory preset 0..6 into the parameters and reports each value to
  // the host as an edit; other indices do nothing.
  void applyFactoryPreset(Steinberg::uint32 index);

  // True once any parameter differs from the factory preset applied last;
  // false while none has been applied.
  bool presetDirty();

  OBJ_METHODS(LirexController, EditControllerEx1)

 private:
  void publishParameters();
  void publishFactoryPresets();

  // Normalized values of the factory preset applied last.
  double appliedPresetValues[LIREX_PARAM_COUNT] = {};
  bool presetApplied = false;
};

}  // namespace lirex
