// WebViewPlugView: the plug view the controller's createView returns. It
// owns the platform's bridged web view while attached and its own 1/30 s
// cadence timer beside the controller's.
#include "editor/web_view_plug_view.h"

#include "editor/bridged_web_view.h"
#include "editor/cadence_clock.h"
#include "editor/editor_size.h"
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

class WebViewPlugView : public CPluginView, public IPlugViewContentScaleSupport {
 public:
  WebViewPlugView(BridgeHost& host, EditorCadence cadence, std::string uiRoot)
      : CPluginView(nullptr), host(host), cadence(cadence), uiRoot(std::move(uiRoot)) {
    rect = ViewRect(0, 0, kEditorInitialWidth, kEditorInitialHeight);
  }
  ~WebViewPlugView() SMTG_OVERRIDE { closeWebView(); }

  tresult PLUGIN_API isPlatformTypeSupported(FIDString type) SMTG_OVERRIDE {
    return type && std::strcmp(type, kEditorPlatformType) == 0 ? kResultTrue : kResultFalse;
  }

  tresult PLUGIN_API attached(void* parent, FIDString type) SMTG_OVERRIDE {
    if (!parent || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    // A host that attaches twice without removing gets one page, not two.
    closeWebView();
    webView = openBridgedWebView(host, uiRoot, parent, plugFrame, rect.getWidth(), rect.getHeight(), contentScale);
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
    limitEditorRect(*newRect, contentScale);
    return kResultTrue;
  }

  tresult PLUGIN_API onSize(ViewRect* newSize) SMTG_OVERRIDE {
    if (!newSize) return kResultFalse;
    limitEditorRect(*newSize, contentScale);
    const tresult result = CPluginView::onSize(newSize);
    if (webView) webView->resize(newSize->getWidth(), newSize->getHeight());
    return result;
  }

  // Key presses belong to the page while one of its text fields has focus;
  // otherwise the host keeps them (its shortcuts keep working).
  tresult PLUGIN_API onKeyDown(char16, int16, int16) SMTG_OVERRIDE { return pageWantsKeys(); }
  tresult PLUGIN_API onKeyUp(char16, int16, int16) SMTG_OVERRIDE { return pageWantsKeys(); }

  // The host's content scale: the page is zoomed by it and the view's size
  // (and its limits) grow with it; the host hears of the new size.
  tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) SMTG_OVERRIDE {
    if (!std::isfinite(factor) || factor < kSmallestContentScale || factor > kLargestContentScale) return kResultFalse;
    if (factor == contentScale) return kResultTrue;
    const double ratio = factor / contentScale;
    contentScale = factor;
    ViewRect scaled(rect.left, rect.top, rect.left + static_cast<int32>(std::lround(rect.getWidth() * ratio)),
                    rect.top + static_cast<int32>(std::lround(rect.getHeight() * ratio)));
    limitEditorRect(scaled, contentScale);
    rect = scaled;
    if (webView) {
      webView->setContentScale(contentScale);
      webView->resize(rect.getWidth(), rect.getHeight());
    }
    if (plugFrame) plugFrame->resizeView(this, &scaled);
    return kResultTrue;
  }

  OBJ_METHODS(WebViewPlugView, CPluginView)
  DEFINE_INTERFACES
    DEF_INTERFACE(IPlugViewContentScaleSupport)
  END_DEFINE_INTERFACES(CPluginView)
  REFCOUNT_METHODS(CPluginView)

 private:
  tresult pageWantsKeys() const { return webView && webView->pageHasTextFocus() ? kResultTrue : kResultFalse; }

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
};

}  // namespace

IPlugView* createWebViewEditor(BridgeHost* host, EditorCadence cadence, const char* uiRootOverride) {
  const std::string root = uiRootOverride ? std::string(uiRootOverride) : pluginUiRoot();
  if (host && !root.empty()) return new WebViewPlugView(*host, cadence, root);
  std::fputs("lirex-plugin-shell: no UI bundle found; editor disabled\n", stderr);
  if (host) host->onEditorError("no ui bundle in plugin");
  return nullptr;
}

}  // namespace lirex
