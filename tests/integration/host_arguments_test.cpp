// Every index and value a host hands the controller and the component, at
// and beyond the edges of their tables and as non-finite numbers: each call
// answers with a refusal or a clamped value, and none throws into the host
// (an uncaught exception would end this test program).
#include "params/param_ids.h"
#include "tests/integration/bundle_environment.h"
#include "tools/harness/hosted_plugin.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::HostedPlugin;
using pendula::hosting::EventList;
using pendula::hosting::ParameterChanges;
using pendula::hosting::ProcessBuffers;

namespace {

// Serves as two IDs in these tests: the parameter that selects a program, and the program list
// passed to getProgramName and its siblings.
constexpr ParamID kProgramChange = lirex::kParamFactoryProgram;
// Must match no parameter or program list of the plug-in: the tests expect refusals for it, and
// the value sweep tells known from unknown by comparing with it.
constexpr ParamID kUnknownId = 12345;
// The controller's table runs from index 0 to 21. The rows below spell out 21 and 22 as literals,
// so a new parameter means changing them together with this count.
constexpr int32 kParameters = 22;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32 kIntMin = std::numeric_limits<int32>::min();
constexpr int32 kIntMax = std::numeric_limits<int32>::max();

// Each test gets its own fixture and so loads the plug-in anew. The controller pointer is borrowed
// from the plug-in object, while units and mapping are references the fixture must release.
class HostArgumentsTest : public ::testing::Test {
 protected:
  // A failed ASSERT returns at once; GoogleTest then skips the test body, so the tests can use the
  // pointers unchecked, but it still runs TearDown.
  void SetUp() override {
    std::string error;
    plugin = HostedPlugin::load(pendula::testing::bundlePath(), error);
    ASSERT_TRUE(plugin) << error;
    controller = plugin->controller();
    ASSERT_EQ(controller->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)), kResultOk);
    ASSERT_EQ(controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)), kResultOk);
  }
  void TearDown() override {
    // Either pointer is still null when SetUp stopped early. The references go back here because
    // the plugin member is destroyed only after TearDown.
    if (units) units->release();
    if (mapping) mapping->release();
  }

  std::unique_ptr<HostedPlugin> plugin;
  IEditController* controller = nullptr;
  IUnitInfo* units = nullptr;
  IMidiMapping* mapping = nullptr;
};

TEST_F(HostArgumentsTest, ControllerIndicesOutsideTheirTablesAreRefused) {
  ParameterInfo parameter{};
  UnitInfo unit{};
  ProgramListInfo list{};
  String128 text{};
  ParamID mapped = 0;
  // Each row pairs a call with the answer it must give; the lambdas capture the locals above by
  // reference and run only in the loop below. Rows sit on both sides of an edge: parameter index
  // 21 is accepted and 22 refused, program 6 accepted and 7 refused. The refusal code is checked
  // too and differs by call: a bad parameter or unit index gives kInvalidArgument, a bad program
  // list or program index kResultFalse.
  const struct {
    const char* call;
    std::function<tresult()> invoke;
    tresult expected;
  } rows[] = {
      {"getParameterInfo(0)", [&] { return controller->getParameterInfo(0, parameter); }, kResultTrue},
      {"getParameterInfo(21)", [&] { return controller->getParameterInfo(21, parameter); }, kResultTrue},
      {"getParameterInfo(22)", [&] { return controller->getParameterInfo(22, parameter); }, kInvalidArgument},
      {"getParameterInfo(-1)", [&] { return controller->getParameterInfo(-1, parameter); }, kInvalidArgument},
      {"getParameterInfo(-2)", [&] { return controller->getParameterInfo(-2, parameter); }, kInvalidArgument},
      {"getParameterInfo(max)", [&] { return controller->getParameterInfo(kIntMax, parameter); }, kInvalidArgument},
      {"getParameterInfo(min)", [&] { return controller->getParameterInfo(kIntMin, parameter); }, kInvalidArgument},
      {"getUnitInfo(0)", [&] { return units->getUnitInfo(0, unit); }, kResultTrue},
      {"getUnitInfo(1)", [&] { return units->getUnitInfo(1, unit); }, kInvalidArgument},
      {"getUnitInfo(-1)", [&] { return units->getUnitInfo(-1, unit); }, kInvalidArgument},
      {"getUnitInfo(min)", [&] { return units->getUnitInfo(kIntMin, unit); }, kInvalidArgument},
      {"getProgramListInfo(1)", [&] { return units->getProgramListInfo(1, list); }, kResultFalse},
      {"getProgramListInfo(-1)", [&] { return units->getProgramListInfo(-1, list); }, kResultFalse},
      {"getProgramName(6)", [&] { return units->getProgramName(kProgramChange, 6, text); }, kResultTrue},
      {"getProgramName(7)", [&] { return units->getProgramName(kProgramChange, 7, text); }, kResultFalse},
      {"getProgramName(-1)", [&] { return units->getProgramName(kProgramChange, -1, text); }, kResultFalse},
      {"getProgramName(unknown list)", [&] { return units->getProgramName(kUnknownId, 0, text); }, kResultFalse},
      {"getProgramName(no buffer)", [&] { return units->getProgramName(kProgramChange, 0, nullptr); },
       kInvalidArgument},
      {"getProgramInfo(-1)", [&] { return units->getProgramInfo(kProgramChange, -1, "name", text); }, kResultFalse},
      {"getProgramInfo(no id)", [&] { return units->getProgramInfo(kProgramChange, 0, nullptr, text); },
       kInvalidArgument},
      {"hasProgramPitchNames(-1)", [&] { return units->hasProgramPitchNames(kProgramChange, -1); }, kResultFalse},
      {"getProgramPitchName(7, -1)", [&] { return units->getProgramPitchName(kProgramChange, 7, -1, text); },
       kResultFalse},
      {"getProgramPitchName(no buffer)", [&] { return units->getProgramPitchName(kProgramChange, 0, 60, nullptr); },
       kInvalidArgument},
      {"getMidiControllerAssignment(bus -1)", [&] { return mapping->getMidiControllerAssignment(-1, 0, 1, mapped); },
       kResultFalse},
      {"getMidiControllerAssignment(channel -1)",
       [&] { return mapping->getMidiControllerAssignment(0, -1, 1, mapped); }, kResultFalse},
      {"getMidiControllerAssignment(cc -1)", [&] { return mapping->getMidiControllerAssignment(0, 0, -1, mapped); },
       kResultFalse},
      {"getMidiControllerAssignment(cc 32767)",
       [&] { return mapping->getMidiControllerAssignment(0, 16, 32767, mapped); }, kResultFalse},
      {"getParamValueByString(no text)",
       [&] {
         ParamValue value = 0;
         return controller->getParamValueByString(0, nullptr, value);
       },
       kInvalidArgument},
      {"getParamStringByValue(no buffer)", [&] { return controller->getParamStringByValue(0, 0.5, nullptr); },
       kInvalidArgument},
      {"setComponentState(no stream)", [&] { return controller->setComponentState(nullptr); }, kResultFalse},
      {"setState(no stream)", [&] { return controller->setState(nullptr); }, kResultFalse},
      {"getState(no stream)", [&] { return controller->getState(nullptr); }, kResultFalse},
  };
  for (const auto& row : rows) EXPECT_EQ(row.invoke(), row.expected) << row.call;
}

// Every parameter, the program change among them, and an unknown ID, at
// values inside, outside and beyond 0..1.
TEST_F(HostArgumentsTest, ControllerValuesAreClampedOrRefused) {
  // Three values inside 0..1, four finite ones outside it and three non-finite. The order matters
  // to the unchanged check below: 1e300 comes just before the infinities and leaves a known
  // parameter at 1.0.
  const double values[] = {0.0, 0.5, 1.0, -1.0, 2.0, -1e300, 1e300, kInf, -kInf, kNaN};
  // Runs one past the table: 0 to 21 take their ID from the controller, while at 22 the range test
  // fails first, so getParameterInfo is not called and the pass uses kUnknownId.
  for (int32 index = 0; index <= kParameters; ++index) {
    ParameterInfo info{};
    const ParamID id = index < kParameters && controller->getParameterInfo(index, info) == kResultTrue ? info.id
                                                                                                      : kUnknownId;
    const bool known = id != kUnknownId;
    for (const double value : values) {
      SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(value));
      String128 text{};
      const tresult shown = controller->getParamStringByValue(id, value, text);
      // The value is judged before the ID: NaN gives kInvalidArgument even for the unknown ID,
      // while 0.5 gives kResultTrue for a known one and kResultFalse for the unknown.
      EXPECT_EQ(shown, !std::isfinite(value) ? kInvalidArgument : known ? kResultTrue : kResultFalse);

      // Both conversions also run for the unknown ID, where no result is checked and the calls
      // only have to return.
      const ParamValue plain = controller->normalizedParamToPlain(id, value);
      const ParamValue normalized = controller->plainParamToNormalized(id, value);
      if (known) {
        EXPECT_TRUE(std::isfinite(plain));
        EXPECT_TRUE(normalized >= 0.0 && normalized <= 1.0);
      }

      // The program change loads a preset; the others are set and clamped.
      const ParamValue before = controller->getParamNormalized(id);
      const tresult set = controller->setParamNormalized(id, value);
      const ParamValue after = controller->getParamNormalized(id);
      // The earlier value is read anew for each pass, since previous sets persist. A refused value
      // must leave no trace: at -inf the parameter still holds 1.0 from 1e300, so clamping to 0.0
      // would show up as a change.
      if (!std::isfinite(value)) {
        EXPECT_EQ(set, kInvalidArgument);
        EXPECT_EQ(after, before);
      } else {
        EXPECT_EQ(set, known ? kResultOk : kResultFalse);
        if (known) {
          // The comparison is exact: 2.0 and 1e300 must read back as 1.0, -1.0 as 0.0 and 0.5
          // unchanged, for the program change as well.
          EXPECT_EQ(after, std::clamp(value, 0.0, 1.0));
        }
      }
    }
  }
}

// The component's bus and setup queries at and past their edges.
TEST_F(HostArgumentsTest, ComponentIndicesAndSetupsOutsideTheirRangesAreRefused) {
  IComponent* component = plugin->component();
  IAudioProcessor* processor = plugin->processor();
  BusInfo bus{};
  SpeakerArrangement arrangement = 0;
  // One past the last media type the SDK defines, so it names no type.
  const auto unknownType = static_cast<MediaType>(kNumMediaTypes);
  // These rows also pin down the bus layout: audio output 1 and audio input 0 are refused, so
  // there is at most one audio output and no audio input. Each setupProcessing row spoils one
  // argument and keeps the others at usable values such as 48000 and 512, so a wrong answer points
  // to that argument.
  const struct {
    const char* call;
    std::function<tresult()> invoke;
    tresult expected;
  } rows[] = {
      {"getBusInfo(audio out 1)", [&] { return component->getBusInfo(kAudio, kOutput, 1, bus); }, kInvalidArgument},
      {"getBusInfo(audio out -1)", [&] { return component->getBusInfo(kAudio, kOutput, -1, bus); },
       kInvalidArgument},
      {"getBusInfo(audio in 0)", [&] { return component->getBusInfo(kAudio, kInput, 0, bus); }, kInvalidArgument},
      {"getBusInfo(event in max)", [&] { return component->getBusInfo(kEvent, kInput, kIntMax, bus); },
       kInvalidArgument},
      {"getBusInfo(unknown type)", [&] { return component->getBusInfo(unknownType, kOutput, 0, bus); },
       kInvalidArgument},
      {"activateBus(audio out 1)", [&] { return component->activateBus(kAudio, kOutput, 1, true); },
       kInvalidArgument},
      {"activateBus(event in -1)", [&] { return component->activateBus(kEvent, kInput, -1, true); },
       kInvalidArgument},
      {"getBusArrangement(out 1)", [&] { return processor->getBusArrangement(kOutput, 1, arrangement); },
       kInvalidArgument},
      {"getBusArrangement(out -1)", [&] { return processor->getBusArrangement(kOutput, -1, arrangement); },
       kInvalidArgument},
      {"getBusArrangement(in 0)", [&] { return processor->getBusArrangement(kInput, 0, arrangement); },
       kInvalidArgument},
      {"setBusArrangements(-1, -1)", [&] { return processor->setBusArrangements(nullptr, -1, nullptr, -1); },
       kResultFalse},
      {"setBusArrangements(no outputs)", [&] { return processor->setBusArrangements(nullptr, 0, nullptr, 1); },
       kResultFalse},
      {"canProcessSampleSize(99)", [&] { return processor->canProcessSampleSize(99); }, kResultFalse},
      {"setupProcessing(rate NaN)", [&] { return plugin->setupProcessing(kNaN, 512); }, kResultFalse},
      {"setupProcessing(rate inf)", [&] { return plugin->setupProcessing(kInf, 512); }, kResultFalse},
      {"setupProcessing(rate -48000)", [&] { return plugin->setupProcessing(-48000, 512); }, kResultFalse},
      {"setupProcessing(rate 1e300)", [&] { return plugin->setupProcessing(1e300, 512); }, kResultFalse},
      {"setupProcessing(block 0)", [&] { return plugin->setupProcessing(48000, 0); }, kResultFalse},
      {"setupProcessing(block -1)", [&] { return plugin->setupProcessing(48000, -1); }, kResultFalse},
      {"setupProcessing(block min)", [&] { return plugin->setupProcessing(48000, kIntMin); }, kResultFalse},
      {"setupProcessing(sample size 99)", [&] { return plugin->setupProcessing(48000, 512, 99); }, kResultFalse},
      {"setState(no stream)", [&] { return component->setState(nullptr); }, kResultFalse},
      {"getState(no stream)", [&] { return component->getState(nullptr); }, kResultFalse},
  };
  for (const auto& row : rows) EXPECT_EQ(row.invoke(), row.expected) << row.call;
  // Stands outside the table because it returns a count, not a tresult; an unknown type has no
  // buses.
  EXPECT_EQ(component->getBusCount(unknownType, kOutput), 0);
}

// Automation and notes with values no host should send: the block renders,
// its output stays finite and within full scale of the eight voices.
TEST_F(HostArgumentsTest, ProcessTakesHostileValuesAndStaysFinite) {
  constexpr int32 kFrames = 256;
  ASSERT_TRUE(plugin->start(48000, kFrames));
  ProcessBuffers buffers(2, kFrames);
  const double values[] = {-1.0, 2.0, kInf, -kInf, kNaN, 1e300};
  const float velocities[] = {2.0f, -1.0f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), 1e-30f};
  // Only 60 lies within MIDI's 0 to 127; -1 and 128 are the nearest misses on either side.
  const int16 pitches[] = {-1, 128, 1000, -32768, 60};
  // The block's frames are 0 to 255, so 256 is the first offset past its end; the negative ones
  // lie before it.
  const int32 offsets[] = {-5, 0, kFrames - 1, kFrames, kIntMax, kIntMin};
  // The plug-in is not restarted between blocks, so later ones render on whatever state earlier
  // ones left. Six blocks go through every pair of offset and value; blocks 6 and 7 repeat the
  // first two.
  for (int block = 0; block < 8; ++block) {
    ParameterChanges changes;
    EventList events;
    // All five IDs get the same point: block 3, for instance, sends -inf at offset 256.
    for (ParamID id : {ParamID{lirex::kParamOsc1Wave}, ParamID{lirex::kParamLfoRate}, ParamID{lirex::kParamMasterLevel},
                        kProgramChange, kUnknownId})
      changes.add(id, offsets[block % 6], values[block % 6]);
    // Offsets cycle by six and velocities by five, so their pairing shifts from block to block. In
    // block 2 the first note has offset 255, pitch -1 and infinite velocity, and the last has
    // offset -5, pitch 60 and velocity -1, so the notes are also added out of time order. The last
    // argument climbs by 7 a block, from -20 to 29.
    for (size_t i = 0; i < 5; ++i) {
      events.addNoteOn(offsets[(block + i) % 6], pitches[i], velocities[(block + i) % 5],
                       static_cast<int16>(block * 7 - 20));
      if (block % 3 == 2) events.addNoteOff(offsets[i], pitches[i], -1);
    }
    // Bad events or automation must not fail the block as a whole: the answer has to be kResultOk
    // even when every offset in it is out of range.
    ASSERT_EQ(plugin->process(buffers, kFrames, &changes, &events), kResultOk) << block;
    for (int32 c = 0; c < 2; ++c)
      for (int32 i = 0; i < kFrames; ++i) {
        const float sample = buffers.output(c)[i];
        // The bound of 8.0 allows 1.0 for each of the eight voices. ASSERT stops at the first bad
        // sample and names its block, channel and frame, where EXPECT could report up to 4096 of
        // them.
        ASSERT_TRUE(std::isfinite(sample) && std::fabs(sample) <= 8.0f) << block << " " << c << " " << i;
      }
  }
}

}  // namespace
