/*
 * Builds the script text that carries messages between page and view. A delivery walks the message
 * once, checking each UTF-8 sequence and escaping it for two readers in turn: the JavaScript
 * literal, then JSON.parse. To choose the right escape it tracks whether it stands inside a JSON
 * string. The UTF-8 check is shared with the plain text test.
 */
#include "editor/page_script.h"

#include <cstdint>
#include <cstdio>

namespace lirex {

namespace {

constexpr const char* kDeliveryPrefix = "window.lirexHost && window.lirexHost._deliver(JSON.parse(\"";
constexpr const char* kDeliverySuffix = "\"));";

constexpr unsigned char kFirstPrintable = 0x20;

// The length of the valid UTF-8 sequence at text[i], or 0 (overlong forms,
// surrogates and code points above U+10FFFF are invalid).
size_t utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  uint32_t codePoint;
  // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only code points past
  // U+10FFFF, so neither is accepted.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
  }
  // The least code point that needs this length. E0 80 80 decodes to 0, below 0x800, and is
  // refused as overlong.
  const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

void appendUnicodeEscape(std::string& out, const char* backslashes, unsigned value) {
  char escape[16];
  std::snprintf(escape, sizeof escape, "%su%04x", backslashes, value);
  out += escape;
}

}  // namespace

const std::string& pageHostScript() {
  static const std::string script = R"JS((function () {
  if (window.lirexHost) return;
  var handlers = [];
  window.lirexHost = {
    postMessage: function (message) {
      window.webkit.messageHandlers.lirex.postMessage(JSON.stringify(message));
    },
    onMessage: function (handler) {
      handlers.push(handler);
    },
    _deliver: function (message) {
      for (var i = 0; i < handlers.length; ++i) {
        try {
          handlers[i](message);
        } catch (error) {
          console.error(error);
        }
      }
    }
  };
})();
)JS";
  return script;
}

std::optional<std::string> pageDeliveryScript(std::string_view message) {
  std::string out = kDeliveryPrefix;
  out.reserve(out.size() + message.size() + message.size() / 8 + 8);
  bool inString = false;
  // True only right after an unpaired backslash inside a string, so that the next quote does not
  // end the string.
  bool escaped = false;
  for (size_t i = 0; i < message.size();) {
    const size_t length = utf8SequenceLength(message, i);
    if (length == 0) return std::nullopt;
    const auto byte = static_cast<unsigned char>(message[i]);
    if (length > 1) {
      // U+2028 and U+2029 end a line inside an older script literal.
      const bool lineSeparator = length == 3 && byte == 0xE2 && static_cast<unsigned char>(message[i + 1]) == 0x80 &&
                                 (static_cast<unsigned char>(message[i + 2]) & 0xFE) == 0xA8;
      if (lineSeparator)
        appendUnicodeEscape(out, "\\", static_cast<unsigned char>(message[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
      else
        out.append(message, i, length);
      escaped = false;
      i += length;
      continue;
    }
    if (byte < kFirstPrintable) {
      // Inside a JSON string: a JSON escape (its backslash escaped for the
      // literal). Outside: the literal's escape, so JSON.parse sees the same
      // byte (whitespace between tokens).
      appendUnicodeEscape(out, inString ? "\\\\" : "\\", byte);
      escaped = false;
    } else if (byte == '\\') {
      out += "\\\\";
      // Toggling pairs the backslashes up: after two of them a quote ends the string, after one or
      // three it belongs to the text.
      if (inString) escaped = !escaped;
    } else if (byte == '"') {
      out += "\\\"";
      if (!escaped) inString = !inString;
      escaped = false;
    } else {
      out.push_back(static_cast<char>(byte));
      escaped = false;
    }
    ++i;
  }
  out += kDeliverySuffix;
  return out;
}

bool isUtf8Text(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace lirex
