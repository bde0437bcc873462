// The chaos host: plays VST 3 host for one Pendula instance through the host
// harness and the diagnostic bridge exports, and makes a seeded sequence of
// calls in the orders real hosts use and some they should not. After every
// step it checks what must always hold: every block written in full with
// finite, bounded samples and consistent silence flags, no allocation on the
// audio thread, state round trips byte-exact, controller and component
// agreeing on every parameter, every page message and health report
// well-formed JSON. A failed check names the seed and the step.
#pragma once

#include "sdk/hosting/process_data.h"
#include "tests/chaos/chaos_editor.h"
#include "tests/chaos/chaos_random.h"
#include "tests/chaos/hostile_packs.h"
#include "tools/harness/hosted_plugin.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pendula::chaos {

// Longest block a host may declare, and room past it for hosts that break
// their own declared maximum.
inline constexpr int32_t kLargestBlock = 16384;
inline constexpr int32_t kBufferFrames = 2 * kLargestBlock;
inline constexpr int32_t kStereo = 2;

// What the page side of the bridge received, through the exported sink.
struct PageInbox {
  std::vector<std::string> messages;
};

struct BridgeExports {
  using Sink = void (*)(void*, const char*, size_t);
  int32_t (*install)(Steinberg::FUnknown*, Sink, void*) = nullptr;
  int32_t (*deliver)(Steinberg::FUnknown*, const char*, size_t) = nullptr;
  int32_t (*tick)(Steinberg::FUnknown*) = nullptr;
};

// One parameter edit the controller made, which the host forwards to the
// processor with its next block.
struct PendingEdit {
  Steinberg::Vst::ParamID id;
  Steinberg::Vst::ParamValue value;
};

class ChaosHost {
 public:
  ChaosHost(std::unique_ptr<harness::HostedPlugin> plugin, uint64_t seed);
  ~ChaosHost();
  ChaosHost(const ChaosHost&) = delete;
  ChaosHost& operator=(const ChaosHost&) = delete;

  // Takes one random step and checks everything after it; false once a
  // check has failed.
  bool step();
  uint64_t processCalls() const { return processCalls_; }

 private:
  // Steps (chaos_steps.cpp, chaos_state_steps.cpp, chaos_message_steps.cpp).
  void setupProcessing();
  void toggleActive();
  void toggleProcessing();
  void processBlock();
  void processWithoutFrames();
  void processBeyondTheMaximum();
  void processDoublePrecision();
  void stateRoundTrip();
  void hostileState();
  void stateWhileProcessing();
  void controllerStateRoundTrip();
  void processorMessage();
  void pageMessage();
  void programChange();
  void soundPackRequest();
  void cadenceTick();
  void editorOpenAndClose();

  // One block of frames with random automation and notes; the host mirrors
  // its automation into the controller as hosts do.
  void processRandomBlock(int32_t frames, bool withAutomation);
  Steinberg::tresult processChecked(int32_t frames, Steinberg::Vst::IParameterChanges* changes,
                                    Steinberg::Vst::IEventList* events);
  void addRandomNotes(hosting::EventList& events, int32_t frames);
  // A parameter-only call's changes are queued again for the next real
  // block, where they would overwrite a state restored in between; state
  // steps process one frame first, as a host's running transport does.
  void flushCarriedAutomation();

  // Checks (chaos_host.cpp).
  // Every sample written, finite and within the instrument's loudest, and
  // the silence flags true to the samples.
  void checkBlock(hosting::ProcessBuffers& buffers, int32_t frames) const;
  void checkAfterStep();
  void checkParametersAgree();
  void checkPageInbox();
  void checkReport(const std::string& report) const;
  // The component state; a failed getState is a fault.
  std::string componentState();
  // Applies a document to the component and the controller, as hosts do,
  // and checks the outcome: refused without a trace, or accepted and then a
  // fixed point of the round trip, with both sides agreeing from then on.
  void restoreAndCheck(const std::string& bytes);
  void collectControllerEdits();
  void deliverToPage(const std::string& text);
  // Installs the chaos host's sink and greets the controller as the page.
  void connectPage();

  std::unique_ptr<harness::HostedPlugin> plugin;
  ChaosRandom random;
  BridgeExports exports;
  PageInbox inbox;
  HostilePacks packs;
  std::unique_ptr<ChaosEditor> editor;
  hosting::ProcessBuffers buffers;

  // The host's picture of the plug-in.
  double declaredRate = 44100;       // the SDK's default setup
  int32_t declaredMaxBlock = 1024;
  bool engineReady = false;          // the last (re)configuration was accepted
  bool active = false;
  bool processing = false;
  // Controller and component are expected to agree: the host has forwarded
  // every edit and every automation point reached the engine.
  bool inSync = true;
  std::vector<PendingEdit> pendingEdits;
  bool carriedAutomation = false;
  bool expectFailedReport = false;
  uint64_t processCalls_ = 0;
  uint64_t steps_ = 0;
  // PENDULA_CHAOS_TRACE names every step on standard error.
  bool tracing = false;
  uint64_t audioAllocations = 0;
};

}  // namespace pendula::chaos
