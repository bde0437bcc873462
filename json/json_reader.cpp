#include "json/json_reader.h"

#include "json/number_parse.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace lirex {

namespace {

bool isWhitespace(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

// Every byte strtod may consume after its own leading white space: signs,
// digits, points, exponent and hexadecimal letters, the infinity and NaN words
// and NaN's parenthesised tag.
bool mayBelongToNumber(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         byte == '+' || byte == '-' || byte == '.' || byte == '(' || byte == ')' || byte == '_';
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of a \u escape's four digits when they name a control byte
// (0000 to 001f), else '?'.
char controlByteEscaped(const char* digits) {
  constexpr int kControlBytes = 0x20;
  const int high = hexDigitValue(digits[2]);
  const int low = hexDigitValue(digits[3]);
  if (digits[0] != '0' || digits[1] != '0' || high < 0 || low < 0) return '?';
  const int value = high * 16 + low;
  return value < kControlBytes ? static_cast<char>(value) : '?';
}

}  // namespace

void skipWhitespace(Reader& reader) {
  while (reader.cursor < reader.end && isWhitespace(*reader.cursor)) ++reader.cursor;
}

bool consumeByte(Reader& reader, char byte) {
  if (!nextByteIs(reader, byte)) return false;
  ++reader.cursor;
  return true;
}

bool nextByteIs(Reader& reader, char byte) {
  skipWhitespace(reader);
  return reader.cursor < reader.end && *reader.cursor == byte;
}

bool consumeWord(Reader& reader, const char* word) {
  const size_t length = std::strlen(word);
  if (static_cast<size_t>(reader.end - reader.cursor) < length) return false;
  if (std::memcmp(reader.cursor, word, length) != 0) return false;
  reader.cursor += length;
  return true;
}

bool parseString(Reader& reader, std::string* out) {
  skipWhitespace(reader);
  if (reader.cursor == reader.end || *reader.cursor != '"') return false;
  ++reader.cursor;
  // Each \u escape stands for one '?' whatever it names: the shell's
  // documents carry identifiers and labels, not arbitrary Unicode. The
  // escapes of control bytes the writer makes (\u0000 to \u001f) are the
  // exception: they give the byte back, so a text read and written again
  // stays the same.
  constexpr ptrdiff_t kUnicodeEscapeDigits = 4;
  while (reader.cursor < reader.end) {
    char byte = *reader.cursor++;
    if (byte == '"') return true;
    if (byte == '\\') {
      if (reader.cursor == reader.end) return false;
      const char escaped = *reader.cursor++;
      switch (escaped) {
        case 'b': byte = '\b'; break;
        case 'f': byte = '\f'; break;
        case 'n': byte = '\n'; break;
        case 'r': byte = '\r'; break;
        case 't': byte = '\t'; break;
        case 'u': {
          const ptrdiff_t digits = std::min(kUnicodeEscapeDigits, reader.end - reader.cursor);
          byte = digits == kUnicodeEscapeDigits ? controlByteEscaped(reader.cursor) : '?';
          reader.cursor += digits;
          break;
        }
        default: byte = escaped; break;
      }
    }
    if (out) out->push_back(byte);
  }
  return false;
}

bool parseNumber(Reader& reader, double* out) {
  skipWhitespace(reader);
  // strtod needs a terminated text and may look at any number of bytes, so it
  // reads a terminated copy of the bytes it could consume, never the caller's
  // buffer past end.
  const char* start = reader.cursor;
  const char* stop = start;
  while (stop < reader.end && mayBelongToNumber(*stop)) ++stop;
  const size_t span = static_cast<size_t>(stop - start);
  if (span == 0) return false;

  char local[64];
  std::string longText;  // only for numbers written with very many digits
  const char* text = local;
  if (span < sizeof local) {
    std::memcpy(local, start, span);
    local[span] = '\0';
  } else {
    longText.assign(start, span);
    text = longText.c_str();
  }
  char* converted = nullptr;
  const double value = strtodC(text, &converted);
  const size_t consumed = static_cast<size_t>(converted - text);
  if (consumed == 0) return false;
  reader.cursor = start + consumed;
  if (out) *out = value;
  return true;
}

bool parseNumberOrSkip(Reader& reader, int depth, double& value, bool& gotNumber) {
  gotNumber = parseNumber(reader, &value);
  return gotNumber || skipValue(reader, depth);
}

bool skipValue(Reader& reader, int depth) {
  skipWhitespace(reader);
  if (depth > kMaxJsonDepth || reader.cursor == reader.end) return false;
  switch (*reader.cursor) {
    case '"': return parseString(reader, nullptr);
    case '[': return readArray(reader, [&] { return skipValue(reader, depth + 1); });
    case '{': return readObject(reader, nullptr, [&] { return skipValue(reader, depth + 1); });
    default: break;
  }
  if (consumeWord(reader, "true") || consumeWord(reader, "false") || consumeWord(reader, "null")) return true;
  return parseNumber(reader, nullptr);
}

}  // namespace lirex
