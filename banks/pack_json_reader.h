// The tree reader of sound-pack documents (bank.json, instrument, kit and
// preset documents): whole values in memory, looked up by member name.
//
// Unlike the streaming reader of the state document it keeps every value,
// decodes \u escapes to UTF-8 and refuses escapes outside the JSON set.
// Strings are otherwise bytes: control bytes and invalid UTF-8 pass through.
//
// Pack folders come from downloads and other people's disks, so the reader
// bounds what a document can cost: nesting deeper than 32 fails (the
// recursion depth, and so the stack, is bounded), and so do a document
// longer than kMaxPackDocumentBytes and one with more than kMaxPackJsonNodes
// values (the tree's memory is bounded).
//
// [main-thread, may allocate]
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lirex {

constexpr size_t kMaxPackDocumentBytes = size_t{16} << 20;
constexpr size_t kMaxPackJsonNodes = size_t{1} << 20;
constexpr int kMaxPackJsonDepth = 32;  // the top value has depth 0

struct JsonValue {
  enum Kind : uint8_t { kNull = 0, kBoolean = 1, kNumber = 2, kString = 3, kArray = 4, kObject = 5 };

  Kind kind = kNull;
  bool boolean = false;
  double number = 0.0;
  std::string string;
  std::vector<JsonValue> array;
  std::map<std::string, JsonValue> object;  // keys in bytewise order

  // The member `key` of an object node; nullptr when absent or not an object.
  const JsonValue* find(const std::string& key) const;
  // The member's text when it is a string, else `fallback`.
  std::string str(const std::string& key, const std::string& fallback) const;
  // The member's number when it is a number, else `fallback`.
  double num(const std::string& key, double fallback) const;
  // The member's truth value when it is a boolean, else `fallback`.
  bool flag(const std::string& key, bool fallback) const;
};

// The cursor over a NUL-terminated copy of the document.
class JsonReader {
 public:
  JsonReader(const char* begin, const char* end) : cursor_(begin), end_(end) {}

  // One value at `depth`; false on any syntax fault or bound exceeded.
  bool value(JsonValue& out, int depth);
  // A string after its opening quote, up to and including the closing one.
  bool string(std::string& out);
  void skipWhitespace();
  bool atEnd() const { return cursor_ == end_; }

 private:
  bool array(JsonValue& out, int depth);
  bool object(JsonValue& out, int depth);
  bool escape(std::string& out);
  bool hex4(uint32_t& code);
  bool literal(const char* word, size_t length);
  bool consume(char byte);

  const char* cursor_;
  const char* end_;
  size_t nodes_ = 0;
};

// True only when the bytes hold one value and nothing but whitespace after
// it; `out` is then the document's tree.
bool parseJsonDocument(const uint8_t* bytes, size_t size, JsonValue& out);

}  // namespace lirex
