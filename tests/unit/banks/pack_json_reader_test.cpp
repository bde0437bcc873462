#include "banks/pack_json_reader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace lirex {
namespace {

// Parsed from an exactly sized heap copy, so a read past the end trips
// AddressSanitizer.
bool parse(const std::string& text, JsonValue& out) {
  const std::vector<uint8_t> exact(text.begin(), text.end());
  return parseJsonDocument(exact.data(), exact.size(), out);
}

std::string nested(int arrays) { return std::string(arrays, '[') + std::string(arrays, ']'); }

TEST(PackJsonReader, AcceptsAndRefusesDocuments) {
  const struct {
    std::string text;
    bool parses;
  } cases[] = {
      {"[]", true},
      {"{}", true},
      {" \t\r\n{ \"a\" : [ 1 , true , false , null , \"x\" ] } \n", true},
      {"[1,2,]", false},
      {"{\"a\":1,}", false},
      {"{\"a\" 1}", false},
      {"{a:1}", false},
      {"[1 2]", false},
      {"[", false},
      {"\"open", false},
      {"\"\\x\"", false},
      {"\"\\u12\"", false},
      {"\"\\u12g4\"", false},
      {"1 2", false},
      {"{} x", false},
      {"", false},
      {"   ", false},
      {"tru", false},
      {"-", false},
      {nested(33), true},  // depths 0 to 32
      {nested(34), false},
  };
  for (const auto& c : cases) {
    JsonValue value;
    EXPECT_EQ(parse(c.text, value), c.parses) << c.text;
  }
}

TEST(PackJsonReader, BuildsTheTree) {
  JsonValue doc;
  ASSERT_TRUE(
      parse("{\"b\":[1.5,-2e3,true,null],\"a\":1,\"a\":2,\"s\":\"t\\\"\\\\\\/\\b\\f\\n\\r\\t\",\"o\":{}}", doc));
  EXPECT_EQ(doc.kind, JsonValue::kObject);
  EXPECT_EQ(doc.num("a", 0), 2.0);  // a repeated key replaces the earlier value
  EXPECT_EQ(doc.str("s", ""), "t\"\\/\b\f\n\r\t");
  EXPECT_EQ(doc.str("a", "fallback"), "fallback");
  EXPECT_EQ(doc.num("s", -1), -1.0);
  EXPECT_EQ(doc.find("missing"), nullptr);
  const JsonValue* b = doc.find("b");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->array.size(), 4u);
  EXPECT_EQ(b->array[0].number, 1.5);
  EXPECT_EQ(b->array[1].number, -2000.0);
  EXPECT_TRUE(b->array[2].boolean);
  EXPECT_EQ(b->array[3].kind, JsonValue::kNull);
  EXPECT_EQ(b->find("x"), nullptr);  // not an object
  EXPECT_TRUE(doc.flag("missing", true));
  std::string keys;
  for (const auto& member : doc.object) keys += member.first;
  EXPECT_EQ(keys, "abos");
}

TEST(PackJsonReader, DecodesEscapesToUtf8) {
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"\"\\u00e9\"", "\xC3\xA9"},
      {"\"\\u00E9\"", "\xC3\xA9"},
      {"\"\\u0041\"", "A"},
      {"\"\\u20ac\"", "\xE2\x82\xAC"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\ud83d\"", "\xED\xA0\xBD"},
      {"\"\\ud83d\\u0041\"",
       "\xED\xA0\xBD"
       "A"},  // the next escape is read on its own
      {"\"\\ud83d\\n\"", "\xED\xA0\xBD\n"},
      {"\"raw \x01 \xFF bytes\"", "raw \x01 \xFF bytes"},
  };
  for (const auto& c : cases) {
    JsonValue value;
    ASSERT_TRUE(parse(c.text, value)) << c.text;
    EXPECT_EQ(value.string, c.bytes) << c.text;
  }
}

// Numbers follow strtod's syntax in the C locale, whatever the host's (the
// locale part shows only where a German locale is installed).
TEST(PackJsonReader, NumbersFollowStrtodInTheCLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  JsonValue value;
  const bool parsed = parse("[2.5,0x10,+1]", value);
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(value.array[0].number, 2.5) << (german ? "under de_DE" : "no de_DE locale here");
  EXPECT_EQ(value.array[1].number, 16.0);
  EXPECT_EQ(value.array[2].number, 1.0);
}

TEST(PackJsonReader, BoundsWhatADocumentCosts) {
  // An array and its elements, as many values as the tree may hold, then one
  // more: refused, however shallow.
  std::string wide = "[0";
  for (size_t i = 2; i < kMaxPackJsonNodes; ++i) wide += ",0";
  JsonValue value;
  EXPECT_TRUE(parse(wide + "]", value));
  EXPECT_FALSE(parse(wide + ",0]", value));
  // As long as a pack document may be, then one byte longer.
  const std::string longest = "\"" + std::string(kMaxPackDocumentBytes - 2, 'x') + "\"";
  EXPECT_TRUE(parse(longest, value));
  EXPECT_FALSE(parse(longest + " ", value));
}

}  // namespace
}  // namespace lirex
