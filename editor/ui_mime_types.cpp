/*
 * Finds a MIME type from the path's text alone, by lower-casing the extension and searching a
 * fixed table; the file need not exist.
 */
#include "editor/ui_mime_types.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace lirex {

namespace {

struct MimeEntry {
  const char* extension;
  const char* type;
};

// Sorted by extension; every file the page bundle may hold.
constexpr MimeEntry kMimeTypes[] = {
    {"css", "text/css"},          {"gif", "image/gif"},         {"htm", "text/html"},
    {"html", "text/html"},        {"ico", "image/x-icon"},      {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},        {"js", "text/javascript"},    {"json", "application/json"},
    {"map", "application/json"},  {"mjs", "text/javascript"},   {"png", "image/png"},
    {"svg", "image/svg+xml"},     {"ttf", "font/ttf"},          {"txt", "text/plain"},
    {"wasm", "application/wasm"}, {"woff", "font/woff"},        {"woff2", "font/woff2"},
};

constexpr const char* kUnknownType = "application/octet-stream";

}  // namespace

// Returns a string literal in every case, so the pointer stays valid and the caller frees nothing.
const char* uiMimeTypeForPath(std::string_view path) {
  // Only the last component is searched for a dot: fonts.v2/readme has no extension.
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // A name that only starts with a dot (".hidden") has no extension.
  if (dot == std::string_view::npos || dot == 0) return kUnknownType;
  // The last dot counts, so app.min.JS gives js. A name that ends in a dot gives an empty
  // extension, which matches no entry.
  std::string extension(name.substr(dot + 1));
  // tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const MimeEntry& entry : kMimeTypes)
    if (extension == entry.extension) return entry.type;
  return kUnknownType;
}

}  // namespace lirex
