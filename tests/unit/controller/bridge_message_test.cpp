// Parsing the page's messages: what is accepted, what refuses the whole
// text, and which fields each member fills.
#include "controller/bridge_message.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lirex {
namespace {

std::unique_ptr<BridgeMessage> parsed(const std::string& text, bool& ok) {
  auto message = std::make_unique<BridgeMessage>();
  ok = parseBridgeMessage(text.data(), text.size(), *message);
  return message;
}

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
    parsed(c.text, ok);
    EXPECT_EQ(ok, c.accepted) << c.text;
  }
}

TEST(BridgeMessage, MembersFillTheirFields) {
  bool ok = false;
  const auto message = parsed(
      R"({"type":"lirex.loadBank","path":"p","id":"i","source":"s","bankPath":"b","url":"u","sha256":"h",)"
      R"("instrument":"k","value":-0.5,"note":60,"velocity":0.75,"hz":12,"type":"lirex.diag.subscribe",)"
      R"("feeds":["transport","lifecycle","nosuch"],"stimulus":{"kind":"ping","other":[1]},)"
      R"("map":[{"cc":7,"path":"master.level"}],"pads":{"kick":{"gain":0.5}},"state":{"params":{"osc1.level":0.25}}})",
      ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(message->type, "lirex.diag.subscribe") << "a repeated member: the later one wins";
  EXPECT_EQ(message->diagOp, kDiagOpSubscribe);
  EXPECT_EQ(message->path + message->id + message->source + message->bankPath + message->url + message->sha256 +
                message->instrument,
            "pisbuhk");
  EXPECT_TRUE(message->hasValue);
  EXPECT_EQ(message->value, -0.5);
  EXPECT_EQ(message->note, 60);
  EXPECT_EQ(message->velocity, 0.75);
  EXPECT_EQ(message->hz, 12);
  EXPECT_EQ(message->feeds, 2u | 64u);
  EXPECT_EQ(message->stimulusKind, "ping");
  EXPECT_TRUE(message->hasMap);
  EXPECT_EQ(message->map.count, 1u);
  EXPECT_TRUE(message->hasPads);
  ASSERT_EQ(message->pads.size(), 1u);
  EXPECT_TRUE(message->hasState);
  EXPECT_EQ(message->state.params[3], 0.25);
}

TEST(BridgeMessage, MapPresenceAndDiagOps) {
  const struct {
    std::string text;
    bool hasMap;
    uint8_t diagOp;
  } cases[] = {
      {R"({"type":"lirex.setCcMap","map":{}})", false, kDiagOpNone},
      {R"({"type":"lirex.setCcMap","map":{"version":1}})", false, kDiagOpNone},
      {R"({"type":"lirex.setCcMap","map":[]})", true, kDiagOpNone},
      {R"({"type":"lirex.diag.unsubscribe"})", false, kDiagOpUnsubscribe},
      {R"({"type":"lirex.diag.stimulus"})", false, kDiagOpStimulus},
      {R"({"type":"lirex.diag.Subscribe"})", false, kDiagOpNone},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const auto message = parsed(c.text, ok);
    ASSERT_TRUE(ok) << c.text;
    EXPECT_EQ(message->hasMap, c.hasMap) << c.text;
    EXPECT_EQ(message->diagOp, c.diagOp) << c.text;
    EXPECT_FALSE(message->hasValue);
  }
}

// The text handed over is not terminated: nothing past its length is read.
TEST(BridgeMessage, ReadsOnlyTheGivenBytes) {
  const std::string text = R"({"type":"lirex.ready"}garbage)";
  BridgeMessage message;
  EXPECT_TRUE(parseBridgeMessage(text.data(), 22, message));
  BridgeMessage cut;
  EXPECT_FALSE(parseBridgeMessage(text.data(), 21, cut));
  BridgeMessage none;
  EXPECT_FALSE(parseBridgeMessage(nullptr, 0, none));
}

}  // namespace
}  // namespace lirex
