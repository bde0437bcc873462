// The edit controller's own members of its state document, beside the CC map
// and the pad overrides: "factoryProgram" (the index of the factory program
// the program-change parameter holds, written only once a factory preset was
// applied or restored) and "editorZoom" (written only when the zoom is not
// the default). Each is written last and only when set, so a document
// without them keeps its bytes and readers that do not know them skip them.
#pragma once

#include <cstddef>
#include <optional>

namespace lirex {

struct ControllerStateExtras {
  std::optional<double> factoryProgram;
  std::optional<double> editorZoom;
};

// True with each member set that the document has as a number, the others
// empty; false when the document is not an object or a member is of another
// kind. Ranges are the caller's to check.
bool readControllerStateExtras(const char* text, size_t length, ControllerStateExtras& extras);

}  // namespace lirex
