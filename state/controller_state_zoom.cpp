/*
 * Picks the editor zoom out of a controller state document and skips its other members.
 */
#include "state/controller_state_zoom.h"

#include "state/json_reader.h"

#include <string>

namespace lirex {

bool readControllerStateZoom(const char* text, size_t length, std::optional<double>& zoom) {
  // Cleared first, so a document without the member cannot leave an older zoom.
  zoom.reset();
  Reader reader{text, text + length};
  std::string key;
  skipWhitespace(reader);
  return readObject(reader, &key, [&] {
    if (key != "editorZoom") return skipValue(reader, 1);
    double value = 0;
    if (!parseNumber(reader, &value)) return false;
    zoom = value;
    return true;
  });
}

}  // namespace lirex
