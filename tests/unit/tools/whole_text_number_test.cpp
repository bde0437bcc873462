// Decimal numbers on the render tool's command line and in note lists: the
// texts accepted and the values read, with the forms a looser reader would
// let through (white space, '+', hexadecimal, trailing text, out of range).
#include "tools/render/whole_text_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

using pendula::render::parseWholeTextNumber;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kRefused = -12345.0;  // left in place on refusal

const struct {
  std::string_view text;
  double value;  // kRefused: refused
} kCases[] = {
    {"1", 1.0},
    {"-1", -1.0},
    {"1.", 1.0},
    {"1.5", 1.5},
    {".5", 0.5},
    {"-.5", -0.5},
    {"00012", 12.0},
    {"1e5", 1e5},
    {"1E-3", 1e-3},
    {"1e+3", 1e3},
    {"1e0005", 1e5},
    {"0.1", 0.1},
    {"0.0000000000000000000000000000000000000000000001e46", 1.0},
    {"123456789012345678901234567890", 123456789012345678901234567890.0},
    {"1.7976931348623157e308", std::numeric_limits<double>::max()},
    {"4.9e-324", std::numeric_limits<double>::denorm_min()},
    {"2.5e-324", std::numeric_limits<double>::denorm_min()},
    {"1e-310", 1e-310},
    {"0e99999", 0.0},
    {"inf", kInf},
    {"-inf", -kInf},
    {"INF", kInf},
    {"Infinity", kInf},
    {"nan", kNaN},
    {"NaN", kNaN},
    {"-nan", -kNaN},
    {"nan()", kNaN},
    {"nan(123)", kNaN},
    {"nan(abc_)", kNaN},
    // Refused: empty, signs and white space, other notations, trailing text.
    {"", kRefused},
    {"-", kRefused},
    {"+1", kRefused},
    {" 1", kRefused},
    {"1 ", kRefused},
    {"- 1", kRefused},
    {"--1", kRefused},
    {"-+1", kRefused},
    {"\t1", kRefused},
    {"0x10", kRefused},
    {"-0x10", kRefused},
    {"0X1p3", kRefused},
    {"1p3", kRefused},
    {"1e", kRefused},
    {"1e+", kRefused},
    {"e5", kRefused},
    {".", kRefused},
    {"1..2", kRefused},
    {"1,5", kRefused},
    {"1_0", kRefused},
    {"infinit", kRefused},
    {"nan(", kRefused},
    {"nan(-)", kRefused},
    {std::string_view("1\0", 2), kRefused},
    // Out of range: too large, or non-zero and too small for a subnormal.
    {"1e309", kRefused},
    {"-1e309", kRefused},
    {"1.7976931348623159e308", kRefused},
    {"1e-400", kRefused},
    {"2.4e-324", kRefused},
};

void expectSameNumber(double actual, double expected, std::string_view text) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << text;
  } else {
    EXPECT_EQ(actual, expected) << text;
  }
  EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << text;
}

TEST(WholeTextNumberTest, AcceptsDecimalFormsAndRefusesTheRest) {
  for (const auto& row : kCases) {
    double value = kRefused;
    const bool ok = parseWholeTextNumber(row.text, value);
    EXPECT_EQ(ok, row.value != kRefused) << row.text;
    expectSameNumber(value, row.value, row.text);
  }
}

#if defined(__cpp_lib_to_chars)
// Where the standard library has from_chars for double, the two agree on
// every case above.
TEST(WholeTextNumberTest, AgreesWithFromChars) {
  for (const auto& row : kCases) {
    double expected = kRefused;
    const char* end = row.text.data() + row.text.size();
    const auto [stop, status] = std::from_chars(row.text.data(), end, expected);
    const bool expectedOk = !row.text.empty() && status == std::errc() && stop == end;
    double actual = kRefused;
    EXPECT_EQ(parseWholeTextNumber(row.text, actual), expectedOk) << row.text;
    if (!expectedOk) expected = kRefused;
    expectSameNumber(actual, expected, row.text);
  }
}
#endif

}  // namespace
