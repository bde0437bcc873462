// The page's messages as the controller handles them: host edits, echo
// suppression, presets, state and CC maps, and the texts it answers with.
#include "tests/unit/controller/controller_fixture.h"

#include "ccmap/cc_map_json.h"
#include "ids/log_prefix.h"
#include "params/factory_presets.h"
#include "params/param_ids.h"

#include "pendula/build_settings.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using Kind = pendula::harness::RecordingComponentHandler::Kind;

namespace lirex::testing {
namespace {

TEST_F(ControllerTest, PageEditReachesTheHostWithoutEcho) {
  deliver(R"({"type":"lirex.setParam","path":"osc2.interval","value":5})");
  // The interval maps linearly with an offset of 12 over 24 steps: (5 + 12) / 24 = 17/24, about
  // 0.7083, the number the paramChanged text below carries as normalized.
  const double fiveSemitones = 17.0 / 24;
  EXPECT_EQ(controller->getParamNormalized(kParamOsc2Interval), fiveSemitones);
  // The count is asserted rather than expected because the next lines index edits()[0].
  ASSERT_EQ(edits().size(), 1u) << "no begin/end: the page brackets its gestures itself";
  EXPECT_EQ(edits()[0].kind, Kind::PerformEdit);
  EXPECT_EQ(edits()[0].id, kParamOsc2Interval);
  EXPECT_EQ(edits()[0].value, fiveSemitones);
  EXPECT_TRUE(pageMessages("lirex.paramChanged").empty());

  // The host's own change of the same parameter, even to the same value, is
  // reported.
  controller->setParamNormalized(kParamOsc2Interval, fiveSemitones);
  // The page edit above left no paramChanged behind, so this single message can only come from the
  // host's call.
  ASSERT_EQ(pageMessages("lirex.paramChanged").size(), 1u);
  EXPECT_EQ(pageMessages("lirex.paramChanged")[0],
            R"({"type":"lirex.paramChanged","path":"osc2.interval","value":5,"normalized":0.7083333333333334})");
}

TEST_F(ControllerTest, PageEditsThatDoNothing) {
  for (const char* text : {
           R"({"type":"lirex.setParam","path":"nosuch","value":1})",
           R"({"type":"lirex.setParam","path":"osc2.interval"})",
           // Values that are not finite never reach the host.
           R"({"type":"lirex.setParam","path":"osc2.interval","value":nan})",
           R"({"type":"lirex.setParam","path":"osc2.interval","value":-1e999})",
           R"({"type":"lirex.beginEdit","path":"nosuch"})",
           R"({"type":"lirex.loadFactoryPreset","id":"factory-8"})",
           R"({"type":"lirex.setCcMap","map":{}})",
           R"({"type":"lirex.diag.stimulus","stimulus":{"kind":"noteOn"}})",
           R"({"type":"lirex.diag.Subscribe","feeds":["transport"]})",  // types compare exactly
           R"({"type":"lirex.unknown"})",
           R"({})",
       }) {
    deliver(text);
    // Nothing is cleared between texts, so the three records must stay empty through the whole
    // list. The first text reported as failing is the one that got through; those after it fail
    // along with it. The peer is checked too, because maps, stimuli and subscriptions concern the
    // processor rather than the host.
    EXPECT_TRUE(edits().empty()) << text;
    EXPECT_TRUE(page.empty()) << text;
    EXPECT_TRUE(peer->received.empty()) << text;
  }
}

TEST_F(ControllerTest, MalformedAndNoteMessagesOnlyWriteALine) {
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {R"({"type":"lirex.setParam","path":"osc2.interval","value":"7"})",
       std::string(kLogPrefix) + "malformed bridge message (60 bytes)\n"},
      {R"({"type":"lirex.ready"} x)", std::string(kLogPrefix) + "malformed bridge message (24 bytes)\n"},
      {R"({"type":"lirex.noteOn","note":60.9})", std::string(kLogPrefix) + "bridge lirex.noteOn note=60\n"},
      {R"({"type":"lirex.noteOff","note":-1e300,"velocity":1})",
       std::string(kLogPrefix) + "bridge lirex.noteOff note=-2147483648\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    // Capturing starts anew for each case and ends when the text is fetched, so the comparison
    // covers exactly what this one delivery wrote, and an extra line would fail it.
    deliver(c.text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.text;
    EXPECT_TRUE(page.empty() && edits().empty()) << c.text;
  }
}

// A page message may be 1 MiB long and a bank reply from the processor 1 MiB:
// at the limit they are read, one byte past it they are refused unread.
TEST_F(ControllerTest, PageMessagesAndBankRepliesBeyondTheirLimit) {
  constexpr size_t kLimit = size_t{1} << 20;
  const std::string edit = R"({"type":"lirex.setParam","path":"osc2.interval","value":5})";
  const std::string reply = "bank-missing\n";
  // The pass with one byte too many comes first, then the one exactly at the limit. Both records
  // are cleared at the start of a pass, so the counts below belong to that pass alone.
  for (const size_t extra : {1, 0}) {
    SCOPED_TRACE(extra);
    handler->clear();
    page.clear();
    ::testing::internal::CaptureStderr();
    // Trailing spaces leave the JSON valid, so length alone decides. The edit is 58 bytes: 1048518
    // spaces bring it to 1048576, which is read, and one more gives the 1048577 of the log line.
    deliver(edit + std::string(kLimit - edit.size() + extra, ' '));
    const std::string line = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(edits().size(), extra ? 0u : 1u);
    EXPECT_EQ(line, extra ? std::string(kLogPrefix) + "malformed bridge message (1048577 bytes)\n" : std::string());

    const std::string longReply = reply + std::string(kLimit - reply.size() + extra, 'x');
    // The call returns kResultOk for the refused reply as well, so only the page shows whether it
    // was read.
    ASSERT_EQ(notifyFromProcessor("lirex.runtimeBankResult", longReply.data(), static_cast<uint32_t>(longReply.size())),
              kResultOk);
    // A setParam from the page is not echoed, so the one message at the limit is the answer to the
    // bank reply.
    EXPECT_EQ(page.size(), extra ? 0u : 1u);
  }
}

TEST_F(ControllerTest, BeginAndEndEditByPath) {
  deliver(R"({"type":"lirex.beginEdit","path":"master.level"})");
  deliver(R"({"type":"lirex.endEdit","path":"master.level"})");
  ASSERT_EQ(edits().size(), 2u);
  EXPECT_EQ(edits()[0].kind, Kind::BeginEdit);
  EXPECT_EQ(edits()[1].kind, Kind::EndEdit);
  // The literal pins the number behind master.level: a parameter inserted ahead of it would fail
  // here even if the path still resolved.
  EXPECT_EQ(edits()[1].id, 17u);
}

TEST_F(ControllerTest, FactoryPresetFromThePage) {
  deliver(R"({"type":"lirex.loadFactoryPreset","id":"factory-3"})");
  // edits() returns a copy, so this snapshot stays fixed while its front and back are examined.
  const auto calls = edits();
  // Without two entries, calls.size() - 2 below would wrap around, as the size is unsigned.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front().kind, Kind::BeginEdit);
  EXPECT_EQ(calls.front().id, kFactoryProgramListId);
  // Inside: the 21 edits of the preset; then the program change itself is
  // performed and closed.
  EXPECT_EQ(calls[calls.size() - 2].kind, Kind::PerformEdit);
  EXPECT_EQ(calls[calls.size() - 2].id, kFactoryProgramListId);
  // Programs are spread evenly over 0 to 1: factory-3 has index 2 of seven, hence 2 / (7 - 1).
  EXPECT_EQ(calls[calls.size() - 2].value, 2.0 / 6);
  EXPECT_EQ(calls.back().kind, Kind::EndEdit);
  // Unlike a single setParam, a preset chosen on the page is reported back to it, one message for
  // each of its 21 values and none for the program parameter.
  EXPECT_EQ(pageMessages("lirex.paramChanged").size(), 21u);
  EXPECT_STREQ(controller->currentPresetState().currentId, "factory-3");
  ASSERT_EQ(peer->withId("lirex.diag.presetLoaded").size(), 1u);
  EXPECT_EQ(peer->withId("lirex.diag.presetLoaded")[0].json, "");
}

TEST_F(ControllerTest, PresetDirtyFollowsTheValues) {
  EXPECT_FALSE(controller->presetDirty()) << "no preset applied yet";
  controller->setParamNormalized(kFactoryProgramListId, 0);
  EXPECT_FALSE(controller->presetDirty());
  // Reading the value back from the controller lets the last step restore exactly the same number.
  // The test relies on it not being 0, as halving would then change nothing.
  const double presetValue = controller->getParamNormalized(kParamOsc1Level);
  controller->setParamNormalized(kParamOsc1Level, presetValue / 2);
  EXPECT_TRUE(controller->presetDirty());
  // The dirty state follows from comparing values, not from remembering that an edit happened, so
  // putting the old value back clears it.
  controller->setParamNormalized(kParamOsc1Level, presetValue);
  EXPECT_FALSE(controller->presetDirty());
}

TEST_F(ControllerTest, HelloCarriesEverything) {
  deliver(R"({"type":"lirex.ready"})");
  ASSERT_EQ(page.size(), 2u);
  const std::string& hello = page[0];
  EXPECT_EQ(page[1], R"({"type":"lirex.zoom","value":1})") << "the editor zoom follows the hello";
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the hello
  // starts with this text. It fixes the order of the fields as well as their values.
  EXPECT_EQ(hello.rfind(std::string("{\"type\":\"lirex.hello\",\"plugin\":{\"id\":\"") + PENDULA_MODULE_ID +
                            "\",\"name\":\"Pendula\",\"vendor\":\"Lirex Music\",\"version\":\"0.0.0\"},\"params\":[{"
                            "\"path\":\"osc1.wave\",\"value\":0,\"normalized\":0},{\"path\":\"osc1.octave\",\"value\":0,"
                            "\"normalized\":0.5},",
                        0),
            0u)
      << hello;
  // The bracket right after scope.glow shows that it is the last parameter listed.
  EXPECT_NE(hello.find("{\"path\":\"scope.glow\",\"value\":1,\"normalized\":1}],\"factoryPresets\":[{\"id\":\"factory-1\","
                       "\"name\":\"Pure Fifth\",\"values\":{\"osc1.wave\":"),
            std::string::npos);
  EXPECT_NE(hello.find("{\"id\":\"factory-7\",\"name\":\"Cathedral Fourth\",\"values\":{"), std::string::npos);
  EXPECT_EQ(hello.find("\"ccMap\""), std::string::npos);
  EXPECT_EQ(hello.find("\"runtimeHealth\""), std::string::npos);
  EXPECT_EQ(hello.find(",\"host\":"), std::string::npos) << "no sample rate known yet";
  EXPECT_NE(hello.find("]},\"diagnostics\":{\"feeds\":[],\"commands\":[],\"maxFeedHz\":0},\"presetState\":{"
                       "\"factoryCount\":7,\"dirty\":false,\"userPresetsSupported\":false}}"),
            std::string::npos)
      << hello;

  // The report and the map have to reach the controller before the second ready, since a hello
  // carries only what is known when it is written. The report is then expected in it character for
  // character.
  const std::string report = R"({"format":"lirex-runtime-health/v1","ok":true})";
  notifyFromProcessor("lirex.runtimeDiagnostics", report.data(), report.size());
  deliver(R"({"type":"lirex.setCcMap","map":[{"cc":74,"path":"lfo1.rate","curve":"exp"}]})");
  // Setting the map has already sent the page a ccMapChanged, which would upset the count of two
  // below.
  page.clear();
  deliver("  {\"type\":\"lirex.ready\"}\n");
  ASSERT_EQ(page.size(), 2u);
  EXPECT_NE(page[0].find(",\"ccMap\":{\"version\":1,\"bindings\":[{\"cc\":74,\"path\":\"lfo1.rate\",\"curve\":\"exp\"}]}"
                         ",\"runtimeHealth\":" + report + ",\"identity\":"),
            std::string::npos)
      << page[0];
}

TEST_F(ControllerTest, StateRequestAndStateFromThePage) {
  // The clear keeps anything the subscription itself sends to the page out of the counts that
  // follow.
  subscribe(R"("lifecycle")");
  page.clear();
  deliver(R"({"type":"lirex.getState"})");
  const auto states = pageMessages("lirex.state");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].rfind("{\"type\":\"lirex.state\",\"state\":{\"params\":{\"osc1.wave\":0,", 0), 0u) << states[0];
  // The tail is 17 characters long, and its three braces close params, state and the message,
  // which leaves no room for a field after params.
  EXPECT_EQ(states[0].substr(states[0].size() - 17), "\"scope.glow\":1}}}") << "no variation, CC map or pads";
  // The wrapper without its document is 31 bytes, so a message of 1031 bytes would hold a state of
  // 1000.
  const size_t documentBytes = states[0].size() - std::string("{\"type\":\"lirex.state\",\"state\":}").size();
  ASSERT_EQ(pageMessages("lirex.lifecycle").size(), 1u);
  EXPECT_NE(pageMessages("lirex.lifecycle")[0].find("\"kind\":\"stateSaved\",\"detail\":{\"stateBytes\":" +
                                                    std::to_string(documentBytes) + ",\"source\":\"ui\"}"),
            std::string::npos);
  EXPECT_EQ(controller->currentPresetState().lastStateBytes, static_cast<int64_t>(documentBytes));

  page.clear();
  const std::string text =
      R"({"type":"lirex.setState","state":{"params":{"osc1.level":0.25,"osc2.level":nan,"nosuch":1},)"
      R"("ccMap":[{"cc":1,"path":"lfo1.depth"}]}})";
  deliver(text);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.25);
  EXPECT_EQ(controller->getParamNormalized(kParamOsc2Level), 0.6) << "a value that is not finite is skipped";
  const auto calls = edits();
  ASSERT_GE(calls.size(), 3u);
  // Here the controller brackets the restored value itself, whereas a setParam from the page
  // yields a bare PerformEdit.
  EXPECT_EQ(calls[0].kind, Kind::BeginEdit);
  EXPECT_EQ(calls[1].kind, Kind::PerformEdit);
  EXPECT_EQ(calls[1].value, 0.25);
  EXPECT_EQ(calls[2].kind, Kind::EndEdit);
  // The restart that announces the new map waits for the tick, which makes it the last call
  // recorded.
  controller->tickCadence();
  EXPECT_EQ(edits().back().flags, kMidiCCAssignmentChanged);
  // Only osc1.level counts: the value that is not finite and the unknown path produce no message.
  EXPECT_EQ(pageMessages("lirex.paramChanged").size(), 1u);
  EXPECT_EQ(pageMessages("lirex.ccMapChanged").size(), 1u);
  ASSERT_EQ(pageMessages("lirex.bankState").size(), 1u);
  EXPECT_NE(pageMessages("lirex.bankState")[0].find("\"reason\":\"restore\""), std::string::npos);
  const auto events = pageMessages("lirex.lifecycle");
  ASSERT_FALSE(events.empty());
  // On the way in, stateBytes counts the whole page message with its wrapper; for getState above
  // it counts the document alone.
  EXPECT_NE(events.back().find("\"kind\":\"stateRestored\",\"detail\":{\"stateBytes\":" + std::to_string(text.size()) +
                               ",\"source\":\"ui\"}"),
            std::string::npos)
      << events.back();
}

TEST_F(ControllerTest, CcMapFromThePage) {
  // An empty array is a valid map that clears the bindings, while the empty object in
  // PageEditsThatDoNothing is ignored.
  deliver(R"({"type":"lirex.setCcMap","map":[]})");
  ASSERT_EQ(pageMessages("lirex.ccMapChanged").size(), 1u);
  EXPECT_EQ(pageMessages("lirex.ccMapChanged")[0], R"({"type":"lirex.ccMapChanged","map":{"version":1,"bindings":[]}})");
  EXPECT_TRUE(edits().empty()) << "the host hears of the new map on the next tick";
  controller->tickCadence();
  ASSERT_EQ(edits().size(), 1u);
  EXPECT_EQ(edits()[0].flags, kMidiCCAssignmentChanged);
  ASSERT_EQ(peer->withId("lirex.ccMap").size(), 1u);
  // The processor receives the same versioned object the page is shown, without the type wrapper.
  EXPECT_EQ(peer->withId("lirex.ccMap")[0].json, R"({"version":1,"bindings":[]})");
}

TEST_F(ControllerTest, NoSinkDropsMessagesButAppliesEdits) {
  controller->setBridgeSink(nullptr);
  deliver(R"({"type":"lirex.ready"})");
  deliver(R"({"type":"lirex.setParam","path":"osc1.level","value":0.5})");
  controller->setParamNormalized(kParamOsc1Level, 0.75);
  EXPECT_TRUE(page.empty());
  EXPECT_EQ(controller->getParamNormalized(kParamOsc1Level), 0.75);
  // The one edit is the page's 0.5. The host's own 0.75 overwrites the value but is not sent back
  // to the host as an edit.
  ASSERT_EQ(edits().size(), 1u);
}

}  // namespace
}  // namespace lirex::testing
