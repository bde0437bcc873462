/*
 * Scales the editor's size limits to a content scale and fits rects into them. Rescaling
 * multiplies the size by the ratio of the scales, then passes through the same limiter.
 */
#include "editor/editor_size.h"

#include <algorithm>
#include <cmath>

namespace lirex {

namespace {
Steinberg::int32 scaled(Steinberg::int32 pixels, double contentScale) {
  return static_cast<Steinberg::int32>(std::lround(pixels * contentScale));
}
}  // namespace

void limitEditorRect(Steinberg::ViewRect& rect, double contentScale) {
  const Steinberg::int32 width = std::clamp(rect.getWidth(), scaled(kEditorMinWidth, contentScale),
                                            scaled(kEditorMaxWidth, contentScale));
  const Steinberg::int32 height = std::clamp(rect.getHeight(), scaled(kEditorMinHeight, contentScale),
                                             scaled(kEditorMaxHeight, contentScale));
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
}

Steinberg::ViewRect rescaledEditorRect(const Steinberg::ViewRect& rect, double fromScale, double toScale) {
  // fromScale must not be 0. From 1 to 1.5, 800 x 560 becomes 1200 x 840, inside the new limits of
  // 720 to 2100 and 480 * 0 + 540 to 1500.
  const double ratio = toScale / fromScale;
  Steinberg::ViewRect out(rect.left, rect.top, rect.left + scaled(rect.getWidth(), ratio),
                          rect.top + scaled(rect.getHeight(), ratio));
  limitEditorRect(out, toScale);
  return out;
}

}  // namespace lirex
