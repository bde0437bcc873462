#include "editor/page_view_messages.h"

#include "editor/editor_zoom.h"
#include "json/json_reader.h"

#include <string>

namespace lirex {

namespace {

// The member of a message of the wanted type, read with readValue(reader,
// value), which leaves value empty for a value of another kind and returns
// false only for a malformed one.
template <class Value, class ReadValue>
std::optional<Value> memberOfType(std::string_view message, std::string_view wanted, std::string_view member,
                                  ReadValue&& readValue) {
  // Cheap refusal of every other message before any parsing.
  if (message.find(wanted) == std::string_view::npos) return std::nullopt;
  Reader reader{message.data(), message.data() + message.size()};
  std::string key;
  std::string type;
  std::optional<Value> value;
  const bool parsed = readObject(reader, &key, [&] {
    if (key == "type") {
      type.clear();
      return parseString(reader, &type);
    }
    if (key == member) return readValue(reader, value);
    return skipValue(reader, 1);
  });
  if (!parsed || type != wanted) return std::nullopt;
  return value;
}

}  // namespace

std::optional<bool> pageKeyFocus(std::string_view message) {
  return memberOfType<bool>(message, "lirex.ui.keyFocus", "focused", [](Reader& reader, std::optional<bool>& focused) {
    if (consumeWord(reader, "true")) focused = true;
    else if (consumeWord(reader, "false")) focused = false;
    else return skipValue(reader, 1);
    return true;
  });
}

std::optional<double> pageZoom(std::string_view message) {
  const std::optional<double> zoom =
      memberOfType<double>(message, "lirex.setZoom", "value", [](Reader& reader, std::optional<double>& value) {
        double number = 0;
        bool gotNumber = false;
        if (!parseNumberOrSkip(reader, 1, number, gotNumber)) return false;
        if (gotNumber) value = number;
        return true;
      });
  if (!zoom || !isEditorZoom(*zoom)) return std::nullopt;
  return zoom;
}

}  // namespace lirex
