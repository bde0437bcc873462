// The page's messages that its view acts on itself, besides passing them on
// to the controller like any other (which ignores the first and keeps the
// zoom in its state):
// - {"type":"lirex.ui.keyFocus","focused":true}: the page holds the keyboard
//   (one of its text fields has focus, or the musician operates its controls
//   with the keyboard), so the view claims the host's key events for it then
//   and leaves them to the host otherwise;
// - {"type":"lirex.setZoom","value":1.25}: the musician's zoom, which scales
//   the page and, where the host allows, the editor's window.
#pragma once

#include <optional>
#include <string_view>

namespace lirex {

// The focused flag of a key-focus message; nothing for any other message.
std::optional<bool> pageKeyFocus(std::string_view message);

// The value of a zoom message when it is a zoom the editor offers
// (isEditorZoom); nothing for any other message or value.
std::optional<double> pageZoom(std::string_view message);

}  // namespace lirex
