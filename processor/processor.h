// LirexProcessor: the instrument's VST 3 audio component.
//
// It renders nothing itself: on the host's real-time thread it turns the
// host's parameter queues and note events into the engine's event queue and
// asks the engine to render the block; on the main thread it negotiates
// buses and processing setup. The engine (embedded by value) owns the kernel
// instance, the queue and the parameter targets.
#pragma once

#include "engine/kernel_engine.h"
#include "sdk/audio_effect.h"

#include "base/source/fobject.h"

namespace lirex {

// The controller's class identifier, for hosts that start from the processor.
extern const Steinberg::FUID kControllerUid;

class LirexProcessor : public Steinberg::Vst::AudioEffect {
 public:
  LirexProcessor();
  ~LirexProcessor() SMTG_OVERRIDE;

  static Steinberg::FUnknown* createInstance(void* context);

  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;

  OBJ_METHODS(LirexProcessor, AudioEffect)

  KernelEngine& kernelEngine() { return engine; }

 private:
  KernelEngine engine;
};

}  // namespace lirex
