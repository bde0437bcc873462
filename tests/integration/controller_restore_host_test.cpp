// Project restores the ways real hosts do them, with the processor and the
// controller of the built bundle connected: some hosts hand the state to the
// processor only, some to both halves, some send the program change around
// the restore (Carla's and Ardour's orders). Every host call runs inside a HostCall, so a restart request
// from inside one is caught.
#include "params/param_catalogue.h"
#include "params/param_ids.h"
#include "tests/integration/bundle_environment.h"
#include "tools/harness/hosted_plugin.h"
#include "tools/harness/state_streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::HostCall;
using pendula::harness::HostedPlugin;
using pendula::harness::streamOf;
using Kind = pendula::harness::RecordingComponentHandler::Kind;

namespace {

constexpr ParamID kProgramChange = lirex::kParamFactoryProgram;
constexpr double kDeepSiren = 5.0 / 6;

// A saved project: Deep Siren with saw and triangle oscillators in equal
// temperament, and a CC map.
const std::string kSavedState =
    R"({"params":{"osc1.wave":2,"osc1.octave":-1,"osc1.detune":0,"osc1.level":0.8,"osc2.on":1,"osc2.wave":1,)"
    R"("osc2.interval":7,"osc2.detune":0,"osc2.level":0.6,"lfo1.wave":0,"lfo1.rate":5.5,"lfo1.depth":1,)"
    R"("lfo1.target":0,"amp.attack":0.010000000000000002,"amp.release":0.8,"tuning.key":0,"tuning.system":1,)"
    R"("master.level":0.8,"scope.phase":0.69,"scope.trail":0.3055555555555556,"scope.glow":1},"variation":16,)"
    R"("ccMap":[{"cc":74,"path":"lfo1.rate"}]})";

void collect(void* user, const char* bytes, size_t count) {
  static_cast<std::vector<std::string>*>(user)->emplace_back(bytes, count);
}

class RestoreHostTest : public ::testing::Test {
 protected:
  void SetUp() override { load(); }
  // A fresh instance.
  void load() {
    page.clear();
    std::string error;
    plugin = HostedPlugin::load(pendula::testing::bundlePath(), error);
    ASSERT_TRUE(plugin) << error;
    controller = plugin->controller();
    using InstallFn = int32_t (*)(FUnknown*, void (*)(void*, const char*, size_t), void*);
    const auto install =
        reinterpret_cast<InstallFn>(plugin->loadedModule().symbol("lirexInstallDiagnosticBridgeSink"));
    ASSERT_NE(install, nullptr);
    ASSERT_EQ(install(controller, &collect, &page), 1);
    plugin->componentHandler().clear();
  }

  void tick() { ASSERT_TRUE(plugin->tickControllerCadence()); }
  tresult restoreComponent() {
    HostCall call(handler());
    return pendula::harness::restoreComponentState(*plugin->component(), kSavedState);
  }
  tresult restoreController() { return restoreController(kSavedState); }
  tresult restoreController(const std::string& document) {
    HostCall call(handler());
    return controller->setComponentState(streamOf(document));
  }
  tresult restoreControllerOwnState(const std::string& document) {
    HostCall call(handler());
    return controller->setState(streamOf(document));
  }
  tresult programChange(double value) {
    HostCall call(handler());
    return controller->setParamNormalized(kProgramChange, value);
  }
  pendula::harness::RecordingComponentHandler& handler() { return plugin->componentHandler(); }
  size_t count(Kind kind) {
    size_t n = 0;
    for (const auto& call : handler().calls()) n += call.kind == kind;
    return n;
  }
  size_t pageMessages(const std::string& type) {
    size_t n = 0;
    for (const std::string& message : page) n += message.rfind("{\"type\":\"" + type + "\"", 0) == 0;
    return n;
  }
  // The controller shows the saved sound: the edited values and the map.
  void expectSavedStateShown() {
    EXPECT_EQ(controller->getParamNormalized(lirex::kParamOsc1Wave), 2.0 / 3);
    EXPECT_EQ(controller->getParamNormalized(lirex::kParamOsc2Wave), 1.0 / 3);
    EXPECT_EQ(controller->getParamNormalized(lirex::kParamTuningSystem), 1.0);
    EXPECT_EQ(controller->getParamNormalized(lirex::kParamOsc1Octave), 0.25);
    IMidiMapping* mapping = nullptr;
    ASSERT_EQ(controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)), kResultOk);
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 74, id), kResultTrue);
    EXPECT_EQ(id, static_cast<ParamID>(lirex::kParamLfoRate));
    mapping->release();
  }

  // The page's hello names the saved program, modified by the saved edits.
  void expectHelloShowsDeepSirenModified() {
    page.clear();
    const std::string ready = R"({"type":"lirex.ready"})";
    using DeliverFn = int32_t (*)(FUnknown*, const char*, size_t);
    const auto deliver =
        reinterpret_cast<DeliverFn>(plugin->loadedModule().symbol("lirexDeliverDiagnosticBridgeMessage"));
    ASSERT_EQ(deliver(controller, ready.data(), ready.size()), 1);
    ASSERT_EQ(page.size(), 2u) << "the hello and the editor zoom";
    EXPECT_NE(page[0].find(R"("currentId":"factory-6","currentName":"Deep Siren","dirty":true)"), std::string::npos)
        << page[0];
  }

  std::unique_ptr<HostedPlugin> plugin;
  IEditController* controller = nullptr;
  std::vector<std::string> page;
};

// A host that restores the processor alone, and one that then also hands
// the state to the controller: the controller and the page show the saved
// state, the host gets no edits and one restart after its calls.
TEST_F(RestoreHostTest, ComponentOnlyOrBothHalvesRestore) {
  for (const bool alsoController : {false, true}) {
    SCOPED_TRACE(alsoController ? "both halves" : "the component only");
    if (alsoController) load();
    ASSERT_EQ(restoreComponent(), kResultOk);
    if (alsoController) {
      ASSERT_EQ(restoreController(), kResultOk);
    }
    expectSavedStateShown();
    EXPECT_EQ(count(Kind::PerformEdit), 0u) << "restored values are no edits";
    EXPECT_EQ(pageMessages("lirex.paramChanged"), (alsoController ? 2u : 1u) * 21);
    EXPECT_EQ(handler().reentrantRestarts(), 0);
    tick();
    ASSERT_EQ(count(Kind::Restart), 1u);
    EXPECT_EQ(handler().calls().back().flags, kParamValuesChanged | kMidiCCAssignmentChanged);
  }
}

// Carla (JUCE-hosted VST 3): the state to the processor, the component
// state to the controller twice, the controller's own state, then, a timer
// turn later, the stale program value 0 twice.
TEST_F(RestoreHostTest, CarlaReopenKeepsTheSavedState) {
  ASSERT_EQ(restoreComponent(), kResultOk);
  for (int pass = 0; pass < 2; ++pass) ASSERT_EQ(restoreController(), kResultOk);
  ASSERT_EQ(restoreControllerOwnState(R"({"factoryProgram":5})"), kResultOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int pass = 0; pass < 2; ++pass) ASSERT_EQ(programChange(0.0), kResultOk);
  expectSavedStateShown();
  EXPECT_EQ(count(Kind::PerformEdit), 0u);
  EXPECT_EQ(controller->getParamNormalized(kProgramChange), kDeepSiren);
  EXPECT_EQ(handler().reentrantRestarts(), 0);
  expectHelloShowsDeepSirenModified();
}

// Ardour 7.3 on a fresh instance: the controller synced with the fresh
// processor, the saved program, both states; the preset's edits Ardour
// queued are followed by the saved values.
TEST_F(RestoreHostTest, ArdourReopenKeepsTheSavedState) {
  const std::optional<std::string> fresh = pendula::harness::componentStateOf(*plugin->component());
  ASSERT_TRUE(fresh);
  ASSERT_EQ(restoreController(*fresh), kResultOk);
  ASSERT_EQ(programChange(static_cast<float>(kDeepSiren)), kResultOk);
  handler().clear();
  ASSERT_EQ(restoreComponent(), kResultOk);
  ASSERT_EQ(restoreController(), kResultOk);
  ASSERT_EQ(restoreControllerOwnState(R"({"factoryProgram":5})"), kResultOk);
  ASSERT_EQ(programChange(static_cast<float>(kDeepSiren)), kResultOk);
  expectSavedStateShown();
  std::vector<double> lastEdit(lirex::LIREX_PARAM_COUNT, -1);
  for (const auto& call : handler().calls())
    if (call.kind == Kind::PerformEdit && call.id < lirex::LIREX_PARAM_COUNT) lastEdit[call.id] = call.value;
  for (ParamID i = 0; i < lirex::LIREX_PARAM_COUNT; ++i)
    EXPECT_EQ(lastEdit[i], controller->getParamNormalized(i)) << "the host ends with the saved value " << i;
  EXPECT_EQ(handler().reentrantRestarts(), 0);
  expectHelloShowsDeepSirenModified();
}

}  // namespace
