// LirexProcessor: the instrument's VST 3 audio component.
//
// It renders nothing itself: on the host's real-time thread it turns the
// host's parameter queues and note events into the engine's event queue and
// asks the engine to render the block (processor.cpp). On the main thread it
// negotiates buses and processing setup, reports the host's processing facts
// and its runtime health to the edit controller (processor_host_facts.cpp,
// processor_runtime_report.cpp), answers the controller's messages
// (processor_messages.cpp, processor_sound_packs.cpp) and saves and restores
// the component state (processor_state.cpp).
//
// The engine (embedded by value) owns the kernel instance, the queue and the
// parameter targets. The host may call getState, setState and notify while
// process runs: the two threads meet only inside the engine, at the parameter
// targets with their dirty flag, the real-time diagnostic queue and the
// published pad-override set. Every other member here belongs to the main
// thread.
#pragma once

#include "ccmap/cc_map.h"
#include "diagnostics/host_facts.h"
#include "diagnostics/transport_ring.h"
#include "engine/kernel_engine.h"
#include "sdk/audio_effect.h"

#include "base/source/fobject.h"

#include <optional>
#include <string>

namespace lirex {

struct StateChunk;

// The controller's class identifier, for hosts that start from the processor.
extern const Steinberg::FUID kControllerUid;

class LirexProcessor : public Steinberg::Vst::AudioEffect {
 public:
  // Drives the product kernel linked into the module.
  LirexProcessor();
  // Drives any kernel behind the same ABI (tests give it a fake).
  explicit LirexProcessor(const PendulaKernelApi& kernel);
  ~LirexProcessor() SMTG_OVERRIDE;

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
  // Hosts expect kResultOk; some refuse a plug-in that answers the SDK's
  // kNotImplemented. The engine needs no notice: it renders whatever blocks
  // it is given.
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;

  OBJ_METHODS(LirexProcessor, AudioEffect)

  KernelEngine& kernelEngine() { return engine; }

 private:
  // Refreshes the host facts and sends them as "lirex.diag.hostFacts".
  void reportHostFacts();
  // Moves the engine's waiting real-time entries into its ring and sends the
  // whole ring as "lirex.runtimeDiagnostics"; failed marks a failed setup.
  void reportRuntimeDiagnostics(bool failed);

  // Sound packs and pad overrides (processor_sound_packs.cpp).
  void handleRuntimeBankRequest(const std::string& request);
  void handlePadOverrides(const std::string& document);
  // Runs the loader on a pack folder and offers the staged bank to the
  // engine; a failure is recorded and reported at once. message receives the
  // outcome's text.
  uint32_t loadRuntimeBankFromPath(const std::string& path, const std::string& source, const std::string& instrument,
                                   std::string& message);
  // The pad-override and bank steps of setState.
  void restoreSoundPackState(const StateChunk& chunk);
  void rememberRuntimeBank(const std::string& source, const std::string& locator, const std::string& sha256,
                           const std::string& instrument);
  // The bank reference and the pads getState writes.
  void writeSoundPackState(StateChunk& document) const;

  KernelEngine engine;
  HostFacts hostFacts = emptyHostFacts();
  // This instrument asks the host for no transport, so nothing is ever
  // captured into the ring and no transport fact is reported.
  DiagnosticTransportRing transportRing;

  // Bytes of the last "lirex.diag.presetLoaded", kept verbatim.
  std::string loadedPresetId;
  // Where the runtime bank the engine holds came from. Set only when the
  // engine accepts a bank, which this engine never does, so they stay empty.
  std::string bankSource;      // its source name
  std::string bankLocator;     // the folder it was loaded from
  std::string bankSha256;      // the pack's hash as the controller knows it
  std::string bankInstrument;  // the instrument or kit it plays
  // The MIDI CC map last received or restored, carried by the state.
  std::optional<CcMap> ccMap;
};

}  // namespace lirex
