// The musician's zoom of the editor: the page and, where the host allows, the
// window grow or shrink by it, on top of the host's content scale. The
// controller keeps it in its own state.
#pragma once

namespace lirex {

constexpr double kEditorZoomDefault = 1;
constexpr double kEditorZoomSmallest = 0.75;
constexpr double kEditorZoomLargest = 2;

// A zoom the editor offers: finite and within the limits.
constexpr bool isEditorZoom(double zoom) { return zoom >= kEditorZoomSmallest && zoom <= kEditorZoomLargest; }

}  // namespace lirex
