// NoticeWindow: a plain X11 window, placed in the host's editor window, that
// says why the editor cannot show its page (no web view helper, no run
// loop, a web engine that would not start or stopped).
//
// The plug-in process links no toolkit: the window speaks the X protocol
// through libxcb, loaded when a notice is first shown (a host without X
// simply gets no window). The text is painted into the window's background
// pixmap, so the server redraws it without any event handling: it works
// even where the host offers no run loop. XCB reports protocol errors as
// replies, never by ending the process as Xlib's default handler would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lirex {

class NoticeWindow {
 public:
  // Shows lines inside the X window parent at width x height; null when no
  // X connection or window could be made.
  static std::unique_ptr<NoticeWindow> show(uint32_t parent, int32_t width, int32_t height,
                                            std::vector<std::string> lines);
  ~NoticeWindow();
  NoticeWindow(const NoticeWindow&) = delete;
  NoticeWindow& operator=(const NoticeWindow&) = delete;

  void resize(int32_t width, int32_t height);

 private:
  struct Connection;
  NoticeWindow(std::unique_ptr<Connection> connection, uint32_t window, std::vector<std::string> lines);
  void paint(int32_t width, int32_t height);

  std::unique_ptr<Connection> connection;
  uint32_t window;
  uint32_t pixmap = 0;
  std::vector<std::string> lines;
};

}  // namespace lirex
