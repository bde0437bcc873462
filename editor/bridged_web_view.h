// The platform's web view showing the page inside a host window, bridged to
// a BridgeHost: the page's posts reach handleBridgeMessage and the host's
// sink delivers to the page. The plug view (web_view_plug_view.cpp) owns one
// while it is attached; destroying it detaches the page (onEditorClosed, the
// sink cleared, the window gone). Main thread only.
//
// macOS: a WKWebView added to the host's NSView. Linux: a helper process
// whose GTK window is embedded into the host's X11 window.
#pragma once

#include "editor/bridge_host.h"

#include "pluginterfaces/gui/iplugview.h"

#include <memory>
#include <string>

namespace lirex {

class BridgedWebView {
 public:
  virtual ~BridgedWebView() = default;
  // The view's new size in pixels (already within the editor's limits).
  virtual void resize(Steinberg::int32 width, Steinberg::int32 height) = 0;
  // The host's content scale factor (1 = unscaled), for the page's zoom.
  virtual void setContentScale(double factor) = 0;
  // The page holds the keyboard (a text field, or a control reached with
  // the keyboard), so key presses belong to it.
  virtual bool pageWantsKeys() const = 0;
};

// The host window type this platform embeds into: "NSView" or
// "X11EmbedWindowID".
extern const char* const kEditorPlatformType;

// Shows the page from root inside parent at width x height. Null when there
// is nothing to show, after reporting onEditorError with the reason. The
// frame is the host's plug frame (Linux: where its run loop comes from).
std::unique_ptr<BridgedWebView> openBridgedWebView(BridgeHost& host, const std::string& root, void* parent,
                                                   Steinberg::IPlugFrame* frame, Steinberg::int32 width,
                                                   Steinberg::int32 height, double contentScale);

}  // namespace lirex
