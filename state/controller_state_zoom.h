// The editor zoom in the edit controller's own state document: the member
// "editorZoom" (a number), written last and only when the zoom is not the
// default, so a document without it keeps its bytes and readers that do not
// know it skip it.
#pragma once

#include <cstddef>
#include <optional>

namespace lirex {

// The document's "editorZoom": true with zoom set when it is a number, true
// with zoom empty when the document has none; false when the document is not
// an object or the member is of another kind.
bool readControllerStateZoom(const char* text, size_t length, std::optional<double>& zoom);

}  // namespace lirex
