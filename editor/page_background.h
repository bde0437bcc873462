// The page's own background colour (ui/page/styles.css, --bg). The web view
// and the windows around it are filled with it before the page draws, so
// that an editor opens without a flash of another colour.
#pragma once

namespace lirex {

struct PageColour {
  unsigned char red;
  unsigned char green;
  unsigned char blue;
};

constexpr PageColour kPageBackground{0x0a, 0x0e, 0x13};

}  // namespace lirex
