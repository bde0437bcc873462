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
// It is built from small parts that own their fields: the page bridge and
// its echo rule (PageBridge), the feed subscription, the lifecycle log and
// its feed (LifecycleFeed), the transport feed, the host facts and runtime
// report (HostFactsTracker), the preset facts and dirty rule
// (PresetTracker), and the bank control behind its BankBridge. The
// controller composes them and forwards the VST 3 calls; its operations live
// in files by concern: lirex_controller.cpp (lifetime, host plumbing),
// controller_parameters.cpp, controller_host_arguments.cpp, controller_state.cpp,
// controller_midi_mapping.cpp, bridge_dispatch.cpp, controller_notify.cpp,
// controller_cadence.cpp and controller_lifecycle.cpp.
#pragma once

#include "controller/bank_control.h"
#include "ccmap/cc_map.h"
#include "controller/feed_subscription.h"
#include "controller/host_facts_tracker.h"
#include "controller/lifecycle_feed.h"
#include "controller/page_bridge.h"
#include "controller/preset_tracker.h"
#include "controller/restore_burst.h"
#include "controller/transport_feed.h"
#include "editor/bridge_host.h"
#include "editor/editor_zoom.h"
#include "params/param_catalogue.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lirex {

// Identifier of the factory program list; its program-change parameter
// carries the same id.
constexpr Steinberg::Vst::ProgramListID kFactoryProgramListId = 0x3F010001;

struct FactoryPresetMessage;
struct FeedSubscribeMessage;
struct StimulusMessage;
struct NoteMessage;
struct ParamPathMessage;
struct SetParamMessage;
struct ZoomMessage;
struct CcMapMessage;
struct StateMessage;

class LirexController : public Steinberg::Vst::EditControllerEx1,
                        public Steinberg::Vst::IMidiMapping,
                        public BridgeHost {
 public:
  LirexController();
  // Tests drive the lifecycle log's clock instead of sleeping.
  explicit LirexController(MonotonicNanosClock lifecycleClock);
  ~LirexController() SMTG_OVERRIDE;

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

  // ---- host queries whose indices and values are checked before the SDK's
  // helpers see them (controller_host_arguments.cpp): an index outside the
  // table, a value that is not finite or a missing buffer is kInvalidArgument,
  // other values are clamped to 0..1.
  Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                 Steinberg::Vst::ParameterInfo& info) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized,
                                                      Steinberg::Vst::String128 string) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                      Steinberg::Vst::ParamValue& normalized) SMTG_OVERRIDE;
  Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue normalized) SMTG_OVERRIDE;
  Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue plain) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                               Steinberg::Vst::String128 name) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                               Steinberg::Vst::CString attributeId,
                                               Steinberg::Vst::String128 attributeValue) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                    Steinberg::int16 midiPitch,
                                                    Steinberg::Vst::String128 name) SMTG_OVERRIDE;

  // ---- BridgeHost
  void handleBridgeMessage(const char* text, size_t length) override;
  void setBridgeSink(Sink sink) override;
  void onEditorOpened() override;
  void onEditorClosed() override;
  void onEditorError(const char* reason) override;
  void setFolderChooser(FolderChooser chooser) override;
  void onFolderChosen(const std::optional<std::string>& folder) override;

  // ---- cadence: delivers the restart notifications asked for since the
  // last tick, then polls the processor; the platform clock, the editor's
  // timer and the diagnostic exports call it.
  void tickCadence();
  // 1 / feed rate (30 Hz when none was asked for), limited to 1..30 Hz.
  double cadenceIntervalSeconds() const { return feeds.cadenceIntervalSeconds(); }
  void sendResetCounters();

  // Takes a CC map: the host re-reads the MIDI mapping, the processor gets
  // the map, and the page is told when notifyPage is set.
  void adoptCcMap(const CcMap& map, bool notifyPage);
  // True once any parameter differs from the factory preset applied last;
  // false while none has been applied.
  bool presetDirty();

  // What the controller knows, for diagnostics and tests.
  const HostFacts& currentHostFacts() const { return hostFacts.facts(); }
  const PresetStateFacts& currentPresetState() const { return presets.facts(); }
  const DiagnosticLifecycleLog& lifecycle() const { return lifecycleFeed.log(); }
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
  // The program-change parameter selected factory program index (the page's
  // preset menu included): the preset is applied and becomes the program
  // the parameter holds.
  void selectFactoryProgram(Steinberg::uint32 index);
  // The host set the program-change parameter to index.
  void takeHostProgramChange(Steinberg::uint32 index);
  // A restored state holds program index: the parameter shows it, no preset
  // is applied.
  void holdRestoredProgram(Steinberg::uint32 index);
  // The program-change parameter's normalized value of program index.
  static Steinberg::Vst::ParamValue factoryProgramValue(Steinberg::uint32 index);
  // Loads factory preset 0..6 into the parameters and reports each value to
  // the host as a complete edit; other indices do nothing.
  void applyFactoryPreset(Steinberg::uint32 index);
  void currentNormalizedValues(double (&normalized)[LIREX_PARAM_COUNT]);
  const PresetStateFacts& refreshPresetState();
  // True when the parameter's value changed.
  bool restoreParameter(Steinberg::Vst::ParamID id, double plain);
  void editParameter(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized);
  void currentPlainValues(double (&plain)[LIREX_PARAM_COUNT]);

  // controller_midi_mapping.cpp
  // adoptCcMap; tellProcessor is clear for a map the processor sent itself.
  void takeCcMap(const CcMap& map, bool notifyPage, bool tellProcessor);
  void sendCcMapToProcessor();

  // controller_state.cpp
  // Where a restored component state document came from: the host's
  // setComponentState, or the processor after the host restored it alone.
  enum class RestoreSource { Host, Processor };
  // Applies a component state document to the parameters (no edits reach
  // the host), the preset facts, the CC map and the pad overrides; false,
  // with nothing changed, when it does not parse.
  bool restoreComponentState(const std::string& document, RestoreSource source);
  // A restored state changed the parameters.
  void noteRestoredValues();
  // The controller's own state holds program index.
  void restoreHeldProgram(Steinberg::uint32 index);

  // bridge_dispatch.cpp: one table of the page's message types, each with
  // the record it carries and its handler.
  struct BridgeRoute;
  static const BridgeRoute* findBridgeRoute(std::string_view type);
  template <class Record, void (LirexController::*Handle)(const Record&)>
  static bool dispatchRecord(LirexController& controller, const char* text, size_t length);
  template <void (LirexController::*Handle)()>
  static bool dispatchBare(LirexController& controller, const char* text, size_t length);
  void sendHello();
  void acceptStimulus(const StimulusMessage& message);
  void loadFactoryPresetFromPage(const FactoryPresetMessage& message);
  void sendBankStateToPage();
  void loadBankFromPage(const BankLoadRequest& request);
  void loadBankPresetFromPage(const BankPresetRequest& request);
  void pickFolderFromPage();
  void setPadOverridesFromPage(const PadOverridesRequest& request);
  void setParamFromPage(const SetParamMessage& message);
  void setZoomFromPage(const ZoomMessage& message);
  void beginEditFromPage(const ParamPathMessage& message);
  void endEditFromPage(const ParamPathMessage& message);
  void sendStateToPage();
  void setCcMapFromPage(const CcMapMessage& message);
  void applyStateFromPage(const StateMessage& message);
  void logNoteOn(const NoteMessage& message);
  void logNoteOff(const NoteMessage& message);

  // controller_lifecycle.cpp
  void subscribeFromPage(const FeedSubscribeMessage& message);
  void unsubscribeFromPage();

  // controller_cadence.cpp
  // Asks the host to re-read what flags name, on the next cadence tick:
  // never from inside a host's call into the controller, where some hosts
  // wait on themselves for ever. Without a cadence the request is never
  // delivered; the host then learns the values through the edits it gets.
  void requestRestart(Steinberg::int32 flags) { pendingRestartFlags |= flags; }
  void deliverPendingRestart();
  void pollTransport();
  void drainProcessorFeeds();
  static void cadenceClockTick(void* controller);

  // The parts, in the order they are built: each one only borrows parts
  // declared before it.
  PageBridge pageBridge;
  FeedSubscription feeds;
  LifecycleFeed lifecycleFeed;
  TransportFeed transportFeed;
  HostFactsTracker hostFacts;
  PresetTracker presets;
  std::unique_ptr<BankBridge> bankBridge;
  BankControl bankControl;
  // The open editor's folder chooser; empty without one.
  FolderChooser folderChooser;

  CcMap ccMap;
  bool ccMapSet = false;
  // The musician's zoom of the editor (editor_zoom.h), kept in the
  // controller's own state.
  double editorZoom = kEditorZoomDefault;

  // The factory program the program-change parameter holds: the one chosen
  // last, or the one a restored state holds; none on a fresh instance.
  std::optional<Steinberg::uint32> heldProgram;
  RestoreBurst restoreBurst;
  Steinberg::int32 pendingRestartFlags = 0;

  void* cadenceClock = nullptr;
};

}  // namespace lirex
