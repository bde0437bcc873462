/*
 * Pins the text written for a double: which notation is chosen, and that the digits are as few as
 * can be while still reading back to the same bits. The table fixes the choice of notation at its
 * turning points, and the random test takes strtod and to_chars as independent references.
 */
#include "json/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace lirex {
namespace {

TEST(NumberText, NotationTable) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.5"},         {3, "3"},
      {10000, "10000"},     {100000, "1e+05"},
      {0.001, "0.001"},     {0.0001, "1e-04"},
      {44100, "44100"},     {1000000, "1e+06"},
      {1234000000, "1.234e+09"},
      {0.30000000000000004, "0.30000000000000004"},
      {1e-7, "1e-07"},      {0.0, "0"},
      {-0.0, "-0"},         {-1, "-1"},
      {0.00015, "0.00015"},  // plain and exponent tie: plain
      {0.000015, "1.5e-05"}, {1500000, "1500000"},
      {15000000, "1.5e+07"}, {123456, "123456"},
      {1e100, "1e+100"},     {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-2.5e-10, "-2.5e-10"},
  };
  // The shorter notation wins: 100000 needs six characters against five for 1e+05, while 10000
  // ties with 1e+04 at five and stays plain.
  for (const auto& c : cases) EXPECT_EQ(shortestNumberText(c.value), c.text) << c.text;
}

// Random doubles read back exactly and use no more digits than needed.
TEST(NumberText, RandomValuesRoundTripWithShortestDigits) {
  std::mt19937_64 random(20261218);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = shortestNumberText(value);
    char* end = nullptr;
    const double back = std::strtod(text.c_str(), &end);
    ASSERT_EQ(end, text.c_str() + text.size()) << text;
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;

    char shortest[64];
    // Without a precision argument, to_chars gives the fewest digits that still identify the
    // value, which makes it the yardstick for the count.
    auto result = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    size_t digits = 0;
    for (const char* p = shortest; p < result.ptr && *p != 'e'; ++p) digits += (*p >= '0' && *p <= '9');
    // Plain notation may add zeros around the significant digits, never more
    // significant digits.
    std::string significant;
    // Text without an 'e' is taken whole, because substr accepts npos as its length.
    for (char c : text.substr(0, text.find('e')))
      if (c >= '0' && c <= '9') significant += c;
    // Zeros at both ends only place the decimal point: 0.001 reduces to "1" and 1500000 to "15". A
    // zero value leaves an empty string, which also passes.
    significant.erase(0, significant.find_first_not_of('0'));
    significant.erase(significant.find_last_not_of('0') + 1);
    ASSERT_LE(significant.size(), digits) << text;
  }
}

}  // namespace
}  // namespace lirex
