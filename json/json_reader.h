// Streaming JSON token readers for the shell's hand-written document parsers
// (component state, CC map, pad overrides, bridge messages).
//
// There is no document tree: a parser walks the text once with a Reader and
// acts on each member when it reaches it. Every reader returns true or false
// and leaves the cursor where it stopped; after a false the position is
// unspecified and the calling parser gives up the whole document.
//
// Reading never passes Reader::end, also when the bytes after it are not a
// NUL terminator (message payloads are not terminated). Whitespace is exactly
// space, tab, line feed and carriage return. Text is bytes: nothing validates
// or converts UTF-8. Main thread and message paths only, never the audio
// thread: destination strings allocate.
#pragma once

#include <string>

namespace lirex {

// A cursor over a byte range it does not own. Invariant: cursor <= end.
struct Reader {
  const char* cursor;
  const char* end;
};

// Deepest nesting skipValue accepts; each array or object level adds one and
// the members of a document's top-level object are at depth 1.
constexpr int kMaxJsonDepth = 32;

void skipWhitespace(Reader& reader);

// Skips whitespace; consumes the byte and returns true when it is `byte`.
bool consumeByte(Reader& reader, char byte);

// Skips whitespace; true when the next byte is `byte` (not consumed).
bool nextByteIs(Reader& reader, char byte);

// Consumes `word` (such as "true") when the bytes at the cursor begin with it.
// The byte after the word is not examined.
bool consumeWord(Reader& reader, const char* word);

// A string token. Escapes: \b \f \n \r \t give their control bytes, \u and up
// to four following bytes give a single '?', any other escaped byte gives
// itself; raw bytes (control bytes included) are taken unchanged. The decoded
// bytes are appended to `out` when given (not cleared first).
bool parseString(Reader& reader, std::string* out);

// A number in strtod's syntax (C locale): so also a leading '+' or '.',
// hexadecimal constants and the infinity and NaN words. The value is stored
// only on success.
bool parseNumber(Reader& reader, double* out);

// A number, or else a value of any other kind skipped at `depth`: the form of
// members whose non-numeric values are ignored. gotNumber tells which
// happened; false only when the value could be neither read nor skipped.
bool parseNumberOrSkip(Reader& reader, int depth, double& value, bool& gotNumber);

// One complete value of any kind at the given nesting depth; refuses values
// nested deeper than kMaxJsonDepth, so recursion stays bounded.
bool skipValue(Reader& reader, int depth);

// An object: '{', then members "key": value separated by ',', then '}'.
// For each member the key is decoded into *key (cleared first; keys are only
// skipped when key is null) and onMember() reads or skips the value, returning
// false to fail the object.
template <class OnMember>
bool readObject(Reader& reader, std::string* key, OnMember&& onMember) {
  if (!consumeByte(reader, '{')) return false;
  if (consumeByte(reader, '}')) return true;
  for (;;) {
    if (key) key->clear();
    if (!parseString(reader, key) || !consumeByte(reader, ':')) return false;
    skipWhitespace(reader);
    if (!onMember()) return false;
    if (consumeByte(reader, ',')) continue;
    return consumeByte(reader, '}');
  }
}

// An array: '[', elements separated by ',', then ']'; onElement() reads or
// skips each element.
template <class OnElement>
bool readArray(Reader& reader, OnElement&& onElement) {
  if (!consumeByte(reader, '[')) return false;
  if (consumeByte(reader, ']')) return true;
  for (;;) {
    skipWhitespace(reader);
    if (!onElement()) return false;
    if (consumeByte(reader, ',')) continue;
    return consumeByte(reader, ']');
  }
}

}  // namespace lirex
