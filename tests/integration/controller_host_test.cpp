// The edit controller as a host sees it: parameters, the factory program list
// and its program-change parameter, MIDI mapping, its own state, and who the
// host is.
#include "ids/message_ids.h"
#include "params/param_ids.h"
#include "tests/integration/bundle_environment.h"
#include "tools/harness/hosted_plugin.h"
#include "tools/harness/state_streams.h"

#include "tools/harness/vst_text.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <cstring>

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::HostedPlugin;
using pendula::harness::streamOf;
using Call = pendula::harness::RecordingComponentHandler::Call;
using Kind = pendula::harness::RecordingComponentHandler::Kind;

namespace {

// Calls the controller through its VST 3 interfaces and compares the results with exact values,
// while a recording component handler logs what the controller asks of the host. Edits are logged
// during the host's call, but restart requests appear only after tick(), so tests look at the log
// before and after it. The fixture empties the log once loading is done, which lets tests assert
// exact call counts. The last test loads its own plug-in under a chosen host name and reads the
// result from a message to the page.
constexpr ParamID kProgramChange = lirex::kParamFactoryProgram;

class ControllerHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin = HostedPlugin::load(pendula::testing::bundlePath(), error);
    ASSERT_TRUE(plugin) << error;
    ASSERT_NE(plugin->controller(), nullptr);
    controller = plugin->controller();
    // Loading may already have logged calls, and the tests count from zero.
    plugin->componentHandler().clear();
  }
  // A failed assertion in here ends only this helper; the test body goes on.
  void tick() { ASSERT_TRUE(plugin->tickControllerCadence()); }
  std::unique_ptr<HostedPlugin> plugin;
  // Borrowed from the plugin and never released by the tests.
  IEditController* controller = nullptr;
};

TEST_F(ControllerHostTest, TwentyOneParametersAndTheProgramChange) {
  ASSERT_EQ(controller->getParameterCount(), 22);
  for (int32 i = 0; i < 21; ++i) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
    // For the first 21 parameters index and id are the same number; the loops over ParamID below
    // depend on it.
    EXPECT_EQ(info.id, static_cast<ParamID>(i));
    // Compares the whole flag word, so an extra flag on an automatable parameter fails too.
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
  }
  ParameterInfo program{};
  ASSERT_EQ(controller->getParameterInfo(21, program), kResultOk);
  EXPECT_EQ(program.id, kProgramChange);
  EXPECT_FALSE(program.flags & ParameterInfo::kCanAutomate);
  EXPECT_TRUE(program.flags & ParameterInfo::kIsProgramChange);
  // Steps are the gaps between programs: 7 programs give 6.
  EXPECT_EQ(program.stepCount, 6);

  String128 text{};
  ASSERT_EQ(controller->getParamStringByValue(lirex::kParamAmpAttack, 0.004502251125562782, text), kResultOk);
  // The text carries the full digits of the double, without rounding or a unit.
  EXPECT_EQ(pendula::harness::utf8FromVst(text), "0.010000000000000002");
  // A stepped parameter gives a whole plain value even for a normalized value between its steps.
  EXPECT_EQ(controller->normalizedParamToPlain(lirex::kParamOsc1Octave, 0.8), 1.0);
}

TEST_F(ControllerHostTest, RootUnitAndFactoryPresetList) {
  IUnitInfo* units = nullptr;
  // A successful query adds a reference, which the release at the end gives back.
  ASSERT_EQ(controller->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)), kResultOk);
  ASSERT_EQ(units->getUnitCount(), 1);
  UnitInfo root{};
  ASSERT_EQ(units->getUnitInfo(0, root), kResultOk);
  EXPECT_EQ(root.id, kRootUnitId);
  EXPECT_EQ(pendula::harness::utf8FromVst(root.name), "Root");
  // The list's id is the same number as the program parameter's id, which is how the unit, the
  // list and the parameter are tied together.
  EXPECT_EQ(root.programListId, static_cast<ProgramListID>(kProgramChange));

  ASSERT_EQ(units->getProgramListCount(), 1);
  ProgramListInfo list{};
  ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(list.id, static_cast<ProgramListID>(kProgramChange));
  EXPECT_EQ(pendula::harness::utf8FromVst(list.name), "Factory Presets");
  ASSERT_EQ(list.programCount, 7);
  // The order matters as much as the names: a program value selects by index, so moving an entry
  // would change the preset that a stored value loads.
  const char* names[] = {"Pure Fifth",   "Golden Third", "Octave Bloom",    "Tritone Web",
                         "Unison Drift", "Deep Siren",   "Cathedral Fourth"};
  for (int32 p = 0; p < 7; ++p) {
    String128 name{};
    ASSERT_EQ(units->getProgramName(list.id, p, name), kResultOk);
    EXPECT_EQ(pendula::harness::utf8FromVst(name), names[p]);
  }
  units->release();
}

// Which preset a program-change value selects: value x 6, halves away from
// zero. The preset is recognisable by osc1.wave and osc2.interval.
TEST_F(ControllerHostTest, ProgramChangeLoadsTheRoundedPreset) {
  // Neighbouring cases select different presets, so a program change that did nothing would leave
  // the previous interval in place and fail.
  const struct {
    double value;
    double osc2Interval;  // normalized, distinct per preset
  } cases[] = {
      {1.0, 0.7083333333333334},   // index 6, "Cathedral Fourth"
      {0.5, 0.75},                 // 3.0 exactly: "Tritone Web"
      {0.59, 0.5},                 // 3.54: "Unison Drift"
      {0.58, 0.75},                // 3.48 goes down
      {0.0, 0.7916666666666666},   // "Pure Fifth"
      {1.0 / 12, 0.6666666666666666},  // 0.5 rounds away from zero: "Golden Third"
  };
  for (const auto& c : cases) {
    plugin->componentHandler().clear();
    ASSERT_EQ(controller->setParamNormalized(kProgramChange, c.value), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(lirex::kParamOsc2Interval), c.osc2Interval) << c.value;

    // Every parameter is reported as a complete edit; the host is told to
    // re-read the values on the next tick, once its call has returned.
    const auto& calls = plugin->componentHandler().calls();
    // Three calls for each of 21 parameters, 63 in all, with no restart among them yet.
    ASSERT_EQ(calls.size(), 21u * 3) << c.value;
    for (ParamID i = 0; i < 21; ++i) {
      // Parameter i owns the calls from i * 3 on: for i = 2 these are 6 (begin), 7 (perform) and 8
      // (end).
      EXPECT_EQ(calls[i * 3].kind, Kind::BeginEdit);
      EXPECT_EQ(calls[i * 3 + 1].kind, Kind::PerformEdit);
      EXPECT_EQ(calls[i * 3 + 1].id, i);
      // The host must be told the same value that it would read back now.
      EXPECT_EQ(calls[i * 3 + 1].value, controller->getParamNormalized(i));
      EXPECT_EQ(calls[i * 3 + 2].kind, Kind::EndEdit);
    }
    tick();
    // The reference follows the live log, so the tick's one addition makes it 64.
    ASSERT_EQ(calls.size(), 21u * 3 + 1) << c.value;
    EXPECT_EQ(calls.back().kind, Kind::Restart);
    EXPECT_EQ(calls.back().flags, kParamValuesChanged);
  }
}

}  // namespace

namespace {

std::string controllerState(IEditController* controller) {
  // owned() takes over the reference that new starts with, so the stream is freed on return.
  auto stream = owned(new MemoryStream());
  // This text is not JSON, so a refused save shows up plainly when compared with an expected
  // state.
  if (controller->getState(stream) != kResultOk) return "(refused)";
  return pendula::harness::contents(*stream);
}

TEST_F(ControllerHostTest, OwnStateCarriesTheCcMapTheHostMapsBy) {
  // Without a CC map the state is an empty object, not an empty stream.
  EXPECT_EQ(controllerState(controller), "{}");
  const std::string saved =
      R"({"ccMap":{"version":1,"bindings":[{"cc":74,"path":"lfo1.rate","curve":"exp"},)"
      R"({"cc":1,"path":"lfo1.depth","channel":3}]}})";
  ASSERT_EQ(controller->setState(streamOf(saved)), kResultOk);
  EXPECT_EQ(controllerState(controller),
            R"({"ccMap":{"version":1,"bindings":[{"cc":74,"path":"lfo1.rate","curve":"exp"},)"
            R"({"cc":1,"path":"lfo1.depth","channel":3}]}})");
  EXPECT_TRUE(plugin->componentHandler().calls().empty()) << "not from inside the host's call";
  tick();
  ASSERT_EQ(plugin->componentHandler().calls().size(), 1u);
  EXPECT_EQ(plugin->componentHandler().calls()[0].flags, kMidiCCAssignmentChanged);

  IMidiMapping* mapping = nullptr;
  ASSERT_EQ(controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)), kResultOk);
  ParamID id = 0;
  // The binding for CC 74 names no channel, so it answers on any, here index 9. The arguments are
  // bus, channel and CC number.
  EXPECT_EQ(mapping->getMidiControllerAssignment(0, 9, 74, id), kResultTrue);
  EXPECT_EQ(id, 10u);
  // Channels count from 1 in the saved map and from 0 in the host's call: "channel":3 matches
  // index 2, and index 0 below finds nothing.
  EXPECT_EQ(mapping->getMidiControllerAssignment(0, 2, 1, id), kResultTrue);
  EXPECT_EQ(id, 11u);
  EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 1, id), kResultFalse);
  // The map applies to the first event bus only.
  EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, 74, id), kResultFalse);
  mapping->release();

  // Cut-off JSON is refused and an empty stream is accepted, yet both leave the current map in
  // place.
  EXPECT_EQ(controller->setState(streamOf("{\"ccMap\":[")), kResultFalse);
  EXPECT_EQ(controller->setState(streamOf("")), kResultOk);
  EXPECT_NE(controllerState(controller), "{}") << "neither changes the map";
}

// The processor does not know the host; the controller keeps the name it
// captured and classifies it.
TEST(ControllerHostIdentity, ValidatorHostsAreRecognised) {
  pendula::harness::HostOptions options;
  // Has to be set before loading, since the controller gets the host's name while it is being set
  // up.
  options.hostName = u"pluginval";
  std::string error;
  auto plugin = HostedPlugin::load(pendula::testing::bundlePath(), error, options);
  ASSERT_TRUE(plugin) << error;

  using SinkFn = void (*)(void*, const char*, size_t);
  using InstallFn = int32_t (*)(FUnknown*, SinkFn, void*);
  using DeliverFn = int32_t (*)(FUnknown*, const char*, size_t);
  auto install = reinterpret_cast<InstallFn>(plugin->loadedModule().symbol("lirexInstallDiagnosticBridgeSink"));
  auto deliver = reinterpret_cast<DeliverFn>(plugin->loadedModule().symbol("lirexDeliverDiagnosticBridgeMessage"));
  ASSERT_TRUE(install && deliver);
  std::string hello;
  // The sink is a plain function pointer, so the lambda captures nothing and reaches the string
  // through the user pointer. A later hello overwrites an earlier one.
  install(plugin->controller(), [](void* user, const char* bytes, size_t count) {
    const std::string message(bytes, count);
    if (message.starts_with(R"({"type":"lirex.hello",)")) *static_cast<std::string*>(user) = message;
  }, &hello);

  // Facts as a processor reports them, with a name of its own.
  unsigned char facts[1312] = {};
  // A different name from the one in the options, so the hello shows which of the two the
  // controller uses.
  std::strcpy(reinterpret_cast<char*>(facts), "not the host");
  const double rate = 96000;
  // The sample rate is read from byte 712 of the block; memcpy writes it there without relying on
  // the array's alignment for a double.
  std::memcpy(facts + 712, &rate, sizeof rate);
  IConnectionPoint* connection = nullptr;
  ASSERT_EQ(plugin->controller()->queryInterface(IConnectionPoint::iid, reinterpret_cast<void**>(&connection)),
            kResultOk);
  auto* message = new pendula::hosting::HostMessage();
  message->setMessageID("lirex.diag.hostFacts");
  message->getAttributes()->setBinary(lirex::message_id::kPayloadAttribute, facts, sizeof facts);
  // Handed straight to the controller's connection point, in the processor's place.
  EXPECT_EQ(connection->notify(message), kResultOk);
  message->release();
  connection->release();

  const std::string ready = R"({"type":"lirex.ready"})";
  // Sent after the facts, because the hello is put together when the page reports ready and must
  // already include them.
  deliver(plugin->controller(), ready.data(), ready.size());
  // Name and classification come from the controller's own knowledge of the host, the rate of
  // 96000 from the facts.
  EXPECT_NE(hello.find(R"(,"host":{"hostName":"pluginval","validatorHost":"pluginval","sampleRate":96000,)"),
            std::string::npos)
      << hello;
  // The string was declared after the plugin and is destroyed before it, so the sink must be gone
  // by then or a message sent during shutdown would write to a dead string.
  install(plugin->controller(), nullptr, nullptr);
}

}  // namespace
