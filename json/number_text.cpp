#include "json/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace lirex {

void appendShortestNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }

  // Scientific form of the shortest round-trip digits: [-]d[.ddd]e(+|-)XX.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const char* text = buffer;
  const char* end = result.ptr;
  if (*text == '-') {
    out += '-';
    ++text;
  }
  std::string digits;
  const char* cursor = text;
  for (; cursor < end && *cursor != 'e'; ++cursor)
    if (*cursor != '.') digits += *cursor;
  // to_chars does not terminate its text: read the exponent up to its end.
  int scientificExponent = 0;
  std::from_chars(cursor + 1 + (cursor[1] == '+'), end, scientificExponent);

  // value = digits x 10^e with the digit string read as an integer.
  const int n = static_cast<int>(digits.size());
  const int e = scientificExponent - (n - 1);

  // Where plain notation is no longer than exponent notation: with one digit
  // the exponent form takes five characters, with n digits n + 5.
  const bool plain = n == 1 ? (e >= -3 && e <= 4) : (e >= -(n + 3) && e <= 5);
  if (plain) {
    if (e >= 0) {
      out += digits;
      out.append(static_cast<size_t>(e), '0');
    } else if (n + e > 0) {
      out.append(digits, 0, static_cast<size_t>(n + e));
      out += '.';
      out.append(digits, static_cast<size_t>(n + e), std::string::npos);
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-(n + e)), '0');
      out += digits;
    }
    return;
  }

  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits, 1, std::string::npos);
  }
  out += 'e';
  out += scientificExponent < 0 ? '-' : '+';
  const int magnitude = std::abs(scientificExponent);
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
}

std::string shortestNumberText(double value) {
  std::string text;
  appendShortestNumber(text, value);
  return text;
}

}  // namespace lirex
