#include "json/json_writer.h"

#include "json/number_text.h"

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
  jsonAppendQuoted(out, text ? std::string_view(text) : std::string_view());
}

namespace {

// A control byte may not stand raw inside a JSON string: the page's parser
// and every strict reader would refuse the whole message.
void appendControlEscape(std::string& out, unsigned char byte) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  switch (byte) {
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default:
      out += "\\u00";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
  }
}

}  // namespace

void jsonAppendQuoted(std::string& out, std::string_view text) {
  constexpr unsigned char kFirstPrintable = 0x20;
  out += '"';
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) < kFirstPrintable) {
      appendControlEscape(out, static_cast<unsigned char>(byte));
      continue;
    }
    if (byte == '"' || byte == '\\') out += '\\';
    out += byte;
  }
  out += '"';
}

}  // namespace lirex
