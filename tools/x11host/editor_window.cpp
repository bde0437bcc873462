/*
 * Opens its own X connection, creates a mapped top-level window on it, and lets a caller resize,
 * hide, destroy, read back and send keys to that window. The methods share one display pointer and
 * one window id, and those that change the window end with XSync, so the server has handled the
 * request before they return. Key presses are counted only when drainEvents takes them off the
 * queue.
 */
#include "tools/x11host/editor_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pendula::x11host {
namespace {

// The embedded window belongs to another process and may vanish between a
// query of the tree and a query of the window (a helper that dies). Xlib's
// default handler ends the whole process on such an error, as no real host
// lets it; the failed request reports its failure to the caller instead.
int keepRunningOnXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

EditorWindow::EditorWindow(int width, int height) {
  display = XOpenDisplay(nullptr);
  if (!display) return;
  // Xlib keeps one error handler for the whole process, so this also covers other Xlib connections
  // in it.
  XSetErrorHandler(keepRunningOnXError);
  const int screen = DefaultScreen(display);
  window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                               WhitePixel(display, screen));
  XStoreName(display, window, "Pendula (X11 test host)");
  XSelectInput(display, window, StructureNotifyMask | SubstructureNotifyMask | KeyPressMask);
  XMapWindow(display, window);
  XSync(display, False);
}

EditorWindow::~EditorWindow() {
  // A failed XOpenDisplay leaves nothing to release. After destroyWindow() the id is 0, so only
  // the connection is closed.
  if (!display) return;
  if (window) XDestroyWindow(display, window);
  XCloseDisplay(display);
}

// Needs an open display: the macro reads through the pointer, so check ok() first.
int EditorWindow::connectionFd() const { return ConnectionNumber(display); }

void EditorWindow::drainEvents() {
  // XPending returns without waiting when nothing is queued, which keeps XNextEvent from blocking
  // the run loop.
  while (display && XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == KeyPress && event.xkey.window == window) ++keyPressCount;
  }
}

void EditorWindow::resize(int width, int height) {
  XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display, False);
}

void EditorWindow::setMapped(bool mapped) {
  if (mapped) XMapWindow(display, window);
  else XUnmapWindow(display, window);
  XSync(display, False);
}

void EditorWindow::destroyWindow() {
  if (!window) return;
  XDestroyWindow(display, window);
  XSync(display, False);
  // Makes ok() false and keeps a second call, or the destructor, from destroying the same id
  // again.
  window = 0;
}

std::vector<unsigned long> EditorWindow::pixels(int& width, int& height) {
  std::vector<unsigned long> found;
  XWindowAttributes attributes{};
  // An unmapped window yields an empty result and leaves width and height as the caller set them.
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return found;
  width = attributes.width;
  height = attributes.height;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return found;
  found.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The mask keeps the low 24 bits, so 0xff336699 becomes 0x336699.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) found.push_back(XGetPixel(image, x, y) & 0xffffff);
  XDestroyImage(image);
  return found;
}

bool EditorWindow::typeKey(XWindowId target, unsigned long keysym, bool withControl) {
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) return false;
  XSetInputFocus(display, target, RevertToParent, CurrentTime);
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode key = XKeysymToKeycode(display, keysym);
  // Control goes down before the key and up after it, so both key events carry the modifier.
  // CurrentTime is 0, here a delay of no milliseconds.
  if (withControl) XTestFakeKeyEvent(display, control, True, CurrentTime);
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  if (withControl) XTestFakeKeyEvent(display, control, False, CurrentTime);
  XSync(display, False);
  return true;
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
    // A child that vanished since XQueryTree fails here and is left out.
    if (XGetWindowAttributes(display, list[i], &attributes))
      found.push_back({list[i], attributes.width, attributes.height, attributes.map_state == IsViewable});
  }
  if (list) XFree(list);
  return found;
}

}  // namespace pendula::x11host
