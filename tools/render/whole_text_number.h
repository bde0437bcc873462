// Reads a number that fills a whole text: no white space, units or other
// trailing characters, and the same in every locale.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace pendula::render {

template <typename Integer>
bool parseWholeTextNumber(std::string_view text, Integer& value) {
  static_assert(std::is_integral_v<Integer>, "decimals go through the double overload");
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, value);
  return !text.empty() && status == std::errc() && stop == end;
}

// Accepts exactly what std::from_chars accepts for a double in its general
// format (an optional '-', decimal digits with an optional point and
// exponent, "inf", "infinity", "nan", "nan(...)"), correctly rounded; a value
// beyond the range of double, or a non-zero one that rounds to zero, is
// refused. Not every standard library has from_chars for floating point.
bool parseWholeTextNumber(std::string_view text, double& value);

}  // namespace pendula::render
