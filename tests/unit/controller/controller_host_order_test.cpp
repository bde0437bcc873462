// Orders real hosts call the controller in: restart requests only after the
// host's call has returned, Carla's and Ardour's project reopens with the
// program changes they send around the restore, and restored states that
// are a factory preset.
#include "tests/unit/controller/controller_fixture.h"

#include "params/factory_presets.h"
#include "params/param_ids.h"
#include "state/state_stream.h"
#include "state/state_writer.h"

#include "tools/harness/state_streams.h"

#include <functional>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex::testing {
namespace {

using Kind = pendula::harness::RecordingComponentHandler::Kind;
using pendula::harness::HostCall;
using pendula::harness::streamOf;

constexpr double kDeepSiren = 5.0 / 6;
constexpr double kGoldenThird = 1.0 / 6;

// The processor's state document for normalized values, each first rounded
// to single precision as a host that keeps floats hands it on.
std::string stateOf(const double* normalized, const char* extra = "") {
  StateChunk state;
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i)
    state.params[i] = lirex_param_denormalize(LIREX_PARAMS[i], static_cast<float>(normalized[i]));
  state.variation = 16;
  std::string document = writeStateJson(state);
  document.insert(document.size() - 1, extra);
  return document;
}

class HostOrderTest : public ControllerTest {
 protected:
  std::vector<int32> restarts() const {
    std::vector<int32> flags;
    for (const auto& call : edits())
      if (call.kind == Kind::Restart) flags.push_back(call.flags);
    return flags;
  }
  void currentValues(double (&values)[LIREX_PARAM_COUNT]) const {
    for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) values[i] = controller->getParamNormalized(i);
  }
  double lastPerformedEdit(ParamID id) const {
    double value = -1;
    for (const auto& call : edits())
      if (call.kind == Kind::PerformEdit && call.id == id) value = call.value;
    return value;
  }
  size_t performedEdits() const {
    size_t count = 0;
    for (const auto& call : edits()) count += call.kind == Kind::PerformEdit;
    return count;
  }
};

TEST_F(HostOrderTest, RestartReachesTheHostOnTheNextTickOnly) {
  const std::string map = R"(,"ccMap":[{"cc":74,"path":"lfo1.rate"}])";
  const std::string component = stateOf(LIREX_FACTORY_PRESETS[2].normalized_values, map.c_str());
  const struct {
    const char* name;
    std::function<void()> hostCall;
    int32 flags;
  } rows[] = {
      {"program change", [&] { controller->setParamNormalized(kFactoryProgramListId, 2.0 / 6); },
       kParamValuesChanged},
      {"component state with a CC map", [&] { controller->setComponentState(streamOf(component)); },
       kMidiCCAssignmentChanged},
      {"own state with a CC map", [&] { controller->setState(streamOf("{" + map.substr(1) + "}")); },
       kMidiCCAssignmentChanged},
      {"component state from the processor",
       [&] { notifyFromProcessor("lirex.componentState", component.data(), static_cast<uint32_t>(component.size())); },
       kParamValuesChanged | kMidiCCAssignmentChanged},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    handler->clear();
    {
      HostCall call(*handler);
      row.hostCall();
    }
    EXPECT_EQ(handler->reentrantRestarts(), 0);
    EXPECT_TRUE(restarts().empty());
    controller->tickCadence();
    EXPECT_EQ(restarts(), std::vector<int32>{row.flags});
    controller->tickCadence();
    EXPECT_EQ(restarts().size(), 1u) << "delivered once";
  }
}

// Deep Siren with saw and triangle oscillators in equal temperament: the
// project the reopen tests saved.
void deepSirenEdited(double (&edited)[LIREX_PARAM_COUNT]) {
  std::copy_n(LIREX_FACTORY_PRESETS[5].normalized_values, LIREX_PARAM_COUNT, edited);
  edited[kParamOsc1Wave] = 2.0 / 3;  // saw
  edited[kParamOsc2Wave] = 1.0 / 3;  // triangle
  edited[kParamTuningSystem] = 1.0;  // equal temperament
}

// Carla (JUCE-hosted VST 3) reopens a project with the component state
// twice and the controller's own state, then, a timer turn later, delivers
// the program value its parameter queue held before the restore: 0, twice.
// Replayed for a project saved on a chosen preset and for one whose
// controller state names none.
TEST_F(HostOrderTest, CarlaReopenKeepsTheSavedValues) {
  double edited[LIREX_PARAM_COUNT];
  deepSirenEdited(edited);
  for (const bool presetChosen : {true, false}) {
    SCOPED_TRACE(presetChosen ? "saved on Deep Siren" : "saved with no program");
    TearDown();
    SetUp();
    for (int pass = 0; pass < 2; ++pass) ASSERT_EQ(controller->setComponentState(streamOf(stateOf(edited))), kResultOk);
    ASSERT_EQ(controller->setState(streamOf(presetChosen ? R"({"factoryProgram":5})" : "{}")), kResultOk);
    clockNanos += 100'000'000;
    handler->clear();
    for (int pass = 0; pass < 2; ++pass) controller->setParamNormalized(kFactoryProgramListId, 0.0);
    EXPECT_EQ(performedEdits(), 0u);
    for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i)
      EXPECT_EQ(static_cast<float>(controller->getParamNormalized(i)), static_cast<float>(edited[i])) << i;
    if (presetChosen) {
      EXPECT_EQ(controller->getParamNormalized(kFactoryProgramListId), kDeepSiren) << "the program saved";
      EXPECT_STREQ(controller->currentPresetState().currentId, "factory-6");
      EXPECT_TRUE(controller->presetDirty()) << "the restored edits show as such";
      EXPECT_NE(savedState().find(R"("factoryProgram":5)"), std::string::npos);
      // The value the parameter holds, as a host's float, keeps the edits.
      controller->setParamNormalized(kFactoryProgramListId, static_cast<float>(kDeepSiren));
      EXPECT_EQ(performedEdits(), 0u);
    }
    controller->tickCadence();
    EXPECT_EQ(restarts(), std::vector<int32>{kParamValuesChanged}) << "the host reads the program back";
  }
}

// Once the project is open, a program chosen from the host's menu applies; the
// value the parameter holds, sent again, keeps an edit; chosen on the page,
// the same preset is applied again and drops the edit.
TEST_F(HostOrderTest, MusiciansProgramChangesAfterAReopen) {
  double edited[LIREX_PARAM_COUNT];
  deepSirenEdited(edited);
  ASSERT_EQ(controller->setComponentState(streamOf(stateOf(edited))), kResultOk);
  ASSERT_EQ(controller->setState(streamOf(R"({"factoryProgram":5})")), kResultOk);
  clockNanos += 2'000'000'000;
  handler->clear();
  controller->setParamNormalized(kFactoryProgramListId, kGoldenThird);
  EXPECT_EQ(performedEdits(), 21u);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc2Interval), LIREX_FACTORY_PRESETS[1].normalized_values[6]);

  controller->setParamNormalized(kParamOsc1Level, 0.125);
  controller->setParamNormalized(kFactoryProgramListId, kGoldenThird);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.125);
  EXPECT_EQ(performedEdits(), 21u);

  deliver(R"({"type":"lirex.loadFactoryPreset","id":"factory-2"})");
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), LIREX_FACTORY_PRESETS[1].normalized_values[3]);
  EXPECT_FALSE(controller->presetDirty());
}

// Ardour 7.3 reopens a project on a fresh instance: it syncs the controller
// with the fresh processor's state, sends the saved program (the last preset
// chosen), restores both states, and queues the preset's edits for the
// processor behind them. The restored values follow as edits, so the
// processor and Ardour end with the saved ones.
TEST_F(HostOrderTest, ArdourReopenKeepsAnEditMadeAfterThePreset) {
  double fresh[LIREX_PARAM_COUNT];
  currentValues(fresh);
  double edited[LIREX_PARAM_COUNT];
  std::copy_n(LIREX_FACTORY_PRESETS[6].normalized_values, LIREX_PARAM_COUNT, edited);
  edited[kParamOsc1Wave] = 2.0 / 3;

  ASSERT_EQ(controller->setComponentState(streamOf(stateOf(fresh))), kResultOk);
  controller->setParamNormalized(kFactoryProgramListId, 1.0f);
  EXPECT_EQ(performedEdits(), 21u) << "a fresh instance's first program change applies";
  handler->clear();
  ASSERT_EQ(controller->setComponentState(streamOf(stateOf(edited))), kResultOk);
  ASSERT_EQ(controller->setState(streamOf(R"({"factoryProgram":6})")), kResultOk);
  controller->setParamNormalized(kFactoryProgramListId, 1.0f);
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i) {
    EXPECT_EQ(static_cast<float>(controller->getParamNormalized(i)), static_cast<float>(edited[i])) << i;
    EXPECT_EQ(static_cast<float>(lastPerformedEdit(i)), static_cast<float>(edited[i])) << i;
  }
  EXPECT_EQ(performedEdits(), 21u) << "the restored values once, the program sent again nothing";
  EXPECT_TRUE(controller->presetDirty());
}

// The first program change of a fresh instance applies even at the
// parameter's start value (its values are the defaults, not the first
// preset's), also after a host synced it with the fresh processor's state.
TEST_F(HostOrderTest, FirstProgramChangeAppliesEvenAtTheParametersStartValue) {
  double fresh[LIREX_PARAM_COUNT];
  currentValues(fresh);
  ASSERT_EQ(controller->setComponentState(streamOf(stateOf(fresh))), kResultOk);
  controller->setParamNormalized(kParamOsc1Level, 0.125);
  controller->setParamNormalized(kFactoryProgramListId, 0.0);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), LIREX_FACTORY_PRESETS[0].normalized_values[3]);
  EXPECT_STREQ(controller->currentPresetState().currentId, "factory-1");
}

// A reopened project whose state is a factory preset shows that preset, not
// modified, whether the host or the processor hands the state over.
TEST_F(HostOrderTest, RestoredStateOfAFactoryPresetShowsIt) {
  for (const bool fromProcessor : {false, true}) {
    for (const lirex_factory_preset& preset : LIREX_FACTORY_PRESETS) {
      SCOPED_TRACE(std::string(preset.id) + (fromProcessor ? " from the processor" : " from the host"));
      const std::string document = stateOf(preset.normalized_values);
      if (fromProcessor)
        notifyFromProcessor("lirex.componentState", document.data(), static_cast<uint32_t>(document.size()));
      else
        ASSERT_EQ(controller->setComponentState(streamOf(document)), kResultOk);
      EXPECT_STREQ(controller->currentPresetState().currentId, preset.id);
      EXPECT_FALSE(controller->presetDirty());
    }
  }
  deliver(R"({"type":"lirex.ready"})");
  EXPECT_NE(pageMessages("lirex.hello").at(0).find(R"("currentId":"factory-7","currentName":"Cathedral Fourth")"),
            std::string::npos);

  // A state that is no preset leaves the preset last known, now modified.
  double other[LIREX_PARAM_COUNT];
  std::copy_n(LIREX_FACTORY_PRESETS[6].normalized_values, LIREX_PARAM_COUNT, other);
  other[kParamMasterLevel] = 0.5;
  ASSERT_EQ(controller->setComponentState(streamOf(stateOf(other))), kResultOk);
  EXPECT_STREQ(controller->currentPresetState().currentId, "factory-7");
  EXPECT_TRUE(controller->presetDirty());
}

TEST_F(HostOrderTest, ComponentStateFromTheProcessorIsShownNotEdited) {
  subscribe(R"("lifecycle")");
  page.clear();
  const std::string document = R"({"params":{"osc1.level":0.3},"ccMap":[{"cc":74,"path":"lfo1.rate"}]})";
  notifyFromProcessor("lirex.componentState", document.data(), static_cast<uint32_t>(document.size()));
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.3);
  ParamID mapped = 0;
  EXPECT_EQ(controller->getMidiControllerAssignment(0, 0, 74, mapped), kResultTrue);
  EXPECT_EQ(mapped, static_cast<ParamID>(kParamLfoRate));
  EXPECT_EQ(performedEdits(), 0u);
  EXPECT_TRUE(peer->withId("lirex.ccMap").empty()) << "the processor has the map already";
  EXPECT_EQ(pageMessages("lirex.paramChanged").size(), 1u);
  EXPECT_EQ(pageMessages("lirex.ccMapChanged").size(), 1u);
  EXPECT_NE(pageMessages("lirex.lifecycle").back().find(R"("kind":"stateRestored")"), std::string::npos);
  EXPECT_NE(pageMessages("lirex.lifecycle").back().find(R"("source":"processor")"), std::string::npos);

  // A document that does not parse changes nothing.
  page.clear();
  const std::string broken = R"({"params":{"osc1.level":0.9})";
  notifyFromProcessor("lirex.componentState", broken.data(), static_cast<uint32_t>(broken.size()));
  notifyFromProcessor("lirex.componentState", nullptr, 0);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.3);
  EXPECT_TRUE(page.empty());

  // The same bound as a host's state stream.
  const struct {
    size_t size;
    const char* level;
  } documents[] = {{kMaxStateStreamBytes, "0.5"}, {kMaxStateStreamBytes + 1, "0.9"}};
  for (const auto& d : documents) {
    const std::string head = std::string(R"({"params":{"osc1.level":)") + d.level + R"(},"pad":")";
    const std::string large = head + std::string(d.size - head.size() - 2, ' ') + "\"}";
    notifyFromProcessor("lirex.componentState", large.data(), static_cast<uint32_t>(large.size()));
  }
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.5) << "one byte more is ignored";
}

}  // namespace
}  // namespace lirex::testing
