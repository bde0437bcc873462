/*
 * Appends numbers and quoted text to a growing JSON string, with null standing in for NaN and the
 * infinities.
 */
#include "state/json_writer.h"

#include "params/number_text.h"

#include <cmath>

namespace lirex {

void jsonAppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  appendShortestNumber(out, value);
}

void jsonAppendQuoted(std::string& out, const char* text) {
  // A null pointer gives an empty quoted string.
  jsonAppendQuoted(out, text ? std::string_view(text) : std::string_view());
}

void jsonAppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char byte : text) {
    if (byte == '"' || byte == '\\') out += '\\';
    out += byte;
  }
  out += '"';
}

}  // namespace lirex
