/*
 * Reads two optional numbers from a controller state document, storing the members it knows and
 * skipping the rest.
 */
#include "state/controller_state_extras.h"

#include "json/json_reader.h"

#include <string>

namespace lirex {

bool readControllerStateExtras(const char* text, size_t length, ControllerStateExtras& extras) {
  extras = ControllerStateExtras();
  Reader reader{text, text + length};
  std::string key;
  skipWhitespace(reader);
  return readObject(reader, &key, [&] {
    std::optional<double>* member = key == "factoryProgram" ? &extras.factoryProgram
                                    : key == "editorZoom"   ? &extras.editorZoom
                                                            : nullptr;
    if (!member) return skipValue(reader, 1);
    double value = 0;
    // Parsing into a local leaves the member untouched on failure, though members read earlier
    // stay set when the whole read returns false.
    if (!parseNumber(reader, &value)) return false;
    *member = value;
    return true;
  });
}

}  // namespace lirex
