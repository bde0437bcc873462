/*
 * Finds the manifest under the module's Contents folder, reads it into memory up to a size limit
 * and picks three strings out of it with a small scanner rather than a full JSON parser. The
 * scanner runs once for each name, tracks the nesting depth and steps over string tokens whole. A
 * file that cannot be opened or is too large leaves all the facts empty, while a member that is
 * not found empties only its own field.
 */
#include "diagnostics/ui_bundle_facts.h"

#include "diagnostics/module_image.h"

#include <cstdio>
#include <cstring>

namespace lirex {

namespace {

constexpr size_t kReadPiece = 4096;
constexpr size_t kLargestManifest = 1048576;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Position of the closing quote of the string token opening at start, or
// npos when the text ends first.
size_t stringTokenEnd(const std::string& text, size_t start) {
  // A backslash skips the next character, so an escaped quote does not end the token: "a\"b"
  // opening at 0 ends at 5.
  for (size_t i = start + 1; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == '"')
      return i;
  }
  return std::string::npos;
}

size_t skipSpaces(const std::string& text, size_t i) {
  while (i < text.size() && isSpace(text[i])) ++i;
  return i;
}

// Copies the value opening at quote into destination under the rules above.
void copyValue(const std::string& text, size_t quote, char* destination, size_t size) {
  size_t length = 0;
  // One byte stays free for the NUL. With size 4, ab is copied, but abc fills the room before its
  // closing quote is seen and is cleared.
  for (size_t i = quote + 1; i < text.size() && length + 1 < size; ++i) {
    const char c = text[i];
    if (c == '"' || c == '\\') {
      destination[length] = '\0';
      return;
    }
    destination[length++] = c;
  }
  destination[0] = '\0';  // too long, or the text ended inside the value
}

}  // namespace

void uiManifestString(const std::string& text, const char* name, char* destination, size_t size) {
  if (!destination || size == 0) return;
  destination[0] = '\0';
  if (!name) return;
  const size_t nameLength = std::strlen(name);
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      // Leaving the top-level object ends the search.
      if (--depth <= 0) return;
    } else if (c == '"') {
      const size_t end = stringTokenEnd(text, i);
      if (end == std::string::npos) return;
      // Depth 1 excludes members of nested objects. A token from 10 to 17 has 17 - 10 - 1 = 6
      // characters, the length of sha256.
      const bool matches = depth == 1 && end - i - 1 == nameLength && text.compare(i + 1, nameLength, name) == 0;
      if (matches) {
        size_t next = skipSpaces(text, end + 1);
        if (next >= text.size() || text[next] != ':') return;
        next = skipSpaces(text, next + 1);
        if (next >= text.size() || text[next] != '"') return;
        copyValue(text, next, destination, size);
        return;
      }
      // Resuming at the closing quote keeps brackets inside strings out of the depth.
      i = end;
    }
  }
}

UiBundleFacts readUiBundleFactsFromFile(const std::string& manifestPath) {
  UiBundleFacts facts{};
  FILE* file = std::fopen(manifestPath.c_str(), "rb");
  if (!file) return facts;
  std::string text;
  char piece[kReadPiece];
  size_t got = 0;
  bool tooLarge = false;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) {
    text.append(piece, got);
    // Checked after each piece, so memory stays bounded: exactly 1048576 bytes pass, one more is
    // refused.
    if (text.size() > kLargestManifest) {
      tooLarge = true;
      break;
    }
  }
  std::fclose(file);
  if (tooLarge) return facts;
  uiManifestString(text, "buildTime", facts.buildTime, sizeof facts.buildTime);
  uiManifestString(text, "sourceRevision", facts.sourceRevision, sizeof facts.sourceRevision);
  uiManifestString(text, "sha256", facts.sha256, sizeof facts.sha256);
  return facts;
}

UiBundleFacts readUiBundleFacts() {
  const std::string contents = moduleContentsFolder();
  if (contents.empty()) return UiBundleFacts{};
  return readUiBundleFactsFromFile(contents + "/Resources/ui/manifest.json");
}

const UiBundleFacts& processUiBundleFacts() {
  // C++ runs this initialiser once even if several threads arrive together. An empty result is
  // kept too.
  static const UiBundleFacts facts = readUiBundleFacts();
  return facts;
}

}  // namespace lirex
