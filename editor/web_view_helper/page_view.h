// The page in WebKitGTK: a GtkPlug embedded into the host's window holding a
// web view that loads the start page through "lirex-ui", with the page
// object injected, the "lirex" script message handler registered, and
// controller messages delivered as parsed strings (editor/page_script.h).
// Both are filled with the page's background before it draws. A host that
// hides its own window makes the embedded one unviewable without telling
// it: the view checks a few times a second and hides the web view then, so
// that the page stops drawing (it sees itself hidden) until it is shown
// again. Once the plug is gone (the host destroyed its window), nothing more
// reaches the web view. The plug-in's requests for a folder open the folder
// chooser over the page.
#pragma once

#include "editor/view_channel.h"
#include "editor/web_view_helper/folder_chooser.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>

namespace lirex {

class HelperChannel;

class PageView {
 public:
  PageView(HelperChannel& channel, std::string root, unsigned long parent, int32_t width, int32_t height,
           double scale);
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  void handleFrame(const ViewFrame& frame);

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer self);
  static void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer);
  static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static void onPlugDestroyed(GtkWidget*, gpointer self);
  static gboolean onVisibilityCheck(gpointer self);
  void followViewability();
  void chooseFolder();
  void resize(int32_t width, int32_t height);

  HelperChannel& channel;
  std::string root;
  unsigned long parent;
  // The page holds the keyboard (it says so with lirex.ui.keyFocus).
  bool pageKeyFocused = false;
  // Whether the web view is shown: the plug's window is viewable.
  bool viewable = true;
  guint visibilityCheck = 0;
  // Both null once the plug is destroyed.
  GtkWidget* plug;
  WebKitWebView* webView;
  WebKitWebContext* context;
  WebKitUserContentManager* contentManager;
  // Closed before the plug goes.
  FolderChooser folderChooser;
};

}  // namespace lirex
