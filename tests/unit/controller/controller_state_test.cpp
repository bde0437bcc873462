// What the host sees: MIDI controller mapping from the CC map, the
// controller's own state document and the restore from the component state.
#include "tests/unit/controller/controller_fixture.h"

#include "ccmap/cc_map_json.h"
#include "params/param_ids.h"

#include "tools/harness/state_streams.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex::testing {
namespace {

using pendula::harness::streamOf;

// Drives the controller through the calls a host makes and checks what comes back: controller
// assignments, the saved document and refusals. The two helpers form a pair, one installing a
// parsed map and the other asking which parameter a controller then leads to. Effects are read
// from the document savedState() returns, from the recorded edits and from the messages the page
// received. Where a check must cover a single call only, the test clears those records after its
// setup and before that call.
class StateTest : public ControllerTest {
 protected:
  // An ASSERT leaves only the function it stands in. If the document does not parse, adoptCcMap is
  // skipped, but the calling test runs on with the map it had before.
  void adoptMap(const std::string& document) {
    CcMap map;
    ASSERT_TRUE(parseCcMapJson(document.data(), document.size(), map)) << document;
    controller->adoptCcMap(map, false);
  }
  // The mapped parameter, or -1.
  int32 mapped(int32 bus, int16 channel, CtrlNumber cc) {
    // The result code decides, not the id: whatever the call leaves in id counts only with
    // kResultTrue. The -1 stays apart from the ids the tests expect.
    ParamID id = 0;
    return controller->getMidiControllerAssignment(bus, channel, cc, id) == kResultTrue ? static_cast<int32>(id) : -1;
  }
};

TEST_F(StateTest, MidiMappingFollowsTheCcMap) {
  adoptMap(R"([{"cc":7,"path":"master.level"},{"cc":7,"path":"osc1.level"},)"
           R"({"cc":1,"channel":3,"path":"lfo1.depth"},{"cc":2,"path":"lfo1.rate","enabled":false},)"
           R"({"cc":3,"path":"amp.attack","curve":"log","min":0.5}])");
  // The expected numbers are parameter ids. The map counts channels from 1 and the host from 0, so
  // the binding for channel 3 answers on host channel 2 with 11. Used without the subtraction, it
  // would answer on host channel 3, which the row after it rules out. The last two rows lie
  // outside the MIDI controller numbers 0 to 127.
  const struct {
    int32 bus;
    int16 channel;  // the host's, 0-based
    CtrlNumber cc;
    int32 expected;
  } cases[] = {
      {0, 0, 7, 17},   // the first of two bindings for the same controller
      {0, 15, 7, 17},  // channel 0 in the map: any channel
      {0, 2, 1, 11},   // map channel 3 is the host's channel 2
      {0, 3, 1, -1},
      {0, 0, 1, -1},
      {0, 0, 2, -1},   // disabled
      {0, 0, 3, 13},   // curve and range do not matter to the host
      {1, 0, 7, -1},   // only bus 0
      {0, 0, 128, -1},
      {0, 0, -1, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mapped(c.bus, c.channel, c.cc), c.expected) << "bus " << c.bus << " channel " << c.channel << " cc "
                                                          << c.cc;
}

TEST_F(StateTest, MidiMappingInterfacesAreAnswered) {
  IMidiMapping* mapping = nullptr;
  // The check must be fatal: after a failed query the pointer is still null and the release below
  // would go through it. A successful query hands out a reference of its own, which release()
  // gives back.
  ASSERT_EQ(controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)), kResultOk);
  mapping->release();
  IUnitInfo* units = nullptr;
  ASSERT_EQ(controller->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)), kResultOk);
  units->release();
  IEditController2* second = nullptr;
  ASSERT_EQ(controller->queryInterface(IEditController2::iid, reinterpret_cast<void**>(&second)), kResultOk);
  second->release();
  EXPECT_EQ(controller->createView("editor"), nullptr);
}

TEST_F(StateTest, ControllerStateDocument) {
  EXPECT_EQ(savedState(), "{}");
  EXPECT_EQ(controller->setState(streamOf("{}")), kResultOk);
  EXPECT_TRUE(edits().empty() && peer->received.empty()) << "{} changes nothing";
  // An empty stream is accepted like an empty object, while a document that breaks off in the
  // middle is refused.
  EXPECT_EQ(controller->setState(streamOf("")), kResultOk);
  EXPECT_EQ(controller->setState(streamOf("{\"ccMap\":")), kResultFalse);
  EXPECT_EQ(controller->setState(nullptr), kResultFalse);
  EXPECT_EQ(controller->getState(nullptr), kResultFalse);
  EXPECT_EQ(savedState(), "{}") << "a refused document changes nothing";

  const std::string withMap = R"({"ccMap":{"version":1,"bindings":[{"cc":74,"path":"lfo1.rate","curve":"exp"}]}})";
  ASSERT_EQ(controller->setState(streamOf(withMap)), kResultOk);
  // The document comes back byte for byte, so member order and the spelling of the curve belong to
  // what is checked.
  EXPECT_EQ(savedState(), withMap);
  EXPECT_EQ(mapped(0, 0, 74), 10);
  ASSERT_EQ(pageMessages("lirex.ccMapChanged").size(), 1u);
  // Fatal because the next line reads the element at index 1, which exists only if there are two
  // messages.
  ASSERT_EQ(pageMessages("lirex.bankState").size(), 2u);
  EXPECT_NE(pageMessages("lirex.bankState")[1].find("\"reason\":\"restore\""), std::string::npos);

  // An empty binding list in the document is still written back, unlike the untouched controller's
  // "{}". It also replaces the cc 74 binding from above, and the sampler member returns unchanged.
  const std::string withPads =
      R"({"ccMap":{"version":1,"bindings":[]},"sampler":{"v":1,"pads":{"kick":{"gain":0.5}}}})";
  ASSERT_EQ(controller->setState(streamOf(withPads)), kResultOk);
  EXPECT_EQ(savedState(), withPads);
}

// The editor zoom the page chooses is kept in the controller's own state,
// written only when it is not the default, and read back; values outside
// the editor's zooms are refused, by the page's message and in a document.
TEST_F(StateTest, EditorZoomRoundTripsAndBadZoomsAreRefused) {
  deliver(R"({"type":"lirex.setZoom","value":1})");
  EXPECT_EQ(savedState(), "{}") << "the default zoom keeps the document's bytes";
  deliver(R"({"type":"lirex.setZoom","value":1.25})");
  EXPECT_EQ(savedState(), R"({"editorZoom":1.25})");
  // One value above the accepted zooms, one below, one of the wrong type and one message without a
  // value.
  for (const char* bad : {R"({"type":"lirex.setZoom","value":2.5})", R"({"type":"lirex.setZoom","value":0.5})",
                          R"({"type":"lirex.setZoom","value":"big"})", R"({"type":"lirex.setZoom"})"})
    deliver(bad);
  EXPECT_EQ(savedState(), R"({"editorZoom":1.25})") << "bad zooms from the page change nothing";
  deliver(R"({"type":"lirex.ready"})");
  // back() on an empty vector is undefined, so the test has to stop here if no message arrived.
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.back(), R"({"type":"lirex.zoom","value":1.25})") << "the page learns its zoom right after the hello";

  adoptMap(R"([{"cc":7,"path":"master.level"}])");
  const std::string saved = savedState();
  EXPECT_EQ(saved, R"({"ccMap":{"version":1,"bindings":[{"cc":7,"path":"master.level"}]},"editorZoom":1.25})");
  ::testing::internal::CaptureStderr();
  // 1e999 is beyond the range of a double. That last document also carries a ccMap, and the
  // comparison below shows that it was not adopted either: the cc 7 binding is still there.
  for (const char* bad : {R"({"editorZoom":3})", R"({"editorZoom":-1})", R"({"editorZoom":"1.5"})",
                          R"({"ccMap":[],"editorZoom":1e999})"})
    EXPECT_EQ(controller->setState(streamOf(bad)), kResultFalse) << bad;
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(savedState(), saved) << "a refused document changes nothing";

  // A document without a ccMap member leaves the current map alone. A missing editorZoom is
  // treated differently: it sets the zoom back to 1, as the "{}" below shows.
  ASSERT_EQ(controller->setState(streamOf(R"({"editorZoom":0.75})")), kResultOk);
  EXPECT_EQ(savedState(), R"({"ccMap":{"version":1,"bindings":[{"cc":7,"path":"master.level"}]},"editorZoom":0.75})");
  ASSERT_EQ(controller->setState(streamOf("{}")), kResultOk);
  EXPECT_EQ(savedState(), R"({"ccMap":{"version":1,"bindings":[{"cc":7,"path":"master.level"}]}})")
      << "a document without a zoom, as older versions wrote it, restores the default";
}

// The factory program the parameter holds is kept in the controller's own
// state once a preset was applied, and restored without applying the preset;
// a value that is not a factory program refuses the document.
TEST_F(StateTest, FactoryProgramRoundTripsAndBadProgramsAreRefused) {
  EXPECT_EQ(savedState(), "{}") << "no program before a preset was applied";
  // The normalized value is the program index divided by 6, the last index, so 3.0 / 6 selects
  // program 3.
  controller->setParamNormalized(kFactoryProgramListId, 3.0 / 6);
  // Set after the preset, as a marker: a restore that applied a preset would write over this
  // 0.125.
  controller->setParamNormalized(kParamOsc1Level, 0.125);
  const std::string saved = savedState();
  EXPECT_EQ(saved, R"({"factoryProgram":3})");
  ::testing::internal::CaptureStderr();
  // 7 is one past the last program, 6. The others are negative, fractional, a string and a number
  // too large for a double.
  for (const char* bad : {R"({"factoryProgram":7})", R"({"factoryProgram":-1})", R"({"factoryProgram":2.5})",
                          R"({"factoryProgram":"2"})", R"({"factoryProgram":1e999})"})
    EXPECT_EQ(controller->setState(streamOf(bad)), kResultFalse) << bad;
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(savedState(), saved) << "a refused document changes nothing";

  // Drops the edits recorded so far, so that the check for no edits speaks of the restore alone.
  handler->clear();
  ASSERT_EQ(controller->setState(streamOf(R"({"factoryProgram":6,"editorZoom":1.5})")), kResultOk);
  EXPECT_EQ(savedState(), R"({"factoryProgram":6,"editorZoom":1.5})");
  // Index 6 of 6 gives exactly 1.0. The preset's id counts from 1, hence "factory-7" below.
  EXPECT_EQ(controller->getParamNormalized(kFactoryProgramListId), 1.0);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.125) << "no preset applied";
  EXPECT_TRUE(edits().empty());
  EXPECT_STREQ(controller->currentPresetState().currentId, "factory-7");
  // The restored program becomes the baseline for the comparison, but the parameters still hold
  // other values.
  EXPECT_TRUE(controller->presetDirty());
}

TEST_F(StateTest, ComponentStateRestoresParametersAndRecordsIt) {
  subscribe(R"("lifecycle")");
  // Removes what the subscription itself sent, so that the message counts below cover only the
  // restore.
  page.clear();
  // Two entries are usable and two are not, a string and an infinite number. The bad ones are
  // skipped one by one without refusing the document, so exactly two paramChanged messages follow.
  const std::string document =
      R"({"params":{"osc1.level":0.3,"osc2.interval":-12,"amp.release":"x","master.level":inf},"variation":3})";
  ASSERT_EQ(controller->setComponentState(streamOf(document)), kResultOk);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.3);
  // The document holds plain values: -12 is the bottom of this parameter's range and becomes 0.0.
  EXPECT_EQ(controller->getParamNormalized(kParamOsc2Interval), 0.0);
  EXPECT_EQ(controller->getParamNormalized(kParamMasterLevel), 0.8) << "a value that is not finite is not restored";
  EXPECT_TRUE(edits().empty()) << "restoring is no edit";
  EXPECT_EQ(pageMessages("lirex.paramChanged").size(), 2u);
  EXPECT_EQ(pageMessages("lirex.bankState").size(), 1u);
  const auto events = pageMessages("lirex.lifecycle");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("\"kind\":\"stateRestored\",\"detail\":{\"stateBytes\":" + std::to_string(document.size()) +
                           ",\"source\":\"component\"}"),
            std::string::npos)
      << events[0];
  EXPECT_EQ(controller->currentPresetState().lastStateBytes, static_cast<int64_t>(document.size()));
}

TEST_F(StateTest, RefusedComponentStateChangesNothing) {
  EXPECT_EQ(controller->setComponentState(nullptr), kResultFalse);
  // The object before the trailing text is complete and valid, yet osc1.level keeps its 0.8:
  // nothing may be applied until the whole text has parsed.
  EXPECT_EQ(controller->setComponentState(streamOf(R"({"params":{"osc1.level":0.3}} trailing)")), kResultFalse);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.8);
  EXPECT_TRUE(page.empty());
  EXPECT_EQ(controller->currentPresetState().lastStateBytes, -1);
}

// Streams hand their bytes over in pieces of 4096; a document of whole
// pieces or with a remainder must arrive whole.
TEST_F(StateTest, LongComponentStateIsReadWhole) {
  // 8192 is exactly two pieces, so the end falls on a piece boundary; 10001 is two pieces and 1809
  // bytes.
  for (const size_t size : {size_t{8192}, size_t{10001}}) {
    const std::string head = R"({"params":{"osc1.level":0.3},"pad":")";
    // The 2 stands for the closing quote and brace. They are the last bytes, so losing any of the
    // tail leaves a document that does not parse.
    const std::string document = head + std::string(size - head.size() - 2, ' ') + "\"}";
    ASSERT_EQ(document.size(), size);
    // Without this reset the second pass would find the 0.3 left by the first and prove nothing.
    controller->setParamNormalized(kParamOsc1Level, 0);
    ASSERT_EQ(controller->setComponentState(streamOf(document)), kResultOk) << size;
    EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.3) << size;
  }
}

}  // namespace
}  // namespace lirex::testing
