// FirstFrameProbe: watches what the host's editor window shows right after
// a view is attached, to time the page's first frame and to catch a flash
// of any colour that is not the page's. It reads the window's pixels on
// every call of look() and prints each change of the dominant colour and
// the moment the page is drawn (many colours at once).
#pragma once

#include "tools/x11host/editor_window.h"

#include <chrono>
#include <cstdio>

namespace pendula::x11host {

class FirstFrameProbe {
 public:
  FirstFrameProbe(EditorWindow& window, FILE* out);

  // Samples the window once; false once the page is drawn.
  bool look();

 private:
  using Clock = std::chrono::steady_clock;
  long elapsedMs() const;

  EditorWindow& window;
  FILE* out;
  Clock::time_point attachedAt;
  unsigned long dominant = ~0UL;
  bool drawn = false;
};

}  // namespace pendula::x11host
