// The editor's size rules, in pixels at content scale 1.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

namespace lirex {

// Every control of the Synth section fits the initial size without
// scrolling. Some hosts never let the window shrink below the size it
// opened with, so it stays small.
constexpr Steinberg::int32 kEditorInitialWidth = 800;
constexpr Steinberg::int32 kEditorInitialHeight = 560;
constexpr Steinberg::int32 kEditorMinWidth = 480;
constexpr Steinberg::int32 kEditorMaxWidth = 1400;
constexpr Steinberg::int32 kEditorMinHeight = 360;
constexpr Steinberg::int32 kEditorMaxHeight = 1000;

// Limits the rect's width and height to the editor's (each limit times the
// content scale) by moving its right and bottom edges; left and top stay.
void limitEditorRect(Steinberg::ViewRect& rect, double contentScale = 1);

// The rect grown or shrunk from one scale to another (left and top stay),
// then limited at the new scale.
Steinberg::ViewRect rescaledEditorRect(const Steinberg::ViewRect& rect, double fromScale, double toScale);

}  // namespace lirex
