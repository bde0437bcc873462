// The page tells the view when one of its text fields has focus, so that the
// view can claim the host's key events for it or leave them to the host:
// {"type":"lirex.ui.textFocus","focused":true}. The message goes on to the
// controller like any other (which ignores it).
#pragma once

#include <optional>
#include <string_view>

namespace lirex {

// The focused flag of a text-focus message; nothing for any other message.
std::optional<bool> pageTextFocus(std::string_view message);

}  // namespace lirex
