// Build facts of the editor page, read from the manifest.json of the UI
// bundle inside the module's own bundle (Contents/Resources/ui). The page's
// build writes them; a missing or unreadable manifest leaves them empty.
#pragma once

#include <cstddef>
#include <string>

namespace lirex {

struct UiBundleFacts {
  char buildTime[64];
  char sourceRevision[64];
  char sha256[80];
};

// The facts of this module's UI bundle (all empty when it has none).
UiBundleFacts readUiBundleFacts();

// The facts of one manifest file; all empty when it cannot be read or is
// larger than 1 MiB.
UiBundleFacts readUiBundleFactsFromFile(const std::string& manifestPath);

// The facts read once per process, on first use.
const UiBundleFacts& processUiBundleFacts();

// Copies the raw characters (no unescaping) of the string member name of the
// manifest's top-level object into destination, NUL-terminated. The value
// is cut at a backslash; a value of size - 1 characters or more, one that
// runs to the end of the text, a first match not followed by a colon and a
// string, or no match at all, all leave destination empty.
void uiManifestString(const std::string& manifest, const char* name, char* destination, size_t size);

}  // namespace lirex
