// A component handler that records every call the controller makes, so tests
// can check what a host would have been told, and notes the restart requests
// that come while the host is still inside its own call.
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

  // Restart requests that arrived while the host was still inside one of
  // its calls into the plug-in (see HostCall). A host that serialises its
  // calls may wait on itself for ever when that happens.
  int reentrantRestarts() const { return reentrant; }

 private:
  friend class HostCall;
  std::vector<Call> recorded;
  int hostCallDepth = 0;
  int reentrant = 0;
};

// Marks the time a host spends inside one call into the plug-in: put the
// call in a scope that holds one.
class HostCall {
 public:
  explicit HostCall(RecordingComponentHandler& handler) : handler(handler) { ++handler.hostCallDepth; }
  ~HostCall() { --handler.hostCallDepth; }
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;

 private:
  RecordingComponentHandler& handler;
};

}  // namespace pendula::harness
