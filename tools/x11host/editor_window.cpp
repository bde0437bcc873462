#include "tools/x11host/editor_window.h"

#include <X11/Xlib.h>

namespace pendula::x11host {

EditorWindow::EditorWindow(int width, int height) {
  display = XOpenDisplay(nullptr);
  if (!display) return;
  const int screen = DefaultScreen(display);
  window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                               WhitePixel(display, screen));
  XStoreName(display, window, "Pendula (X11 test host)");
  XSelectInput(display, window, StructureNotifyMask | SubstructureNotifyMask);
  XMapWindow(display, window);
  XSync(display, False);
}

EditorWindow::~EditorWindow() {
  if (!display) return;
  if (window) XDestroyWindow(display, window);
  XCloseDisplay(display);
}

int EditorWindow::connectionFd() const { return ConnectionNumber(display); }

void EditorWindow::drainEvents() {
  while (display && XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

void EditorWindow::resize(int width, int height) {
  XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display, False);
}

std::vector<EditorWindow::Child> EditorWindow::children() {
  std::vector<Child> found;
  Window root = 0;
  Window parent = 0;
  Window* list = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &list, &count)) return found;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, list[i], &attributes))
      found.push_back({list[i], attributes.width, attributes.height, attributes.map_state == IsViewable});
  }
  if (list) XFree(list);
  return found;
}

}  // namespace pendula::x11host
