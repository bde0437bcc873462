/*
 * Checks a text by recursive descent: one cursor moves forward through the view, and each grammar
 * rule consumes what it matches or answers false, which ends the whole check. No value is built or
 * returned. The entry point at the end runs one checker over the text and requires that nothing
 * but white space is left behind the single value.
 */
#include "tests/chaos/json_well_formed.h"

#include <cstddef>

namespace pendula::chaos {

namespace {

// Deeper nesting than any document of the product needs; the check stays
// bounded on hostile input.
constexpr int kDeepestNesting = 256;

class Checker {
 public:
  explicit Checker(std::string_view text) : text(text) {}

  bool document() {
    if (!value(0)) return false;
    skipSpace();
    return at == text.size();
  }

 private:
  // The outermost value has depth 0 and each container passes depth + 1, so 257 nested arrays
  // still pass and a 258th fails. This bounds the recursion, and with it the stack.
  bool value(int depth) {
    skipSpace();
    if (at >= text.size() || depth > kDeepestNesting) return false;
    switch (text[at]) {
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  bool object(int depth) {
    ++at;
    skipSpace();
    if (take('}')) return true;
    do {
      skipSpace();
      // After a comma a new key must follow, so {"a":1,} fails here on the closing brace.
      if (at >= text.size() || text[at] != '"' || !string()) return false;
      skipSpace();
      if (!take(':') || !value(depth + 1)) return false;
      skipSpace();
    } while (take(','));
    return take('}');
  }

  bool array(int depth) {
    ++at;
    skipSpace();
    if (take(']')) return true;
    do {
      if (!value(depth + 1)) return false;
      skipSpace();
    } while (take(','));
    return take(']');
  }

  bool string() {
    ++at;
    while (at < text.size()) {
      // The cast keeps bytes from 0x80 up from comparing as negative and being taken for control
      // characters. Such bytes pass as they are; their UTF-8 is not checked.
      const unsigned char c = static_cast<unsigned char>(text[at++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (at >= text.size()) return false;
      const char escaped = text[at++];
      if (escaped == 'u') {
        for (int digit = 0; digit < 4; ++digit, ++at)
          if (at >= text.size() || !isHex(text[at])) return false;
      } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  bool number() {
    take('-');
    // A leading zero ends the integer part. For 01 the number stops after the 0, and the caller
    // then fails on the leftover 1.
    if (take('0')) {
    } else if (!digits()) {
      return false;
    }
    if (take('.') && !digits()) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      ++at;
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  bool digits() {
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > start;
  }

  bool word(std::string_view expected) {
    if (text.substr(at, expected.size()) != expected) return false;
    at += expected.size();
    return true;
  }

  bool take(char c) {
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }

  void skipSpace() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  }

  static bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

  std::string_view text;
  size_t at = 0;
};

}  // namespace

bool isWellFormedJson(std::string_view text) { return Checker(text).document(); }

}  // namespace pendula::chaos
