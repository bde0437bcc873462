/*
 * Takes a snapshot of one X server over a short-lived connection of its own: it walks the root
 * window's children, keeps the viewable ones and copies their details into plain structs, so
 * nothing returned depends on the connection closed at the end.
 */
#include "tests/integration/editor/x11_top_levels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pendula::testing {

std::vector<TopLevelWindow> viewableTopLevelWindows(const std::string& displayName) {
  std::vector<TopLevelWindow> found;
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return found;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      TopLevelWindow window;
      window.id = children[i];
      char* name = nullptr;
      // Xlib allocates the name, so it is copied before XFree; a window without one keeps an empty
      // string.
      if (XFetchName(display, children[i], &name) && name) {
        window.name = name;
        XFree(name);
      }
      Window transientFor = 0;
      if (XGetTransientForHint(display, children[i], &transientFor)) window.transientFor = transientFor;
      found.push_back(window);
    }
    if (children) XFree(children);
  }
  XCloseDisplay(display);
  return found;
}

}  // namespace pendula::testing
