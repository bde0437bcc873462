#include "editor/web_view_helper/page_view.h"

#include "editor/page_address.h"
#include "editor/page_background.h"
#include "editor/page_script.h"
#include "editor/page_view_messages.h"
#include "editor/ui_request.h"
#include "editor/web_view_helper/helper_channel.h"

#include <gdk/gdkx.h>
#include <gtk/gtkx.h>

#include <cstdio>
#include <cstdlib>

namespace lirex {

namespace {

// How often the plug's window is checked for viewability.
constexpr guint kVisibilityCheckMs = 250;

GdkRGBA pageBackgroundRgba() {
  return {kPageBackground.red / 255.0, kPageBackground.green / 255.0, kPageBackground.blue / 255.0, 1};
}

// The plug's own drawing (before the web view's) and its X window's
// background, which the X server shows from the moment it is mapped.
void paintPageBackground(GtkWidget* plug) {
  char css[64];
  std::snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", kPageBackground.red,
                kPageBackground.green, kPageBackground.blue);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(plug), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);

  gtk_widget_realize(plug);
  GdkWindow* window = gtk_widget_get_window(plug);
  if (!window) return;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const Window id = GDK_WINDOW_XID(window);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, id, &attributes)) return;
  XColor colour{};
  colour.red = static_cast<unsigned short>(kPageBackground.red * 257);
  colour.green = static_cast<unsigned short>(kPageBackground.green * 257);
  colour.blue = static_cast<unsigned short>(kPageBackground.blue * 257);
  if (!XAllocColor(display, attributes.colormap, &colour)) return;
  XSetWindowBackground(display, id, colour.pixel);
}

// Hosts that embed with XEmbed map and size the embedded window themselves;
// others only hand out a parent window, so the helper does both, following
// the plug-in's sizes.
void placeEmbeddedWindow(GtkWidget* plug, int32_t width, int32_t height) {
  // A widget has no GdkWindow until it is realized, and then there is nothing to place.
  GdkWindow* window = gtk_widget_get_window(plug);
  if (!window) return;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const Window id = GDK_WINDOW_XID(window);
  XResizeWindow(display, id, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XMapWindow(display, id);
  XFlush(display);
}

// Key presses reach the embedded window itself, not the host. They go on to
// the host's top-level window (Space for its transport, its shortcuts)
// unless the page holds the keyboard; Tab without a modifier stays with the
// page, since it is how the musician starts operating the page by keyboard.
constexpr guint kShortcutModifiers = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_MOD4_MASK;

bool movesPageFocus(const GdkEventKey& key) {
  return (key.keyval == GDK_KEY_Tab || key.keyval == GDK_KEY_ISO_Left_Tab) && !(key.state & kShortcutModifiers);
}

// Climbs from window to the ancestor directly below the root window. If a query fails, the window
// reached so far is the answer. The child list that XQueryTree allocates is not needed but has to
// be freed on each round.
Window topLevelOf(Display* display, Window window) {
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

void forwardKey(Display* display, Window host, const GdkEventKey& key) {
  // Zeroed first, so the fields not set below, such as the pointer position and the subwindow, go
  // out as 0.
  XEvent event{};
  event.xkey.type = key.type == GDK_KEY_PRESS ? KeyPress : KeyRelease;
  event.xkey.display = display;
  event.xkey.window = host;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.time = key.time;
  event.xkey.state = key.state;
  event.xkey.keycode = key.hardware_keycode;
  event.xkey.same_screen = True;
  // Propagation is on: if no client has selected this kind of key event on host, the X server
  // offers it to the windows above.
  XSendEvent(display, host, True, key.type == GDK_KEY_PRESS ? KeyPressMask : KeyReleaseMask, &event);
  XFlush(display);
}

}  // namespace

PageView::PageView(HelperChannel& channel, std::string root, unsigned long parent, int32_t width, int32_t height,
                   double scale)
    : channel(channel), root(std::move(root)), parent(parent), folderChooser(channel) {
  // Ephemeral: the page keeps nothing on disk between sessions.
  context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, kUiScheme, &PageView::serve, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kUiScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kUiScheme);

  contentManager = webkit_user_content_manager_new();
  const std::string received = std::string("script-message-received::") + kPageMessageHandlerName;
  g_signal_connect(contentManager, received.c_str(), G_CALLBACK(&PageView::onScriptMessage), this);
  webkit_user_content_manager_register_script_message_handler(contentManager, kPageMessageHandlerName);
  WebKitUserScript* script =
      webkit_user_script_new(pageHostScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(contentManager, script);
  webkit_user_script_unref(script);

  webView = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", contentManager, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(webView);
  // The page's console on standard error helps whoever develops the page.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("LIREX_WEB_VIEW_CONSOLE") != nullptr);
  webkit_web_view_set_zoom_level(webView, scale);
  // Composited layers drawn through GL cost this page several times what
  // WebKit's own painting does where GL is a software renderer (no GPU),
  // and gain it nothing where there is one: it animates only its scope.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  const GdkRGBA background = pageBackgroundRgba();
  webkit_web_view_set_background_color(webView, &background);
  g_signal_connect(webView, "web-process-terminated", G_CALLBACK(&PageView::onWebProcessTerminated), this);
  g_signal_connect(webView, "load-failed", G_CALLBACK(&PageView::onLoadFailed), this);
  g_signal_connect(webView, "decide-policy", G_CALLBACK(&PageView::onDecidePolicy), nullptr);

  plug = gtk_plug_new(static_cast<Window>(parent));
  g_signal_connect(plug, "destroy", G_CALLBACK(&PageView::onPlugDestroyed), this);
  g_signal_connect(plug, "key-press-event", G_CALLBACK(&PageView::onKey), this);
  g_signal_connect(plug, "key-release-event", G_CALLBACK(&PageView::onKey), this);
  gtk_container_add(GTK_CONTAINER(plug), GTK_WIDGET(webView));
  gtk_window_resize(GTK_WINDOW(plug), width, height);
  paintPageBackground(plug);
  gtk_widget_show_all(plug);
  // Keys that reach the embedded window go to the page, Tab included.
  gtk_widget_grab_focus(GTK_WIDGET(webView));
  placeEmbeddedWindow(plug, width, height);
  webkit_web_view_load_uri(webView, uiStartPageAddress(this->root).c_str());
  visibilityCheck = g_timeout_add(kVisibilityCheckMs, &PageView::onVisibilityCheck, this);
}

// The plug goes first (with the web view it holds), then the context: the
// web engine's processes are told to leave.
PageView::~PageView() {
  if (visibilityCheck) g_source_remove(visibilityCheck);
  folderChooser.close();
  if (plug) {
    g_signal_handlers_disconnect_by_data(plug, this);
    gtk_widget_destroy(plug);
  }
  g_object_unref(contentManager);
  g_object_unref(context);
}

void PageView::onPlugDestroyed(GtkWidget*, gpointer self) {
  auto* view = static_cast<PageView*>(self);
  view->plug = nullptr;
  view->webView = nullptr;
  gtk_main_quit();
}

gboolean PageView::onVisibilityCheck(gpointer self) {
  static_cast<PageView*>(self)->followViewability();
  return G_SOURCE_CONTINUE;
}

void PageView::followViewability() {
  GdkWindow* window = plug ? gtk_widget_get_window(plug) : nullptr;
  if (!window) return;
  GdkDisplay* display = gdk_window_get_display(window);
  XWindowAttributes attributes{};
  // The host may destroy its window at any moment.
  gdk_x11_display_error_trap_push(display);
  const bool nowViewable = XGetWindowAttributes(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &attributes) &&
                           attributes.map_state == IsViewable;
  gdk_x11_display_error_trap_pop_ignored(display);
  if (nowViewable == viewable) return;
  viewable = nowViewable;
  if (viewable) {
    gtk_widget_show(GTK_WIDGET(webView));
    return;
  }
  gtk_widget_hide(GTK_WIDGET(webView));
  // A host that hides the editor keeps its view (Ardour does so when the
  // window is closed): a dialog left over the hidden editor would answer a
  // page nobody sees.
  folderChooser.cancel();
}

void PageView::handleFrame(const ViewFrame& frame) {
  if (!webView) return;
  switch (frame.kind) {
    case ViewFrameKind::Deliver:
      if (const std::optional<std::string> script = pageDeliveryScript(frame.payload))
        webkit_web_view_evaluate_javascript(webView, script->data(), static_cast<gssize>(script->size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
      break;
    case ViewFrameKind::Resize: {
      int32_t width = 0;
      int32_t height = 0;
      if (parseViewSizeText(frame.payload, width, height)) resize(width, height);
      break;
    }
    case ViewFrameKind::Scale: {
      const double scale = std::strtod(frame.payload.c_str(), nullptr);
      if (scale > 0) webkit_web_view_set_zoom_level(webView, scale);
      break;
    }
    case ViewFrameKind::ChooseFolder:
      chooseFolder();
      break;
    default:
      break;
  }
}

void PageView::chooseFolder() {
  GdkWindow* window = gtk_widget_get_window(plug);
  unsigned long host = 0;
  if (window) {
    GdkDisplay* display = gdk_window_get_display(window);
    gdk_x11_display_error_trap_push(display);
    host = topLevelOf(GDK_WINDOW_XDISPLAY(window), static_cast<Window>(parent));
    gdk_x11_display_error_trap_pop_ignored(display);
  }
  folderChooser.show(GTK_WINDOW(plug), host);
}

void PageView::resize(int32_t width, int32_t height) {
  gtk_window_resize(GTK_WINDOW(plug), width, height);
  placeEmbeddedWindow(plug, width, height);
}

// Answers one request for the scheme. Each path has to finish the request, with an error or a
// response, or the page would wait for it forever.
void PageView::serve(WebKitURISchemeRequest* request, gpointer self) {
  const auto* view = static_cast<PageView*>(self);
  const std::optional<UiFileAnswer> answer = serveUiRequest(view->root, webkit_uri_scheme_request_get_uri(request));
  if (!answer) {
    GError* error = g_error_new_literal(g_quark_from_static_string(kUiRequestErrorDomain), kUiRequestFileDoesNotExist,
                                        "file does not exist");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // g_bytes_new copies the data, so the stream can still be read after answer is gone when this
  // function returns.
  GBytes* bytes = g_bytes_new(answer->bytes.data(), answer->bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer->bytes.size()));
  const std::string contentType = answer->mimeType + "; charset=" + kUiResponseTextEncoding;
  webkit_uri_scheme_response_set_content_type(response, contentType.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_request_finish_with_response(request, response);
  // WebKit keeps the references it needs; these release only the ones created here.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void PageView::onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Bodies of any other kind than a string are ignored.
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  auto* view = static_cast<PageView*>(self);
  if (const std::optional<bool> focused = pageKeyFocus(text)) view->pageKeyFocused = *focused;
  view->channel.sendPageMessage(text);
  g_free(text);
}

void PageView::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  // Sent before the loop is told to quit: send returns only after writing the frame or giving up,
  // so the reason goes out ahead of the socket's close.
  static_cast<PageView*>(self)->channel.sendFailure(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                                        ? "the web engine ran out of memory"
                                                        : "the web engine stopped");
  gtk_main_quit();
}

gboolean PageView::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  // A navigation the helper refused itself is not a failure of the page.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return FALSE;
  static_cast<PageView*>(self)->channel.sendFailure(std::string("the editor page could not be loaded: ") +
                                                    (error ? error->message : "unknown error"));
  // FALSE leaves WebKit's default handling in place, which shows its stock error page; the helper
  // keeps running.
  return FALSE;
}

gboolean PageView::onKey(GtkWidget* widget, GdkEventKey* event, gpointer self) {
  const auto* view = static_cast<PageView*>(self);
  if (view->pageKeyFocused || movesPageFocus(*event)) return FALSE;
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return FALSE;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  forwardKey(display, topLevelOf(display, static_cast<Window>(view->parent)), *event);
  return TRUE;
}

// The page stays on its own scheme: links elsewhere do not navigate the
// editor away (the page is the only thing it may show).
gboolean PageView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string ownScheme = std::string(kUiScheme) + ":";
  if (uri && g_str_has_prefix(uri, ownScheme.c_str())) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace lirex
