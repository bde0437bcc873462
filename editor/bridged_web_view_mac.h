// The macOS bridged web view's plain functions (Objective-C++ callers only):
// a WKWebView whose "lirex" script message handler reaches the BridgeHost
// and whose page is served by the "lirex-ui" scheme handler.
#pragma once

#include "editor/bridge_host.h"

#import <Foundation/Foundation.h>
#import <CoreGraphics/CoreGraphics.h>

extern "C" {

// A retained WKWebView (release it with lirexDetachBridgedWebView) loading
// the start page from root, with host's bridge sink and folder chooser
// installed and
// onEditorOpened reported; null without host or root ("no ui root"), when
// the texts WebKit is given cannot be made ("webview setup failed") or when
// the web view cannot be made ("webview allocation failed").
__attribute__((visibility("default"))) void* lirexCreateBridgedWebView(lirex::BridgeHost* host, NSString* root,
                                                                       CGRect frame);

// Reports onEditorClosed and clears host's sink and folder chooser (when
// host is given), then
// takes the web view down and releases it (when given).
__attribute__((visibility("default"))) void lirexDetachBridgedWebView(void* webView, lirex::BridgeHost* host);

}  // extern "C"
