// Orders real hosts call the controller in: restart requests only after the
// host's call has returned, a program change delivered again after a
// restored state, and restored states that are a factory preset.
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

// A host that restores a project by sending the program change, then the
// state, then the same program change again must keep the restored values;
// a different program afterwards is the musician's and applies.
TEST_F(HostOrderTest, ProgramChangeAfterARestoredStateKeepsIt) {
  double edited[LIREX_PARAM_COUNT];
  std::copy_n(LIREX_FACTORY_PRESETS[5].normalized_values, LIREX_PARAM_COUNT, edited);
  edited[kParamOsc1Wave] = 2.0 / 3;      // saw
  edited[kParamOsc2Wave] = 1.0 / 3;      // triangle
  edited[kParamTuningSystem] = 1.0;      // equal temperament

  controller->setParamNormalized(kFactoryProgramListId, kDeepSiren);
  ASSERT_EQ(controller->setComponentState(streamOf(stateOf(edited))), kResultOk);
  handler->clear();
  controller->setParamNormalized(kFactoryProgramListId, kDeepSiren);
  EXPECT_EQ(performedEdits(), 0u);
  for (ParamID i = 0; i < LIREX_PARAM_COUNT; ++i)
    EXPECT_EQ(static_cast<float>(controller->getParamNormalized(i)), static_cast<float>(edited[i])) << i;
  EXPECT_STREQ(controller->currentPresetState().currentId, "factory-6");
  EXPECT_TRUE(controller->presetDirty()) << "the restored edits show as such";

  controller->setParamNormalized(kFactoryProgramListId, kGoldenThird);
  EXPECT_EQ(performedEdits(), 21u);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc2Interval), LIREX_FACTORY_PRESETS[1].normalized_values[6]);

  // The value the parameter holds, sent again, keeps an edit.
  controller->setParamNormalized(kParamOsc1Level, 0.125);
  controller->setParamNormalized(kFactoryProgramListId, kGoldenThird);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.125);
  EXPECT_EQ(performedEdits(), 21u);

  // Chosen on the page, the same preset is applied again and drops the edit.
  deliver(R"({"type":"lirex.loadFactoryPreset","id":"factory-2"})");
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), LIREX_FACTORY_PRESETS[1].normalized_values[3]);
  EXPECT_FALSE(controller->presetDirty());
}

TEST_F(HostOrderTest, FirstProgramChangeAppliesEvenAtTheParametersStartValue) {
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
