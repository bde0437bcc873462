// Parsing the page's messages: what is accepted, what refuses the whole
// text, and which fields each member fills.
#include "controller/bridge_message.h"

#include "params/param_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <typeinfo>

namespace lirex {
namespace {

// Hands back the record even when the text is refused; the verdict goes to ok. Each call
// overwrites ok, so after several calls it speaks for the last text alone.
template <class Record>
Record parsed(const std::string& text, bool& ok) {
  Record record;
  ok = parseBridgeMessage(text.data(), text.size(), record);
  return record;
}

std::string parsedType(const std::string& text, bool& ok) {
  std::string type;
  ok = parseBridgeMessageType(text.data(), text.size(), type);
  return type;
}

// Every record's reading accepts a text exactly when the type's does: the
// rule of a member belongs to its key, whatever the record keeps.
template <class... Records>
void expectEveryRecordAgrees(const std::string& text, bool accepted) {
  (
      [&] {
        // The fold over the comma operator runs this lambda once per record type, left to right. A
        // failed expectation does not stop the fold, so one run reports each type that disagrees,
        // by its typeid name.
        bool ok = false;
        parsed<Records>(text, ok);
        EXPECT_EQ(ok, accepted) << typeid(Records).name() << ": " << text;
      }(),
      ...);
}

// String and number members are held to their kind, so a type of 7 refuses the whole text, while a
// container member of another kind is skipped. Skipped values still have a depth limit: 32 arrays
// inside the object pass, 33 do not.
TEST(BridgeMessage, AcceptedAndRefusedTexts) {
  const struct {
    std::string text;
    bool accepted;
  } cases[] = {
      {R"({"type":"lirex.ready"})", true},
      {" \t\n{ \"type\" : \"lirex.ready\" }\r\n", true},
      {"{}", true},
      {"{ } trailing", true},  // an empty object is taken as it stands
      {R"({"type":"lirex.ready"} x)", false},
      {R"({"type":"lirex.ready",})", false},
      {R"({"type":"lirex.ready")", false},
      {R"(["type"])", false},
      {"", false},
      {R"({"type":7})", false},
      {R"({"path":null})", false},
      {R"({"value":"7"})", false},
      {R"({"hz":true})", false},
      {R"({"feeds":["host",3]})", false},
      {R"({"feeds":"host"})", true},  // not an array: skipped
      {R"({"state":1,"map":"x","pads":[],"stimulus":2})", true},  // non-object values are skipped
      {R"({"state":{"params":null}})", false},
      {R"({"map":{"bindings":[{"cc":1,"path":5}]}})", false},
      {R"({"stimulus":{"kind":"x",}})", false},
      {R"({"unknown":{"deep":[1,2,{"x":null}]}})", true},
      {"{\"x\":" + std::string(32, '[') + std::string(32, ']') + "}", true},
      {"{\"x\":" + std::string(33, '[') + std::string(33, ']') + "}", false},
  };
  for (const auto& c : cases) {
    bool ok = false;
    parsedType(c.text, ok);
    EXPECT_EQ(ok, c.accepted) << c.text;
    expectEveryRecordAgrees<ParamPathMessage, SetParamMessage, FactoryPresetMessage, FeedSubscribeMessage,
                            StimulusMessage, NoteMessage, CcMapMessage, StateMessage, BankLoadRequest,
                            BankPresetRequest, PadOverridesRequest>(c.text, c.accepted);
  }
}

TEST(BridgeMessage, MembersFillTheirFields) {
  // Most string members have one-letter values, so the joined strings below show which member
  // landed in which field. The type occurs twice, and the second one must win.
  const std::string text =
      R"({"type":"lirex.loadBank","path":"p","id":"i","source":"s","bankPath":"b","url":"u","sha256":"h",)"
      R"("instrument":"k","value":-0.5,"note":60,"velocity":0.75,"hz":12,"type":"lirex.diag.subscribe",)"
      R"("feeds":["transport","lifecycle","nosuch"],"stimulus":{"kind":"ping","other":[1]},)"
      R"("map":[{"cc":7,"path":"master.level"}],"pads":{"kick":{"gain":0.5}},"state":{"params":{"osc1.level":0.25}}})";
  bool ok = false;
  EXPECT_EQ(parsedType(text, ok), "lirex.diag.subscribe") << "a repeated member: the later one wins";
  ASSERT_TRUE(ok);
  const auto bank = parsed<BankLoadRequest>(text, ok);
  const auto param = parsed<SetParamMessage>(text, ok);
  // Read left to right: path p, id i, source s, bankPath b, url u, sha256 h, instrument k. Two
  // members that filled each other's fields would swap their letters.
  EXPECT_EQ(param.path + parsed<FactoryPresetMessage>(text, ok).id + bank.source + bank.bankPath + bank.url +
                bank.sha256 + bank.instrument,
            "pisbuhk");
  // One member can feed several records: id fills the load request and the preset request, and
  // path fills the path-only record as well as the one with a value.
  EXPECT_EQ(bank.id + parsed<BankPresetRequest>(text, ok).id + parsed<ParamPathMessage>(text, ok).path, "iip");
  ASSERT_TRUE(param.value.has_value());
  EXPECT_EQ(*param.value, -0.5);
  const auto note = parsed<NoteMessage>(text, ok);
  EXPECT_EQ(note.note, 60);
  EXPECT_EQ(note.velocity, 0.75);
  const auto feeds = parsed<FeedSubscribeMessage>(text, ok);
  EXPECT_EQ(feeds.hz, 12);
  // One bit per feed name: transport gives 2 and lifecycle 64, so the mask is 66. The name nosuch
  // adds no bit and does not refuse the text.
  EXPECT_EQ(feeds.feeds, 2u | 64u);
  EXPECT_EQ(parsed<StimulusMessage>(text, ok).kind, "ping");
  const auto map = parsed<CcMapMessage>(text, ok).map;
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->count, 1u);
  const auto pads = parsed<PadOverridesRequest>(text, ok).pads;
  ASSERT_TRUE(pads.has_value());
  ASSERT_EQ(pads->size(), 1u);
  const auto state = parsed<StateMessage>(text, ok);
  ASSERT_TRUE(state.state.has_value());
  // The parameters are optionals indexed by ID. An empty one compares unequal to 0.25, so this
  // checks presence and value together.
  EXPECT_EQ(state.state->params[kParamOsc1Level], 0.25);
  EXPECT_EQ(state.textBytes, text.size());
  EXPECT_TRUE(ok);
}

// A member that occurs twice is read twice.
TEST(BridgeMessage, RepeatedMembers) {
  bool ok = false;
  // Repeated arrays add up: host gives 1 and transport 2, together 3. The last feeds is a number,
  // which is skipped and leaves the mask as it was.
  EXPECT_EQ(parsed<FeedSubscribeMessage>(R"({"feeds":["host"],"feeds":["transport"],"feeds":7})", ok).feeds, 3u);
  // A later map object without bindings takes back the map read before it, rather than leaving it
  // in place.
  EXPECT_FALSE(parsed<CcMapMessage>(R"({"map":[{"cc":7,"path":"master.level"}],"map":{}})", ok).map.has_value());
  // The number is skipped, then the empty object replaces the kick entry. What remains is a set
  // that is present but empty, which differs from having no pads member.
  const auto pads = parsed<PadOverridesRequest>(R"({"pads":{"kick":{"gain":0.5}},"pads":1,"pads":{}})", ok).pads;
  ASSERT_TRUE(pads.has_value());
  EXPECT_TRUE(pads->empty());
  // Repeated state objects merge: osc1.level from the first survives beside master.level from the
  // second. The count of 2 below shows that no other parameter was filled.
  const auto state =
      parsed<StateMessage>(R"({"state":{"params":{"osc1.level":0.25}},"state":{"params":{"master.level":0.5}}})", ok)
          .state;
  ASSERT_TRUE(state.has_value());
  EXPECT_TRUE(state->params[kParamOsc1Level].has_value());
  EXPECT_EQ(std::count_if(state->params.begin(), state->params.end(), [](const auto& value) { return value.has_value(); }),
            2);
  // The second stimulus has no kind, so the kind read from the first one stays.
  EXPECT_EQ(parsed<StimulusMessage>(R"({"stimulus":{"kind":"a"},"stimulus":{"x":1}})", ok).kind, "a");
  EXPECT_TRUE(ok);
}

// An object without bindings counts as no map, but an empty array is a map with nothing in it. The
// controller needs the difference to tell a request that does nothing from one that clears the
// bindings.
TEST(BridgeMessage, MapPresenceAndTypes) {
  const struct {
    std::string text;
    bool hasMap;
    std::string type;
  } cases[] = {
      {R"({"type":"lirex.setCcMap","map":{}})", false, "lirex.setCcMap"},
      {R"({"type":"lirex.setCcMap","map":{"version":1}})", false, "lirex.setCcMap"},
      {R"({"type":"lirex.setCcMap","map":[]})", true, "lirex.setCcMap"},
      {R"({"type":"lirex.diag.unsubscribe"})", false, "lirex.diag.unsubscribe"},
      {R"({"type":"lirex.diag.stimulus"})", false, "lirex.diag.stimulus"},
      {R"({"type":"lirex.diag.Subscribe"})", false, "lirex.diag.Subscribe"},
  };
  for (const auto& c : cases) {
    bool ok = false;
    EXPECT_EQ(parsedType(c.text, ok), c.type);
    ASSERT_TRUE(ok) << c.text;
    EXPECT_EQ(parsed<CcMapMessage>(c.text, ok).map.has_value(), c.hasMap) << c.text;
    EXPECT_FALSE(parsed<SetParamMessage>(c.text, ok).value.has_value());
  }
}

// The text handed over is not terminated: nothing past its length is read.
TEST(BridgeMessage, ReadsOnlyTheGivenBytes) {
  // The closing brace is byte 22. With that length the garbage behind it is out of reach and the
  // text is whole; with 21 the object is left open and must be refused.
  const std::string text = R"({"type":"lirex.ready"}garbage)";
  std::string type;
  EXPECT_TRUE(parseBridgeMessageType(text.data(), 22, type));
  EXPECT_EQ(type, "lirex.ready");
  EXPECT_FALSE(parseBridgeMessageType(text.data(), 21, type));
  EXPECT_FALSE(parseBridgeMessageType(nullptr, 0, type));
  SetParamMessage none;
  EXPECT_FALSE(parseBridgeMessage(nullptr, 0, none));
}

}  // namespace
}  // namespace lirex
