// What every line the plug-in writes to standard error starts with, so that
// a host's log or terminal shows whose line it is. Header only: the engine,
// the editor and the controller write such lines, and tests compare them.
#pragma once

namespace lirex {

inline constexpr char kLogPrefix[] = "lirex-plugin-shell: ";

}  // namespace lirex
