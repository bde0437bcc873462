// A component handler that records every call the controller makes, so tests
// can check what a host would have been told.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <vector>

namespace pendula::harness {

class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler {
 public:
  enum class Kind { BeginEdit, PerformEdit, EndEdit, Restart };
  struct Call {
    Kind kind;
    Steinberg::Vst::ParamID id;        // edits
    Steinberg::Vst::ParamValue value;  // performEdit
    Steinberg::int32 flags;            // restartComponent
  };

  RecordingComponentHandler();
  virtual ~RecordingComponentHandler();

  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                            Steinberg::Vst::ParamValue valueNormalized) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) SMTG_OVERRIDE;

  DECLARE_FUNKNOWN_METHODS

  const std::vector<Call>& calls() const { return recorded; }
  void clear() { recorded.clear(); }

 private:
  std::vector<Call> recorded;
};

}  // namespace pendula::harness
