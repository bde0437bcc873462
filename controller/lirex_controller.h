// LirexController: the instrument's VST 3 edit controller.
//
// Runs entirely on the host's main thread and takes no locks. It publishes
// the catalogue's parameters and the factory presets (as a program list
// whose program-change parameter loads them), answers the host's MIDI
// mapping from the user's CC map, keeps its own small state (CC map and pad
// overrides), restores parameter values from the processor's state, and owns
// the editor's side: the JSON bridge to the page (BridgeHost), the 30 Hz
// cadence that polls the processor for diagnostic facts and forwards the
// page's subscribed feeds, and the bank control.
//
// Its operations live in files by concern: lirex_controller.cpp (lifetime,
// host plumbing), controller_parameters.cpp, controller_state.cpp,
// controller_midi_mapping.cpp, bridge_dispatch.cpp, controller_notify.cpp,
// controller_cadence.cpp and controller_lifecycle.cpp.
#pragma once

#include "banks/bank_control.h"
#include "ccmap/cc_map.h"
#include "editor/bridge_host.h"
#include "diagnostics/host_facts.h"
#include "diagnostics/lifecycle_log.h"
#include "diagnostics/preset_state_facts.h"
#include "diagnostics/transport_fact.h"
#include "params/param_catalogue.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <memory>
#include <string>

namespace lirex {

// Identifier of the factory program list; its program-change parameter
// carries the same id.
constexpr Steinberg::Vst::ProgramListID kFactoryProgramListId = 0x3F010001;

// The cadence's rate, which is also the fastest feed rate a page may ask for.
constexpr double kCadenceHz = 30;

struct BridgeMessage;

class LirexController : public Steinberg::Vst::EditControllerEx1,
                        public Steinberg::Vst::IMidiMapping,
                        public BridgeHost {
 public:
  LirexController();
  // Tests drive the lifecycle log's clock instead of sleeping.
  explicit LirexController(MonotonicNanosClock lifecycleClock);
  ~LirexController() SMTG_OVERRIDE;

  static Steinberg::FUnknown* createInstance(void* context);

  // ---- host-facing operations
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                   Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* stream) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* stream) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* stream) SMTG_OVERRIDE;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                            Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                            Steinberg::Vst::ParamID& id) SMTG_OVERRIDE;
  // Messages from the processor.
  Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

  // ---- BridgeHost
  void handleBridgeMessage(const char* text, size_t length) override;
  void setBridgeSink(Sink sink) override;
  void onEditorOpened() override;
  void onEditorClosed() override;
  void onEditorError(const char* reason) override;

  // ---- cadence: polls the processor; the platform clock, the editor's
  // timer and the diagnostic exports call it.
  void tickCadence();
  // 1 / feed rate (30 Hz when none was asked for), limited to 1..30 Hz.
  double cadenceIntervalSeconds() const;
  void sendResetCounters();

  // ---- operations other parts of the controller side call
  // Hands one message to the page's sink, if one is installed.
  void sendToUi(const std::string& json);
  // "lirex.paramChanged" for parameters 0..20 while a sink is installed.
  void sendParamChanged(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized);
  // Loads factory preset 0..6 into the parameters and reports each value to
  // the host as a complete edit; other indices do nothing.
  void applyFactoryPreset(Steinberg::uint32 index);
  // True once any parameter differs from the factory preset applied last;
  // false while none has been applied.
  bool presetDirty();
  // Takes a CC map: the host re-reads the MIDI mapping, the processor gets
  // the map, and the page is told when notifyPage is set.
  void adoptCcMap(const CcMap& map, bool notifyPage);
  void adoptTransportFact(const TransportFact& fact);
  void adoptHostFacts(const HostFacts& facts);
  // Appends a lifecycle event for the caller to add details to; the caller
  // then publishes it with publishLastLifecycle.
  DiagnosticLifecycleEvent& recordLifecycle(DiagnosticLifecycleKind kind, int64_t atFrame);
  void publishLastLifecycle();
  void replayLifecycle();

  // What the controller knows, for diagnostics and tests.
  const HostFacts& currentHostFacts() const { return hostFacts; }
  const PresetStateFacts& currentPresetState() const { return presetState; }
  const DiagnosticLifecycleLog& lifecycle() const { return lifecycleLog; }
  const BankControl& banks() const { return bankControl; }

  OBJ_METHODS(LirexController, EditControllerEx1)
  DEFINE_INTERFACES
    DEF_INTERFACE(IMidiMapping)
    DEF_INTERFACE(IUnitInfo)
  END_DEFINE_INTERFACES(EditControllerEx1)
  REFCOUNT_METHODS(EditControllerEx1)

 private:
  class BankBridge;

  // lirex_controller.cpp
  void publishParameters();
  void publishFactoryPresets();
  void startCadenceClock(Steinberg::FUnknown* hostContext);
  void stopCadenceClock();
  // Sends a message to the processor; with a payload, as the binary
  // attribute "json". kOutOfMemory when no message could be allocated,
  // otherwise the send's result.
  Steinberg::tresult sendToProcessor(const char* messageId, const std::string* payload);

  // controller_parameters.cpp
  void refreshPresetState();
  void restoreParameter(Steinberg::Vst::ParamID id, double plain);
  void editParameter(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized);
  void currentPlainValues(double (&plain)[LIREX_PARAM_COUNT]);

  // controller_midi_mapping.cpp
  void sendCcMapToProcessor();

  // bridge_dispatch.cpp
  void sendHello();
  void loadFactoryPresetById(const std::string& id);
  void setParamFromPage(const BridgeMessage& message);
  void sendStateToPage();
  void applyStateFromPage(const BridgeMessage& message, size_t textLength);

  // controller_cadence.cpp
  void pollTransport();
  void drainProcessorFeeds();
  static void cadenceClockTick(void* controller);
  static void adoptOfferedRunLoop(void* controller, Steinberg::FUnknown* offerer);

  // controller_lifecycle.cpp
  void emitLifecycle(DiagnosticLifecycleKind kind, int64_t atFrame);
  void subscribeFeeds(uint32_t feeds, double hz);
  void unsubscribeFeeds();
  bool feedSubscribed(uint32_t feed) const { return (subscribedFeeds & feed) != 0; }
  void sendTransport(const TransportFact& fact, double nowMs);

  // controller_notify.cpp
  void adoptRuntimeReport(const void* bytes, Steinberg::uint32 size);
  void noteTempoAndTimeSignature(const TransportFact& fact);
  void recordHostChange(const char* kindName, const HostFacts& previous);

  std::unique_ptr<BankBridge> bankBridge;
  BankControl bankControl;
  Sink bridgeSink;

  // The page's own last edit, so that the host's echo of it is not sent back.
  Steinberg::int32 echoParamId = -1;
  double echoValue = -1.0;

  CcMap ccMap;
  bool ccMapSet = false;

  HostFacts hostFacts;
  std::string runtimeReport;
  bool helloSent = false;
  PresetStateFacts presetState;
  double appliedPresetValues[LIREX_PARAM_COUNT] = {};
  bool presetApplied = false;

  uint32_t subscribedFeeds = 0;
  double feedHz = 0;
  DiagnosticLifecycleLog lifecycleLog;

  TransportFact lastTransport;
  bool hasTransport = false;
  double lastTempo = 0;
  int32_t lastNumerator = 0;
  int32_t lastDenominator = 0;
  double lastTransportSentMs = -1;
  bool transportResetPending = false;
  int32_t hostChangeSeq = 0;

  void* cadenceClock = nullptr;
};

}  // namespace lirex
