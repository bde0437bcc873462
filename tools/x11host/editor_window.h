// EditorWindow: the host's editor window of our X11 test host, a plain
// top-level Xlib window that a plug-in view is attached to
// ("X11EmbedWindowID"). Like strict hosts it only hands out the window: it
// neither maps nor sizes whatever is embedded into it.
#pragma once

// Xlib stays out of the header: its macros (None, Bool...) clash with
// everything else.
struct _XDisplay;

#include <string>
#include <vector>

namespace pendula::x11host {

using XWindowId = unsigned long;

class EditorWindow {
 public:
  // Opens the display (DISPLAY) and a mapped window; check ok().
  EditorWindow(int width, int height);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  bool ok() const { return display && window; }
  XWindowId id() const { return window; }
  int connectionFd() const;
  // Reads and handles every queued X event; from the run loop when the
  // connection is readable and on every pass, since Xlib may have read
  // events into its queue already.
  void drainEvents();
  void resize(int width, int height);
  // Maps or unmaps this window, as a host hides its editor window; the
  // embedded window then only becomes unviewable.
  void setMapped(bool mapped);
  // Destroys the window (and what is embedded in it) while the view is
  // still attached, as some hosts do when their editor window closes.
  void destroyWindow();

  // What the window shows now (its embedded windows included), one
  // 0xRRGGBB value a pixel, row by row; empty when it cannot be read.
  std::vector<unsigned long> pixels(int& width, int& height);

  struct Child {
    XWindowId id;
    int width;
    int height;
    bool mapped;
  };
  // The windows embedded into this one.
  std::vector<Child> children();

  // Types a key (an X keysym, with Control held when asked) into a window:
  // the window gets the keyboard focus and the server real key events
  // (XTest), as when a musician types. False without the XTest extension.
  bool typeKey(XWindowId target, unsigned long keysym, bool withControl);
  // Key presses that reached this window itself.
  int keyPresses() const { return keyPressCount; }

 private:
  _XDisplay* display = nullptr;
  XWindowId window = 0;
  int keyPressCount = 0;
};

}  // namespace pendula::x11host
