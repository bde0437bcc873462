// The editor: a VST 3 plug view showing the page in the platform's web view
// (bridged_web_view.h), bridged to its controller. The controller's
// createView("editor") returns one; the host owns it by reference count and
// keeps the controller alive while it exists. Main thread only.
#pragma once

#include "editor/bridge_host.h"
#include "editor/editor_zoom.h"

#include "pluginterfaces/gui/iplugview.h"

namespace lirex {

// What the view asks of its controller besides the bridge.
struct EditorCadence {
  // One cadence tick; the view's own 1/30 s timer calls it while attached.
  // Hosts that offer a run loop only with an open editor (through its plug
  // frame) get the controller's cadence this way, and only while the editor
  // is attached: nothing of the view stays on the frame's run loop.
  void (*tick)(void* user);
  void* user;
};

// A new view for host at the musician's zoom (editor_zoom.h; any other
// value counts as the default), or null when there is no host or no UI root
// (the override when given, else this module's): then the standard error
// stream and host's onEditorError say "no ui bundle in plugin".
Steinberg::IPlugView* createWebViewEditor(BridgeHost* host, EditorCadence cadence, const char* uiRootOverride,
                                          double zoom = kEditorZoomDefault);

}  // namespace lirex
