// EditorWindow: the host's editor window of our X11 test host, a plain
// top-level Xlib window that a plug-in view is attached to
// ("X11EmbedWindowID"). Like strict hosts it only hands out the window: it
// neither maps nor sizes whatever is embedded into it.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace pendula::x11host {

class EditorWindow {
 public:
  // Opens the display (DISPLAY) and a mapped window; check ok().
  EditorWindow(int width, int height);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  bool ok() const { return display && window; }
  Window id() const { return window; }
  int connectionFd() const { return ConnectionNumber(display); }
  // Reads and handles every queued X event; from the run loop when the
  // connection is readable and on every pass, since Xlib may have read
  // events into its queue already.
  void drainEvents();
  void resize(int width, int height);

  struct Child {
    Window id;
    int width;
    int height;
    bool mapped;
  };
  // The windows embedded into this one.
  std::vector<Child> children();

 private:
  Display* display = nullptr;
  Window window = 0;
};

}  // namespace pendula::x11host
