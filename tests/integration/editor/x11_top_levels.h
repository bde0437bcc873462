// The top-level windows an X server shows: what the editor tests look at to
// find a dialog the web view helper opened. Kept apart from the tests, whose
// SDK names Xlib's macros would clash with.
#pragma once

#include <string>
#include <vector>

namespace pendula::testing {

struct TopLevelWindow {
  unsigned long id = 0;
  std::string name;
  // The window it is transient for (WM_TRANSIENT_FOR), 0 for none.
  unsigned long transientFor = 0;
};

// The viewable children of the root window of display; empty when the
// display cannot be opened.
std::vector<TopLevelWindow> viewableTopLevelWindows(const std::string& display);

}  // namespace pendula::testing
