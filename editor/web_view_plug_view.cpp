// WebViewPlugView: the plug view the controller's createView returns. It
// owns the platform's bridged web view while attached and its own 1/30 s
// cadence timer beside the controller's. The page's messages pass through
// it on their way to the controller, so that it follows the musician's zoom.
#include "editor/web_view_plug_view.h"

#include "editor/bridged_web_view.h"
#include "editor/cadence_clock.h"
#include "editor/editor_size.h"
#include "editor/editor_zoom.h"
#include "editor/page_view_messages.h"
#include "editor/ui_root.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/common/pluginview.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace Steinberg;

namespace lirex {

namespace {

constexpr double kViewCadenceSeconds = 1.0 / 30;
// Content scales a host may ask for; others are refused.
constexpr double kSmallestContentScale = 0.5;
constexpr double kLargestContentScale = 8;

class WebViewPlugView : public CPluginView, public IPlugViewContentScaleSupport, private BridgeHost {
 public:
  WebViewPlugView(BridgeHost& host, EditorCadence cadence, std::string uiRoot, double zoom)
      : CPluginView(nullptr), host(host), cadence(cadence), uiRoot(std::move(uiRoot)), zoom(zoom) {
    rect = rescaledEditorRect(ViewRect(0, 0, kEditorInitialWidth, kEditorInitialHeight), 1, pageScale());
  }
  ~WebViewPlugView() SMTG_OVERRIDE { closeWebView(); }

  tresult PLUGIN_API isPlatformTypeSupported(FIDString type) SMTG_OVERRIDE {
    return type && std::strcmp(type, kEditorPlatformType) == 0 ? kResultTrue : kResultFalse;
  }

  tresult PLUGIN_API attached(void* parent, FIDString type) SMTG_OVERRIDE {
    if (!parent || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    // A host that attaches twice without removing gets one page, not two.
    closeWebView();
    webView = openBridgedWebView(*this, uiRoot, parent, plugFrame, rect.getWidth(), rect.getHeight(), pageScale());
    if (!webView) return kResultFalse;
    startCadenceTimer();
    return CPluginView::attached(parent, type);
  }

  tresult PLUGIN_API removed() SMTG_OVERRIDE {
    closeWebView();
    return CPluginView::removed();
  }

  tresult PLUGIN_API canResize() SMTG_OVERRIDE { return kResultTrue; }

  tresult PLUGIN_API checkSizeConstraint(ViewRect* newRect) SMTG_OVERRIDE {
    if (!newRect) return kInvalidArgument;
    limitEditorRect(*newRect, pageScale());
    return kResultTrue;
  }

  tresult PLUGIN_API onSize(ViewRect* newSize) SMTG_OVERRIDE {
    if (!newSize) return kResultFalse;
    limitEditorRect(*newSize, pageScale());
    const tresult result = CPluginView::onSize(newSize);
    if (webView) webView->resize(newSize->getWidth(), newSize->getHeight());
    return result;
  }

  // Key presses belong to the page while it holds the keyboard; otherwise
  // the host keeps them (Space for its transport, its shortcuts).
  tresult PLUGIN_API onKeyDown(char16, int16, int16) SMTG_OVERRIDE { return pageWantsKeys(); }
  tresult PLUGIN_API onKeyUp(char16, int16, int16) SMTG_OVERRIDE { return pageWantsKeys(); }

  // The host's content scale: the page is zoomed by it and the view's size
  // (and its limits) grow with it; the host hears of the new size.
  tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) SMTG_OVERRIDE {
    if (!std::isfinite(factor) || factor < kSmallestContentScale || factor > kLargestContentScale) return kResultFalse;
    rescale(factor, zoom);
    return kResultTrue;
  }

  OBJ_METHODS(WebViewPlugView, CPluginView)
  DEFINE_INTERFACES
    DEF_INTERFACE(IPlugViewContentScaleSupport)
  END_DEFINE_INTERFACES(CPluginView)
  REFCOUNT_METHODS(CPluginView)

 private:
  // ---- BridgeHost, as the web view sees it: the controller's, with the
  // zoom followed on the way.
  void handleBridgeMessage(const char* text, size_t length) override {
    // The host may close the view while it resizes it or handles a message.
    addRef();
    if (const std::optional<double> newZoom = pageZoom(std::string_view(text, length))) rescale(contentScale, *newZoom);
    host.handleBridgeMessage(text, length);
    release();
  }
  void setBridgeSink(Sink sink) override { host.setBridgeSink(std::move(sink)); }
  void onEditorOpened() override { host.onEditorOpened(); }
  void onEditorClosed() override { host.onEditorClosed(); }
  void onEditorError(const char* reason) override { host.onEditorError(reason); }
  void setFolderChooser(FolderChooser chooser) override { host.setFolderChooser(std::move(chooser)); }
  void onFolderChosen(const std::optional<std::string>& folder) override { host.onFolderChosen(folder); }

  // The page's scale: the host's content scale times the musician's zoom.
  double pageScale() const { return contentScale * zoom; }

  // A new content scale or zoom: the page is zoomed by their product and the
  // view grows with it (its limits too); the host hears of the new size and
  // may refuse it, when the page still zooms within the window it has.
  void rescale(double newContentScale, double newZoom) {
    const double from = pageScale();
    contentScale = newContentScale;
    zoom = newZoom;
    if (pageScale() == from) return;
    ViewRect scaled = rescaledEditorRect(rect, from, pageScale());
    rect = scaled;
    if (webView) {
      webView->setContentScale(pageScale());
      webView->resize(rect.getWidth(), rect.getHeight());
    }
    if (plugFrame) plugFrame->resizeView(this, &scaled);
  }

  tresult pageWantsKeys() const { return webView && webView->pageWantsKeys() ? kResultTrue : kResultFalse; }

  void startCadenceTimer() {
    lirexStopCadenceClock(cadenceTimer);
    // Timers live on the run loop the frame offers (Linux); removed() takes
    // this one off again.
    HostRunLoopScope runLoop(plugFrame);
    cadenceTimer = lirexStartCadenceClock(cadence.tick, cadence.user, kViewCadenceSeconds);
  }

  void closeWebView() {
    lirexStopCadenceClock(cadenceTimer);
    cadenceTimer = nullptr;
    webView.reset();
  }

  BridgeHost& host;
  EditorCadence cadence;
  std::string uiRoot;
  std::unique_ptr<BridgedWebView> webView;
  void* cadenceTimer = nullptr;
  double contentScale = 1;
  double zoom;
};

}  // namespace

IPlugView* createWebViewEditor(BridgeHost* host, EditorCadence cadence, const char* uiRootOverride, double zoom) {
  const std::string root = uiRootOverride ? std::string(uiRootOverride) : pluginUiRoot();
  if (host && !root.empty()) return new WebViewPlugView(*host, cadence, root, isEditorZoom(zoom) ? zoom : kEditorZoomDefault);
  std::fputs("lirex-plugin-shell: no UI bundle found; editor disabled\n", stderr);
  if (host) host->onEditorError("no ui bundle in plugin");
  return nullptr;
}

}  // namespace lirex
