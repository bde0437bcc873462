// The Linux bridged web view's plain functions. The page runs in a helper
// executable shipped beside the module (linked against GTK 3 and WebKitGTK;
// the module itself links neither, since a GTK 2 host crashes when GTK 3 is
// loaded into it). The helper's window is embedded into the host's X11
// window; the two processes exchange framed messages (view_channel.h) over
// a socket pair, which the module pumps through the host's run loop.
#pragma once

#include "editor/bridge_host.h"

#include "pluginterfaces/base/funknown.h"

#include <cstdint>

extern "C" {

// Where the web view goes: the host's X11 window, the object that offers
// the host's Steinberg::Linux::IRunLoop (the plug frame), the size in
// pixels and the host's content scale.
struct LirexWebViewPlacement {
  uint32_t parentWindow;
  Steinberg::FUnknown* runLoopOfferer;
  int32_t width;
  int32_t height;
  double contentScale;
};

// Starts the helper showing the page from rootPath (UTF-8) and installs
// host's bridge sink and folder chooser; reports onEditorOpened. Without host or root, reports
// "no ui root" (when host is given) and returns null. When the helper, the
// run loop or the web engine is missing, the handle shows a window that
// says so, after onEditorError with the reason.
SMTG_EXPORT_SYMBOL void* lirexCreateBridgedWebView(lirex::BridgeHost* host, const char* rootPath,
                                                   const LirexWebViewPlacement* placement);

// Reports onEditorClosed and clears host's sink and folder chooser (when
// host is given), then
// ends the helper and releases the handle (when given).
SMTG_EXPORT_SYMBOL void lirexDetachBridgedWebView(void* webView, lirex::BridgeHost* host);

}  // extern "C"

namespace lirex {

// The file name of the helper executable beside the module.
constexpr const char* kWebViewHelperName = "pendula-web-view";

// The page-side operations on a handle made by lirexCreateBridgedWebView.
void resizeBridgedWebView(void* webView, int32_t width, int32_t height);
void scaleBridgedWebView(void* webView, double contentScale);
bool bridgedWebViewWantsKeys(void* webView);

}  // namespace lirex
