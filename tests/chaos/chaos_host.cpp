/*
 * Drives one hosted plug-in through weighted random host calls and checks the outcome after each.
 * The constructor looks up the bridge exports, connects the page and takes the first allocation
 * count. From then on step picks a call, gathers the controller's edits and runs checkAfterStep.
 * processChecked wraps a process call with the allocation and sample checks. Findings go to gtest,
 * and step reads them back as its result.
 */
#include "tests/chaos/chaos_host.h"

#include "params/param_catalogue.h"
#include "state/state_reader.h"
#include "tests/chaos/json_well_formed.h"
#include "tests/rt/allocation_guard.h"
#include "tools/harness/state_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

using lirex::LIREX_PARAMS;
using lirex::LIREX_PARAM_COUNT;
using lirex::lirex_param_desc;
using lirex::lirex_param_normalize;

namespace pendula::chaos {

namespace {

// Eight voices of two oscillators at full level, panned, with headroom: a
// sample past this is no sound the instrument can make.
constexpr float kLoudestSample = 24.0f;

// user is the PageInbox handed to install. The bytes are copied with their count, so they need no
// terminator and need not outlive the call.
void receive(void* user, const char* bytes, size_t count) {
  static_cast<PageInbox*>(user)->messages.emplace_back(bytes, count);
}

// The cast is unchecked: Function comes from the BridgeExports field and must match the export's
// real signature.
template <typename Function>
Function exported(const harness::HostedPlugin& plugin, const char* name) {
  return reinterpret_cast<Function>(plugin.loadedModule().symbol(name));
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

ChaosHost::ChaosHost(std::unique_ptr<harness::HostedPlugin> hosted, uint64_t seed)
    : plugin(std::move(hosted)), random(seed), buffers(kStereo, kBufferFrames) {
  const char* trace = std::getenv("PENDULA_CHAOS_TRACE");
  tracing = trace && *trace;
  exports.install = exported<decltype(exports.install)>(*plugin, "lirexInstallDiagnosticBridgeSink");
  exports.deliver = exported<decltype(exports.deliver)>(*plugin, "lirexDeliverDiagnosticBridgeMessage");
  exports.tick = exported<decltype(exports.tick)>(*plugin, "lirexTickDiagnosticCadence");
  EXPECT_TRUE(exports.install && exports.deliver && exports.tick) << "the module lacks its bridge exports";
  if (!exports.install || !exports.deliver || !exports.tick) return;
  connectPage();
  editor = ChaosEditor::forDisplay();

  // The guard must see the module's allocations, or its silence would
  // prove nothing: getState allocates inside the module.
  const uint64_t before = rt::allocationsInAudioScope();
  {
    rt::AudioThreadScope scope;
    harness::componentStateOf(*plugin->component());
  }
  EXPECT_GT(rt::allocationsInAudioScope(), before) << "the allocation guard does not see the module's allocations";
  // Taken after the probe, whose own allocations are in the count by now; processChecked compares
  // against this number.
  audioAllocations = rt::allocationsInAudioScope();
  checkAfterStep();
}

ChaosHost::~ChaosHost() {
  // The sink writes into inbox, a member of this object, so it is taken out before the members are
  // destroyed.
  if (exports.install) exports.install(plugin->controller(), nullptr, nullptr);
  // Processing stops before the component is deactivated, the order VST 3 asks for.
  plugin->processor()->setProcessing(false);
  plugin->component()->setActive(false);
}

bool ChaosHost::step() {
  using Step = void (ChaosHost::*)();
  // Weights: how often a host makes each kind of call, processing most.
  static constexpr struct {
    // The table's order and weights decide what a seed plays, so a change here makes old seeds
    // replay a different sequence.
    Step step;
    const char* name;
    int weight;
  } kSteps[] = {
      {&ChaosHost::setupProcessing, "setupProcessing", 6},
      {&ChaosHost::toggleActive, "toggleActive", 5},
      {&ChaosHost::toggleProcessing, "toggleProcessing", 3},
      {&ChaosHost::processBlock, "processBlock", 40},
      {&ChaosHost::processWithoutFrames, "processWithoutFrames", 4},
      {&ChaosHost::processBeyondTheMaximum, "processBeyondTheMaximum", 2},
      {&ChaosHost::processDoublePrecision, "processDoublePrecision", 1},
      {&ChaosHost::stateRoundTrip, "stateRoundTrip", 4},
      {&ChaosHost::hostileState, "hostileState", 6},
      {&ChaosHost::stateWhileProcessing, "stateWhileProcessing", 3},
      {&ChaosHost::controllerStateRoundTrip, "controllerStateRoundTrip", 2},
      {&ChaosHost::processorMessage, "processorMessage", 5},
      {&ChaosHost::pageMessage, "pageMessage", 8},
      {&ChaosHost::programChange, "programChange", 2},
      {&ChaosHost::soundPackRequest, "soundPackRequest", 2},
      {&ChaosHost::cadenceTick, "cadenceTick", 3},
      {&ChaosHost::editorOpenAndClose, "editorOpenAndClose", 1},
  };
  int total = 0;
  for (const auto& entry : kSteps) total += entry.weight;
  // The weights add up to 97. A draw of 13 passes setupProcessing (13 - 6 = 7) and toggleActive (7
  // - 5 = 2), then stops at toggleProcessing, as 2 is below 3. Draws 14 to 53 give processBlock.
  int chosen = static_cast<int>(random.below(static_cast<uint64_t>(total)));
  for (const auto& entry : kSteps) {
    if (chosen < entry.weight) {
      // Printed before the call, so a step that crashes or hangs has already been named.
      if (tracing) std::fprintf(stderr, "chaos step %llu: %s\n", static_cast<unsigned long long>(steps_), entry.name);
      (this->*entry.step)();
      break;
    }
    chosen -= entry.weight;
  }
  // Must come before the checks: an edit not yet forwarded means the controller is ahead of the
  // component, and checkAfterStep then skips the comparison.
  collectControllerEdits();
  checkAfterStep();
  ++steps_;
  return !::testing::Test::HasFailure();
}

tresult ChaosHost::processChecked(int32_t frames, IParameterChanges* changes, IEventList* events) {
  ProcessData& data = buffers.prepare(frames, changes, events);
  // Holds the fill to the 32768 frames of a buffer, and to none for a negative count.
  const int32_t written = std::min(std::max(frames, 0), kBufferFrames);
  for (int32_t channel = 0; channel < kStereo; ++channel)
    std::fill_n(buffers.output(channel), written, std::numeric_limits<float>::quiet_NaN());
  tresult result;
  {
    // The scope covers process alone, so allocations made by the host's own checks do not count.
    rt::AudioThreadScope scope;
    result = plugin->processor()->process(data);
  }
  ++processCalls_;
  if (frames > 0) carriedAutomation = false;
  EXPECT_EQ(rt::allocationsInAudioScope(), audioAllocations) << "process allocated on the audio thread";
  // Renewed after the comparison, so an allocation fails the block that made it and not the ones
  // after it.
  audioAllocations = rt::allocationsInAudioScope();
  EXPECT_TRUE(result == kResultOk || result == kResultFalse) << "process returned " << result;
  if (frames > 0) checkBlock(buffers, frames);
  return result;
}

void ChaosHost::checkBlock(hosting::ProcessBuffers& block, int32_t frames) const {
  for (int32_t channel = 0; channel < kStereo; ++channel) {
    const float* samples = block.output(channel);
    bool silent = true;
    for (int32_t frame = 0; frame < frames; ++frame) {
      const float sample = samples[frame];
      // The finite test is needed beside the limit, because a NaN compares false with it and would
      // slip through.
      if (!std::isfinite(sample) || std::fabs(sample) > kLoudestSample) {
        ADD_FAILURE() << "channel " << channel << " frame " << frame << " of " << frames << " holds " << sample
                      << (std::isnan(sample) ? " (unwritten or not a number)" : "");
        // Stops at the first bad sample to give one failure instead of thousands; the remaining
        // silence checks of this block are skipped too.
        return;
      }
      silent = silent && sample == 0.0f;
    }
    // Bit n belongs to channel n: flags of 2 say channel 0 sounds and channel 1 is silent. The
    // match must be exact, so an all-zero channel without its flag fails as well.
    const bool flagged = (block.outputBus().silenceFlags >> channel) & 1;
    EXPECT_EQ(flagged, silent) << "silence flag of channel " << channel << " over " << frames << " frames";
  }
}

// Gives an empty string when getState fails. Text that is not well formed is reported but still
// returned.
std::string ChaosHost::componentState() {
  const std::optional<std::string> state = harness::componentStateOf(*plugin->component());
  EXPECT_TRUE(state) << "getState failed";
  if (!state) return {};
  EXPECT_TRUE(isWellFormedJson(*state)) << "the component state is no JSON document: " << *state;
  return *state;
}

void ChaosHost::collectControllerEdits() {
  harness::RecordingComponentHandler& handler = plugin->componentHandler();
  for (const auto& call : handler.calls())
    if (call.kind == harness::RecordingComponentHandler::Kind::PerformEdit) pendingEdits.push_back({call.id, call.value});
  // Cleared so that each edit is queued once. Calls of other kinds are dropped here.
  handler.clear();
}

void ChaosHost::checkAfterStep() {
  checkPageInbox();
  if (inSync && pendingEdits.empty()) checkParametersAgree();
}

void ChaosHost::checkParametersAgree() {
  const std::string state = componentState();
  lirex::StateChunk chunk;
  // An ASSERT leaves only this method; step learns of the failure through HasFailure.
  ASSERT_TRUE(lirex::parseStateJson(state.data(), state.size(), chunk)) << state;
  IEditController& controller = *plugin->controller();
  for (ParamID id = 0; id < LIREX_PARAM_COUNT; ++id) {
    ASSERT_TRUE(chunk.params[id]) << "the state lacks parameter " << id;
    const lirex_param_desc& desc = LIREX_PARAMS[id];
    // Both sides as the controller's own plain value of what they hold:
    // the engine keeps a restored value unclamped, the kernel clamps it.
    const double component = controller.normalizedParamToPlain(id, lirex_param_normalize(desc, *chunk.params[id]));
    const double shown = controller.normalizedParamToPlain(id, controller.getParamNormalized(id));
    // Scales with the parameter's range: 0 to 1 allows 2e-9, 20 to 20000 about 0.00002. The added
    // 1 keeps it above zero when min equals max.
    const double tolerance = 1e-9 * (std::fabs(desc.max - desc.min) + 1.0);
    EXPECT_NEAR(component, shown, tolerance) << "controller and component disagree on " << desc.path
                                             << " (component holds " << *chunk.params[id] << ")";
  }
}

void ChaosHost::checkPageInbox() {
  bool reportSeen = false;
  for (const std::string& message : inbox.messages) {
    EXPECT_TRUE(isWellFormedJson(message)) << "page message is no JSON document: " << message.substr(0, 512);
    const std::string reportType = "{\"type\":\"lirex.runtimeDiagnostics\",\"report\":";
    if (startsWith(message, reportType)) {
      // Cuts the report out of its envelope by dropping the prefix and the one closing brace: a
      // message ending in "report":{}} leaves {}.
      checkReport(message.substr(reportType.size(), message.size() - reportType.size() - 1));
      reportSeen = true;
    }
  }
  if (expectFailedReport) {
    EXPECT_TRUE(reportSeen) << "a refused configuration sent no health report to the page";
  }
  // Reset only after the loop, because checkReport reads it too. The report must therefore arrive
  // in the same step as the refusal.
  expectFailedReport = false;
  inbox.messages.clear();
}

void ChaosHost::checkReport(const std::string& report) const {
  EXPECT_TRUE(isWellFormedJson(report)) << "health report is no JSON document: " << report;
  // Compared as text, so the order of these leading members matters as well as their values.
  EXPECT_TRUE(startsWith(report, R"({"format":"lirex-runtime-health/v1","schemaVersion":1,"instanceId":"vst3",)"))
      << report;
  const bool knownStatus = report.find(R"("status":"healthy")") != std::string::npos ||
                           report.find(R"("status":"degraded")") != std::string::npos ||
                           report.find(R"("status":"failed")") != std::string::npos;
  EXPECT_TRUE(knownStatus) << report;
  // A full ring (32 records) keeps no newer record, only counts it.
  const bool ringFull = report.find(R"("counters":{"diagnostics":32,)") != std::string::npos;
  // Only a report that itself shows a failed lifecycle has to name the refused configuration;
  // others from the same step pass.
  if (expectFailedReport && !ringFull && report.find(R"("lifecycle":"failed")") != std::string::npos) {
    EXPECT_NE(report.find("runtime.invalid-configuration"), std::string::npos) << report;
  }
}

void ChaosHost::connectPage() {
  // The sink goes in before the greeting, so that answers sent during delivery reach the inbox.
  EXPECT_EQ(exports.install(plugin->controller(), receive, &inbox), 1);
  deliverToPage(R"({"type":"lirex.ready"})");
  deliverToPage(R"({"type":"lirex.diag.subscribe","feeds":["transport","lifecycle","ccActivity"],"hz":30})");
}

void ChaosHost::deliverToPage(const std::string& text) {
  // No bytes at all are refused; anything else is delivered, whatever it holds.
  const char* bytes = text.empty() ? nullptr : text.data();
  EXPECT_EQ(exports.deliver(plugin->controller(), bytes, text.size()), bytes ? 1 : 0)
      << "delivering " << text.substr(0, 256);
}

}  // namespace pendula::chaos
