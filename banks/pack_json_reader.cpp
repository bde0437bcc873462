/*
 * Parses a JSON document held in memory into a tree of JsonValue and offers lookups that fall back
 * when a member is absent or of another kind. parseJsonDocument runs a recursive descent: value
 * picks a branch by the next byte, and array and object call it back one level deeper. The reading
 * methods share one cursor that moves forward through the text, and a false from one of them ends
 * the parse. Size, depth and node caps bound the work a document can cause.
 */
#include "banks/pack_json_reader.h"

#include "json/number_parse.h"

#include <cstring>
#include <utility>

namespace lirex {

namespace {

// Each surrogate range holds 1024 codes, so a pair carries 10 bits from each half, counted up from
// kSupplementaryBase.
constexpr uint32_t kHighSurrogateFirst = 0xD800;
constexpr uint32_t kHighSurrogateLast = 0xDBFF;
constexpr uint32_t kLowSurrogateFirst = 0xDC00;
constexpr uint32_t kLowSurrogateLast = 0xDFFF;
constexpr uint32_t kSupplementaryBase = 0x10000;

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Picks the shortest form by range: 0x20AC takes three bytes, E2 82 AC. The largest surrogate pair
// gives 0x10FFFF, which still fits the four-byte form.
void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < kSupplementaryBase) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

// The pointer refers into this value's own map, so it must not outlive the member.
const JsonValue* JsonValue::find(const std::string& key) const {
  if (kind != kObject) return nullptr;
  const auto member = object.find(key);
  return member == object.end() ? nullptr : &member->second;
}

// A member of the wrong kind counts as absent; nothing is converted.
std::string JsonValue::str(const std::string& key, const std::string& fallback) const {
  const JsonValue* member = find(key);
  return member && member->kind == kString ? member->string : fallback;
}

double JsonValue::num(const std::string& key, double fallback) const {
  const JsonValue* member = find(key);
  return member && member->kind == kNumber ? member->number : fallback;
}

bool JsonValue::flag(const std::string& key, bool fallback) const {
  const JsonValue* member = find(key);
  return member && member->kind == kBoolean ? member->boolean : fallback;
}

void JsonReader::skipWhitespace() {
  while (cursor_ != end_ && isWhitespace(*cursor_)) ++cursor_;
}

// Whitespace before the byte stays skipped even when the byte does not match.
bool JsonReader::consume(char byte) {
  skipWhitespace();
  if (cursor_ == end_ || *cursor_ != byte) return false;
  ++cursor_;
  return true;
}

// What follows the word is not checked here: in "truex" the x is left over and refused by the
// caller, which expects a comma, a closing bracket or the end.
bool JsonReader::literal(const char* word, size_t length) {
  if (static_cast<size_t>(end_ - cursor_) < length || std::memcmp(cursor_, word, length) != 0) return false;
  cursor_ += length;
  return true;
}

bool JsonReader::value(JsonValue& out, int depth) {
  // Depth bounds the recursion, and so the stack; the node count runs over the whole document.
  if (depth > kMaxPackJsonDepth || ++nodes_ > kMaxPackJsonNodes) return false;
  skipWhitespace();
  if (cursor_ == end_) return false;
  switch (*cursor_) {
    case '"':
      ++cursor_;
      out.kind = JsonValue::kString;
      return string(out.string);
    case '[':
      ++cursor_;
      return array(out, depth);
    case '{':
      ++cursor_;
      return object(out, depth);
    default:
      break;
  }
  if (literal("true", 4)) {
    out.kind = JsonValue::kBoolean;
    out.boolean = true;
    return true;
  }
  if (literal("false", 5)) {
    out.kind = JsonValue::kBoolean;
    return true;
  }
  if (literal("null", 4)) {
    out.kind = JsonValue::kNull;
    return true;
  }
  // The buffer is NUL-terminated, so strtod stops at the end at the latest.
  char* stop = nullptr;
  const double number = strtodC(cursor_, &stop);
  // Nothing numeric here also refuses a trailing comma: in "[1,]" the second value starts at the
  // bracket.
  if (stop == cursor_) return false;
  cursor_ = stop;
  out.kind = JsonValue::kNumber;
  out.number = number;
  return true;
}

bool JsonReader::array(JsonValue& out, int depth) {
  out.kind = JsonValue::kArray;
  skipWhitespace();
  if (cursor_ != end_ && *cursor_ == ']') {
    ++cursor_;
    return true;
  }
  do {
    out.array.emplace_back();
    // The reference from back() holds during the call, since nested values grow their own arrays
    // and not this one.
    if (!value(out.array.back(), depth + 1)) return false;
  } while (consume(','));
  return consume(']');
}

bool JsonReader::object(JsonValue& out, int depth) {
  out.kind = JsonValue::kObject;
  skipWhitespace();
  if (cursor_ != end_ && *cursor_ == '}') {
    ++cursor_;
    return true;
  }
  do {
    std::string key;
    if (!consume('"') || !string(key) || !consume(':')) return false;
    JsonValue member;
    if (!value(member, depth + 1)) return false;
    // A repeated key keeps its last value: {"a":1,"a":2} gives 2.
    out.object.insert_or_assign(std::move(key), std::move(member));
  } while (consume(','));
  return consume('}');
}

// Starts after the opening quote and appends, so out must come in empty. Bytes other than a quote
// or backslash are copied unchanged.
bool JsonReader::string(std::string& out) {
  while (cursor_ != end_) {
    const char c = *cursor_++;
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
    } else if (!escape(out)) {
      return false;
    }
  }
  return false;
}

// The cursor moves only when all four digits are valid.
bool JsonReader::hex4(uint32_t& code) {
  if (end_ - cursor_ < 4) return false;
  code = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexDigit(cursor_[i]);
    if (digit < 0) return false;
    code = (code << 4) | static_cast<uint32_t>(digit);
  }
  cursor_ += 4;
  return true;
}

bool JsonReader::escape(std::string& out) {
  if (cursor_ == end_) return false;
  const char c = *cursor_++;
  // The single-character escapes, and the bytes they stand for.
  static const char kNames[] = "\"\\/bfnrt";
  static const char kBytes[] = "\"\\/\b\f\n\r\t";
  // strchr would also match the terminator of kNames, so a NUL byte is ruled out first. For 'n'
  // the index is 5, and kBytes[5] is the newline.
  const char* const named = c == '\0' ? nullptr : std::strchr(kNames, c);
  if (named) {
    out += kBytes[named - kNames];
    return true;
  }
  if (c != 'u') return false;
  uint32_t code = 0;
  if (!hex4(code)) return false;
  if (code >= kHighSurrogateFirst && code <= kHighSurrogateLast && end_ - cursor_ >= 6 && cursor_[0] == '\\' &&
      cursor_[1] == 'u') {
    // Combined only with a valid low surrogate; otherwise the high one is
    // written alone and the next escape is read on its own.
    const char* const next = cursor_;
    cursor_ += 2;
    uint32_t low = 0;
    if (hex4(low) && low >= kLowSurrogateFirst && low <= kLowSurrogateLast) {
      // For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      appendUtf8(out, kSupplementaryBase + ((code - kHighSurrogateFirst) << 10) + (low - kLowSurrogateFirst));
      return true;
    }
    // hex4 may already have passed four valid digits that are no low surrogate, so the cursor
    // returns to the backslash.
    cursor_ = next;
  }
  appendUtf8(out, code);
  return true;
}

bool parseJsonDocument(const uint8_t* bytes, size_t size, JsonValue& out) {
  if (size > kMaxPackDocumentBytes) return false;
  // A terminated copy, so number parsing can never run past the end.
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  JsonReader reader(text.data(), text.data() + text.size());
  JsonValue parsed;
  if (!reader.value(parsed, 0)) return false;
  reader.skipWhitespace();
  if (!reader.atEnd()) return false;
  // Assigned only after the whole text has parsed, so a failure leaves out as it was.
  out = std::move(parsed);
  return true;
}

}  // namespace lirex
