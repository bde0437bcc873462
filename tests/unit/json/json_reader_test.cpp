/*
 * Checks the JSON reading functions, which all advance a shared cursor through a text given by its
 * start and end. Each input is copied into a block of exactly its length, so reading past the end
 * is caught under AddressSanitizer. Successful calls are checked for their result and usually for
 * where the cursor stops, since the next call continues from there. The tests build up from
 * strings and numbers to skipping whole values, and then to walking an object whose callback
 * consumes each member's value.
 */
#include "json/json_reader.h"

#include "tests/unit/json/exact_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lirex {
namespace {

using testing::ExactText;

struct StringCase {
  const char* name;
  std::string_view input;
  bool ok;
  std::string_view decoded;
};

TEST(JsonReader, ParseStringTable) {
  // Only escapes below 0x20 become their byte; every other unicode escape gives one question mark,
  // even for a space. Four characters are consumed without requiring hex digits, as the "zz" case
  // shows. The expected text with a zero byte needs an explicit length, since a plain literal
  // would end at the NUL.
  const StringCase cases[] = {
      {"plain", "\"abc\"", true, "abc"},
      {"leading whitespace", " \t\r\n\"x\"", true, "x"},
      {"unicode escape is one question mark", "\"caf\\u00e9!\"", true, "caf?!"},
      {"surrogate pair is two", "\"\\ud83d\\ude00\"", true, "??"},
      {"control escapes", "\"\\b\\f\\n\\r\\t\"", true, "\b\f\n\r\t"},
      {"escaped control bytes give the byte", "\"\\u0001\\u001F\\u0000\"", true, std::string_view("\x01\x1f\0", 3)},
      {"other low escapes stay one question mark", "\"\\u0020\\u0100\\u00zz\"", true, "???"},
      {"other escapes give the byte", "\"\\q\\\"\\\\\\/\"", true, "q\"\\/"},
      {"raw line feed taken unchanged", "\"a\nb\"", true, "a\nb"},
      {"high bytes pass through", "\"\xc3\xa9\"", true, "\xc3\xa9"},
      {"unterminated", "\"abc", false, ""},
      {"backslash as last byte", "\"abc\\", false, ""},
      {"short unicode escape at end", "\"\\u12", false, ""},
      {"not a string", "abc", false, ""},
      {"empty input", "", false, ""},
  };
  for (const StringCase& c : cases) {
    const ExactText text(c.input);
    Reader reader{text.data(), text.end()};
    std::string out;
    EXPECT_EQ(parseString(reader, &out), c.ok) << c.name;
    // The output is checked only on success; its content after a failure is not specified here.
    if (c.ok) {
      EXPECT_EQ(out, c.decoded) << c.name;
      EXPECT_EQ(reader.cursor, text.end()) << c.name;
    }
  }
}

TEST(JsonReader, ParseNumberTable) {
  const struct {
    const char* name;
    std::string_view input;
    bool ok;
    double value;
    size_t consumed;
  } cases[] = {
      {"integer", "42", true, 42, 2},
      {"leading plus", "+1.5", true, 1.5, 4},
      {"leading point", ".25", true, 0.25, 3},
      {"exponent", "-2e-3,", true, -2e-3, 5},
      {"hexadecimal", "0x10", true, 16, 4},
      {"stops at a delimiter", "7}", true, 7, 1},
      {"minus alone", "-", false, 0, 0},
      {"letters", "abc", false, 0, 0},
      {"literal null", "null", false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  for (const auto& c : cases) {
    const ExactText text(c.input);
    Reader reader{text.data(), text.end()};
    // A value that no case parses to, so that a store on failure would show.
    double value = -99;
    EXPECT_EQ(parseNumber(reader, &value), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.name;
      EXPECT_EQ(reader.cursor - text.data(), static_cast<ptrdiff_t>(c.consumed)) << c.name;
    } else {
      EXPECT_EQ(value, -99) << c.name << ": stored on failure";
    }
  }
}

// The text handed over may be a slice of a longer buffer: the digits after
// the slice's end must not be read, however strtod would like to continue.
TEST(JsonReader, ParseNumberStopsAtTheGivenEnd) {
  // The slice "12345e" is the interesting one: an exponent without digits is not part of the
  // number, so the value is 12345. The full text gives 123450000000.
  const std::string buffer = "12345e7";
  for (size_t length = 1; length <= buffer.size(); ++length) {
    const ExactText text(std::string_view(buffer).substr(0, length));
    Reader reader{text.data(), text.end()};
    double value = 0;
    ASSERT_TRUE(parseNumber(reader, &value)) << length;
    // strtod needs a terminated text, so the expected value comes from a separate copy of the
    // slice.
    const std::string slice = buffer.substr(0, length);
    EXPECT_EQ(value, std::strtod(slice.c_str(), nullptr)) << slice;
    // Not an equality, because a dangling "e" may be left unread.
    EXPECT_LE(reader.cursor, text.end());
  }
}

TEST(JsonReader, ParseNumberAcceptsVeryLongNumbers) {
  // 303 characters whose only non-zero digit is the last, so cutting the number short would give 0
  // instead of 1e-301.
  const std::string digits = "0." + std::string(300, '0') + "1";
  const ExactText text(digits);
  Reader reader{text.data(), text.end()};
  double value = 0;
  ASSERT_TRUE(parseNumber(reader, &value));
  EXPECT_EQ(value, 1e-301);
  EXPECT_EQ(reader.cursor, text.end());
}

std::string nestedArrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonReader, SkipValueTable) {
  const struct {
    const char* name;
    // Owns its text, because nestedArrays returns a temporary that a string view would outlive.
    std::string input;
    bool ok;
    size_t consumed;
  } cases[] = {
      {"string", "\"a,b\"", true, 5},
      {"number", "-1.5e3", true, 6},
      {"true", "true", true, 4},
      {"false", "false", true, 5},
      {"null followed by x stops before x", "nullx", true, 4},
      {"upper-case literal", "True", false, 0},
      {"truncated literal", "nul", false, 0},
      {"empty array", "[ ]", true, 3},
      {"nested values", "{\"a\":[1,{\"b\":null}],\"c\":\"d\"}", true, 28},
      {"empty object", "{}", true, 2},
      {"32 nested arrays", nestedArrays(32), true, 64},
      {"33 nested arrays", nestedArrays(33), false, 0},
      {"trailing comma in array", "[1,]", false, 0},
      {"missing colon", "{\"a\" 1}", false, 0},
      {"unclosed object", "{\"a\":1", false, 0},
      {"nothing", "  ", false, 0},
  };
  for (const auto& c : cases) {
    const ExactText text(c.input);
    Reader reader{text.data(), text.end()};
    // With 1 as the second argument, 32 nested arrays are accepted and a 33rd is refused.
    EXPECT_EQ(skipValue(reader, 1), c.ok) << c.name;
    // The consumed count of 0 in the failing cases is only a filler; where the cursor stops after
    // a failure is not checked.
    if (c.ok) {
      EXPECT_EQ(reader.cursor - text.data(), static_cast<ptrdiff_t>(c.consumed)) << c.name;
    }
  }
}

// Deep nesting is refused at the limit, not by exhausting the stack.
TEST(JsonReader, SkipValueRefusesHugeNestingQuickly) {
  const ExactText text(std::string(1000000, '['));
  Reader reader{text.data(), text.end()};
  EXPECT_FALSE(skipValue(reader, 1));
}

TEST(JsonReader, ReadObjectVisitsMembersInOrder) {
  const ExactText text(" { \"a\" : 1 , \"b\":\"x\" } ");
  Reader reader{text.data(), text.end()};
  std::string key;
  std::string seen;
  // The key is filled before the callback runs. The callback must move the same reader past the
  // value and return whether that worked.
  ASSERT_TRUE(readObject(reader, &key, [&] {
    seen += key;
    return skipValue(reader, 1);
  }));
  EXPECT_EQ(seen, "ab");

  // In order: a trailing comma, a missing comma, a comma without a member and a missing closing
  // brace.
  for (const char* bad : {"{\"a\":1,}", "{\"a\":1 \"b\":2}", "{,}", "{\"a\":1"}) {
    const ExactText badText(bad);
    Reader badReader{badText.data(), badText.end()};
    // A null key is allowed when the caller does not need the names.
    EXPECT_FALSE(readObject(badReader, nullptr, [&] { return skipValue(badReader, 1); })) << bad;
  }
}

}  // namespace
}  // namespace lirex
