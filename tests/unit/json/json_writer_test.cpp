/*
 * Checks the JSON number and string writers against fixed text and against the library's own
 * reader, and the Base64 encoder against its decoder. The writers append to a string the caller
 * owns, so a case either starts from a fresh string or clears the shared one first. Random input
 * comes from generators with constant seeds, so a failing value turns up again on the next run.
 */
#include "json/base64.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "tests/unit/json/exact_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace lirex {
namespace {

TEST(JsonWriter, NumbersTable) {
  // The number text itself is tested with the shared formatter; here the
  // JSON-specific part: non-finite values and the documented examples.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.5"},
      {3, "3"},
      {100000, "1e+05"},
      {0.0001, "1e-04"},
      {1234000000, "1.234e+09"},
      {1e-7, "1e-07"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    // The leading bracket shows that the number is appended and that text already in the string is
    // kept.
    std::string out = "[";
    jsonAppendNumber(out, c.value);
    EXPECT_EQ(out, std::string("[") + c.text);
  }
}

// Every finite double the writer emits is read back to the same bits by the
// document reader, which converts a bounded copy of the token.
TEST(JsonWriter, RandomNumbersReadBackExactly) {
  std::mt19937_64 random(20261218);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t bits = random();
    double value;
    // Random bit patterns reach every exponent, subnormals included. About one pattern in 2048 is
    // a NaN or an infinity; those are skipped, since they are written as null and cannot be read
    // back as numbers.
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    std::string text;
    jsonAppendNumber(text, value);
    const testing::ExactText exact(text);
    Reader reader{exact.data(), exact.end()};
    double back = 0;
    ASSERT_TRUE(parseNumber(reader, &back)) << text;
    ASSERT_EQ(reader.cursor, exact.end()) << text;
    // Comparing bytes tells -0 from 0, which == would treat as equal.
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
  }
}

TEST(JsonWriter, QuotedEscapesQuoteBackslashAndControlBytes) {
  std::string out;
  // The two UTF-8 bytes and 0x7f must pass through unescaped; only the quote, the backslash and
  // bytes below 0x20 change.
  jsonAppendQuoted(out, "a\"b\\c\nd\t\xc3\xa9\x7f");
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\nd\\t\xc3\xa9\x7f\"");

  // Every control byte comes back from the reader as itself.
  std::string controls;
  for (int byte = 0; byte < 0x20; ++byte) controls += static_cast<char>(byte);
  out.clear();
  jsonAppendQuoted(out, std::string_view(controls));
  // Fifteen characters are the opening quote, two six-character escapes and the first two
  // characters of the third.
  EXPECT_EQ(out.substr(0, 15), "\"\\u0000\\u0001\\u");
  EXPECT_NE(out.find("\\b\\t\\n\\u000b\\f\\r"), std::string::npos) << out;
  for (const char byte : out) EXPECT_GE(static_cast<unsigned char>(byte), 0x20) << out;
  Reader reader{out.data(), out.data() + out.size()};
  std::string back;
  ASSERT_TRUE(parseString(reader, &back));
  EXPECT_EQ(back, controls);

  out.clear();
  jsonAppendQuoted(out, static_cast<const char*>(nullptr));
  EXPECT_EQ(out, "\"\"");

  // Keys may hold NUL bytes; the byte-string form writes them all.
  out.clear();
  // The explicit length matters: built from the pointer alone, the view would end at the NUL and
  // hold just "a".
  jsonAppendQuoted(out, std::string_view("a\0b", 3));
  EXPECT_EQ(out, "\"a\\u0000b\"");
}

TEST(Base64, EncodesRfcVectors) {
  const struct {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    std::string out;
    base64Append(out, reinterpret_cast<const uint8_t*>(c.plain), std::strlen(c.plain));
    EXPECT_EQ(out, c.encoded);
    // Starting with old contents shows that decoding replaces the vector instead of appending to
    // it.
    std::vector<uint8_t> decoded = {1, 2, 3};
    ASSERT_TRUE(base64Decode(c.encoded, decoded, 100)) << c.encoded;
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.plain);
  }
}

TEST(Base64, DigitValues) {
  EXPECT_EQ(base64Digit('A'), 0);
  EXPECT_EQ(base64Digit('Z'), 25);
  EXPECT_EQ(base64Digit('a'), 26);
  EXPECT_EQ(base64Digit('z'), 51);
  EXPECT_EQ(base64Digit('0'), 52);
  EXPECT_EQ(base64Digit('9'), 61);
  EXPECT_EQ(base64Digit('+'), 62);
  EXPECT_EQ(base64Digit('/'), 63);
  // The '-' and '_' of the URL-safe alphabet are not digits here. '\x80' is negative where char is
  // signed and must still give -1.
  for (char c : {'=', '-', '_', ' ', '\0', '\x80'}) EXPECT_EQ(base64Digit(c), -1) << int(c);
}

TEST(Base64, DecodeRefusals) {
  const struct {
    const char* name;
    const char* text;
    size_t maxBytes;
  } cases[] = {
      {"padding in first place", "=AAA", 10},
      {"padding in second place", "A=AA", 10},
      {"length 6", "Zm9vYg", 10},
      {"padding before the last group", "Zg==Zm9v", 10},
      {"whitespace", "Zm9v Zm9v", 10},
      {"bad digit", "Zm-v", 10},
      {"one byte over the limit", "Zm9vYg==", 3},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out = {7};
    EXPECT_FALSE(base64Decode(c.text, out, c.maxBytes)) << c.name;
  }
  // Length and size refusals come before decoding and leave out untouched.
  std::vector<uint8_t> out = {7};
  // Eight characters with two padding signs decode to 2 * 3 - 2 = 4 bytes, so a limit of 3 refuses
  // them and the limit of 4 below accepts them.
  EXPECT_FALSE(base64Decode("Zm9vYg==", out, 3));
  EXPECT_FALSE(base64Decode("Zm9vY", out, 10));
  EXPECT_EQ(out, std::vector<uint8_t>{7});
  EXPECT_TRUE(base64Decode("Zm9vYg==", out, 4));
}

TEST(Base64, RandomBytesRoundTrip) {
  std::mt19937 random(7);
  // Consecutive sizes run through all three remainders modulo 3, and so through endings with no,
  // one and two padding signs.
  for (size_t size = 0; size < 200; ++size) {
    std::vector<uint8_t> bytes(size);
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
    std::string text;
    base64Append(text, bytes.data(), bytes.size());
    std::vector<uint8_t> back;
    // The limit is the exact size, so padding must not count as output: one byte encodes to a full
    // group of four characters but has to pass a limit of 1.
    ASSERT_TRUE(base64Decode(text, back, size));
    EXPECT_EQ(back, bytes);
  }
}

}  // namespace
}  // namespace lirex
