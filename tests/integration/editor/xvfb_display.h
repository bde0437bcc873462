// A private X server for the editor tests: Xvfb on a display it picks
// itself (-displayfd), so parallel tests never meet. DISPLAY points at it
// while it runs.
#pragma once

#include <sys/types.h>

#include <string>

namespace pendula::testing {

class XvfbDisplay {
 public:
  // Starts Xvfb when it is installed; check running().
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool running() const { return pid > 0; }
  const std::string& name() const { return display; }

 private:
  pid_t pid = -1;
  std::string display;
};

}  // namespace pendula::testing
