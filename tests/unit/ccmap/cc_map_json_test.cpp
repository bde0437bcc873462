/*
 * Feeds literal JSON texts to the CC map parser and compares the bindings that come out, then
 * compares the writer's text byte for byte. Three outcomes are kept apart: a bad binding is
 * dropped while the parse succeeds, an unusable optional member falls back to its default, and
 * broken syntax or a wrongly typed name fails the whole parse and leaves the map alone. Each test
 * builds its own CcMap, so no state passes between tests.
 */
#include "ccmap/cc_map_json.h"

#include "tests/unit/json/exact_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace lirex {
namespace {

constexpr int32_t kMasterLevel = 17;
constexpr int32_t kLfoRate = 10;

bool parse(std::string_view text, CcMap& map) {
  const testing::ExactText exact(text);
  return parseCcMapJson(exact.data(), exact.size(), map);
}

// Starts the value parser at the first byte and does not check where the reader stopped, so text
// after the value goes unnoticed here.
bool parseValue(std::string_view text, CcMap& map, bool& bindingsSeen) {
  const testing::ExactText exact(text);
  Reader reader{exact.data(), exact.end()};
  return parseCcMapValue(reader, map, bindingsSeen);
}

std::string written(const CcMap& map) {
  std::string out;
  writeCcMapJson(out, map);
  return out;
}

TEST(CcMapJson, WhatCountsAsAMap) {
  const struct {
    const char* text;
    bool seen;
  } cases[] = {{"[]", true}, {"{\"bindings\":[]}", true}, {"{}", false}, {"{\"version\":2}", false},
               {"{\"bindings\":{}}", false}, {"5", false}};
  for (const auto& c : cases) {
    CcMap map;
    map.count = 3;
    // Starts as the opposite of the expected flag, so the parser has to write it in both cases;
    // the stale count of 3 likewise shows that even the value 5 empties the map.
    bool seen = !c.seen;
    ASSERT_TRUE(parseValue(c.text, map, seen)) << c.text;
    EXPECT_EQ(seen, c.seen) << c.text;
    EXPECT_EQ(map.count, 0u) << c.text;
  }
}

TEST(CcMapJson, BindingMembersTable) {
  const struct {
    const char* name;
    const char* binding;  // one element of the bindings array
    // False means the text still parses but the binding is dropped; cc and channel are then not
    // compared.
    bool stored;
    uint8_t cc;
    // 0 is what a binding without a channel member holds. A given channel is held to 1 to 16, so 0
    // becomes 1 and 17.2 becomes 16.
    uint8_t channel;
  } cases[] = {
      {"cc rounds halves up", "{\"cc\":7.5,\"path\":\"master.level\"}", true, 8, 0},
      {"negative cc is 0", "{\"cc\":-3,\"path\":\"master.level\"}", true, 0, 0},
      {"large cc is 127", "{\"cc\":300,\"path\":\"master.level\"}", true, 127, 0},
      {"channel 0 is 1", "{\"cc\":1,\"channel\":0,\"path\":\"master.level\"}", true, 1, 1},
      {"channel 17.2 is 16", "{\"cc\":1,\"channel\":17.2,\"path\":\"master.level\"}", true, 1, 16},
      {"string cc is no cc", "{\"cc\":\"7\",\"path\":\"master.level\"}", false, 0, 0},
      {"NaN cc is no cc", "{\"cc\":nan,\"path\":\"master.level\"}", false, 0, 0},
      {"missing path", "{\"cc\":1}", false, 0, 0},
      {"unknown path", "{\"cc\":1,\"path\":\"osc9.wave\"}", false, 0, 0},
      {"unknown path after a known one keeps it", "{\"cc\":1,\"path\":\"master.level\",\"path\":\"x\"}", true, 1, 0},
      {"empty object", "{}", false, 0, 0},
      {"not an object", "[1,2]", false, 0, 0},
  };
  for (const auto& c : cases) {
    CcMap map;
    const std::string text = std::string("{\"bindings\":[") + c.binding + "]}";
    ASSERT_TRUE(parse(text, map)) << c.name;
    ASSERT_EQ(map.count, c.stored ? 1u : 0u) << c.name;
    if (!c.stored) continue;
    EXPECT_EQ(map.bindings[0].cc, c.cc) << c.name;
    EXPECT_EQ(map.bindings[0].channel, c.channel) << c.name;
    EXPECT_EQ(map.bindings[0].param, kMasterLevel) << c.name;
  }
}

TEST(CcMapJson, NamesRangesAndFlags) {
  CcMap map;
  ASSERT_TRUE(parse("[{\"cc\":1,\"path\":\"lfo1.rate\",\"curve\":\"s-curve\",\"valueMode\":\"toggle\","
                    "\"takeover\":\"scaled\",\"enabled\":false,\"min\":2,\"max\":0.5,\"id\":{\"x\":[1]}},"
                    "{\"cc\":2,\"path\":\"lfo1.rate\",\"curve\":\"linear\",\"valueMode\":\"x\",\"takeover\":\"\","
                    "\"enabled\":0,\"min\":\"low\",\"max\":1e999}]",
                    map));
  ASSERT_EQ(map.count, 2u);
  const CcBinding& a = map.bindings[0];
  EXPECT_EQ(a.param, kLfoRate);
  EXPECT_EQ(a.curve, CcCurve::SCurve);
  EXPECT_EQ(a.valueMode, CcValueMode::Toggle);
  EXPECT_EQ(a.takeover, CcTakeover::Scaled);
  EXPECT_FALSE(a.enabled);
  EXPECT_TRUE(a.hasMin && a.hasMax);
  EXPECT_EQ(a.min, 2);
  EXPECT_EQ(a.max, 0.5);
  // An unusable member costs only itself: the mode "x" gives Absolute, the number 0 does not
  // switch the binding off, and 1e999 overflows a double, so no maximum is set.
  const CcBinding& b = map.bindings[1];
  EXPECT_EQ(b.curve, CcCurve::Linear);
  EXPECT_EQ(b.valueMode, CcValueMode::Absolute);
  EXPECT_EQ(b.takeover, CcTakeover::None);
  EXPECT_TRUE(b.enabled);
  EXPECT_FALSE(b.hasMin || b.hasMax);
  // Members at their defaults are not written, which is why the second binding comes back as cc
  // and path alone.
  EXPECT_EQ(written(map),
            "{\"version\":1,\"bindings\":[{\"cc\":1,\"path\":\"lfo1.rate\",\"min\":2,\"max\":0.5,"
            "\"curve\":\"s-curve\",\"valueMode\":\"toggle\",\"takeover\":\"scaled\",\"enabled\":false},"
            "{\"cc\":2,\"path\":\"lfo1.rate\"}]}");
}

// Unlike a cc of the wrong type, which only loses its binding, a path, curve, valueMode or
// takeover that is not a string fails the whole text.
TEST(CcMapJson, RejectionsKeepThePreviousMap) {
  const char* rejected[] = {
      "[{\"cc\":1,\"path\":5}]",
      "[{\"cc\":1,\"path\":\"master.level\",\"curve\":1}]",
      "[{\"cc\":1,\"path\":\"master.level\",\"valueMode\":null}]",
      "[{\"cc\":1,\"path\":\"master.level\",\"takeover\":[]}]",
      "[{\"cc\":1,\"path\":\"master.level\",\"enabled\":tru}]",
      "[{\"cc\":1,\"path\":\"master.level\"},]",
      "{\"bindings\":[]",
      "[] x",
      "\"bindings\"",
      "",
  };
  for (const char* text : rejected) {
    CcMap map;
    // Marker values: a parser that wrote into the map before it knew the whole text was good would
    // overwrite them.
    map.count = 1;
    map.bindings[0].cc = 99;
    EXPECT_FALSE(parse(text, map)) << text;
    EXPECT_EQ(map.count, 1u) << text;
    EXPECT_EQ(map.bindings[0].cc, 99) << text;
  }
}

TEST(CcMapJson, CapacityAndRepeatedBindingsArrays) {
  std::string text = "{\"bindings\":[";
  // cc runs from 0 to 64 and equals the index; the surplus is dropped and the text still parses.
  for (int i = 0; i < 65; ++i) text += std::string(i ? "," : "") + "{\"cc\":" + std::to_string(i) + ",\"path\":\"osc1.level\"}";
  text += "]}";
  CcMap map;
  ASSERT_TRUE(parse(text, map));
  ASSERT_EQ(map.count, CcMap::kMaxBindings);
  EXPECT_EQ(map.bindings[63].cc, 63);

  // The map still holds the full set from above, so a count of 2 shows both that a parse replaces
  // the old bindings and that a second bindings array adds to the first.
  ASSERT_TRUE(parse("{\"bindings\":[{\"cc\":1,\"path\":\"osc1.level\"}],\"bindings\":[{\"cc\":2,\"path\":\"osc1.level\"}]}",
                    map));
  ASSERT_EQ(map.count, 2u);
  EXPECT_EQ(map.bindings[1].cc, 2);
}

TEST(CcMapJson, WriterExamplesAndInvalidParams) {
  CcMap map;
  map.count = 3;
  map.bindings[0].param = kLfoRate;
  map.bindings[0].cc = 74;
  map.bindings[0].curve = CcCurve::Exp;
  map.bindings[1].param = 21;  // outside the catalogue: left out
  map.bindings[2].param = kMasterLevel;
  map.bindings[2].cc = 7;
  map.bindings[2].channel = 3;
  map.bindings[2].takeover = CcTakeover::Pickup;
  map.bindings[2].valueMode = CcValueMode::RelativeSignedBit;
  EXPECT_EQ(written(map),
            "{\"version\":1,\"bindings\":[{\"cc\":74,\"path\":\"lfo1.rate\",\"curve\":\"exp\"},"
            "{\"cc\":7,\"path\":\"master.level\",\"channel\":3,\"valueMode\":\"relative-signed-bit\","
            "\"takeover\":\"pickup\"}]}");

  std::string changed;
  writeCcMapChangedJson(changed, CcMap{});
  EXPECT_EQ(changed, "{\"type\":\"lirex.ccMapChanged\",\"map\":{\"version\":1,\"bindings\":[]}}");
}

}  // namespace
}  // namespace lirex
