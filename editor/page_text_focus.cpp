/*
 * Reads the message's top-level keys in one pass and decides afterwards, so type and focused may
 * come in either order and other keys are skipped.
 */
#include "editor/page_text_focus.h"

#include "state/json_reader.h"

#include <string>

namespace lirex {

std::optional<bool> pageTextFocus(std::string_view message) {
  // Cheap refusal of every other message before any parsing.
  if (message.find("lirex.ui.textFocus") == std::string_view::npos) return std::nullopt;
  Reader reader{message.data(), message.data() + message.size()};
  std::string key;
  std::string type;
  std::optional<bool> focused;
  const bool parsed = readObject(reader, &key, [&] {
    if (key == "type") {
      type.clear();
      return parseString(reader, &type);
    }
    if (key == "focused") {
      // A value other than true or false is skipped without failing the parse; it leaves focused
      // as it was, which means no result if it was never set.
      if (consumeWord(reader, "true")) focused = true;
      else if (consumeWord(reader, "false")) focused = false;
      else return skipValue(reader, 1);
      return true;
    }
    return skipValue(reader, 1);
  });
  if (!parsed || type != "lirex.ui.textFocus" || !focused) return std::nullopt;
  return focused;
}

}  // namespace lirex
