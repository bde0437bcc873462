// Reads a number that fills a whole text: no white space, units or other
// trailing characters, and the same in every locale (std::from_chars).
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace pendula::render {

template <typename Number>
bool parseWholeTextNumber(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, value);
  return !text.empty() && status == std::errc() && stop == end;
}

}  // namespace pendula::render
