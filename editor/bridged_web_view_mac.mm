// The macOS bridged web view: a WKWebView added to the host's NSView.
#import "editor/bridged_web_view_mac.h"

#import "editor/ui_scheme_handler_mac.h"

#include "editor/bridged_web_view.h"
#include "editor/page_address.h"
#include "editor/page_script.h"
#include "editor/page_view_messages.h"

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>
#import <objc/runtime.h>

#include <cstring>
#include <optional>
#include <string>

// Hands the page's posts to the BridgeHost; notes the page's text focus on
// the way, for the plug view's key handling.
@interface LirexBridgeHandler_LirexPendula : NSObject <WKScriptMessageHandler>
@property(nonatomic, assign) lirex::BridgeHost* host;
@property(nonatomic, assign) BOOL pageKeyFocused;
@end

@implementation LirexBridgeHandler_LirexPendula

- (void)userContentController:(WKUserContentController*)controller didReceiveScriptMessage:(WKScriptMessage*)message {
  if (!self.host || ![message.body isKindOfClass:[NSString class]]) return;
  const char* text = [(NSString*)message.body UTF8String];
  if (!text) return;
  const size_t length = std::strlen(text);
  if (const std::optional<bool> focused = lirex::pageKeyFocus(std::string_view(text, length)))
    self.pageKeyFocused = *focused;
  self.host->handleBridgeMessage(text, length);
}

@end

namespace {
constexpr const char* kScheme = "lirex-ui";

LirexBridgeHandler_LirexPendula* bridgeHandlerOf(WKWebView* webView) {
  return objc_getAssociatedObject(webView, @selector(userContentController:didReceiveScriptMessage:));
}
}  // namespace

extern "C" void* lirexCreateBridgedWebView(lirex::BridgeHost* host, NSString* root, CGRect frame) {
  if (!host || !root) {
    if (host) host->onEditorError("no ui root");
    return nullptr;
  }
  LirexSchemeHandler_LirexPendula* schemeHandler = [[LirexSchemeHandler_LirexPendula alloc] init];
  schemeHandler.rootPath = root;
  LirexBridgeHandler_LirexPendula* bridgeHandler = [[LirexBridgeHandler_LirexPendula alloc] init];
  bridgeHandler.host = host;

  WKUserContentController* content = [[WKUserContentController alloc] init];
  [content addScriptMessageHandler:bridgeHandler name:@(lirex::kPageMessageHandlerName)];
  WKUserScript* script = [[WKUserScript alloc] initWithSource:@(lirex::pageHostScript().c_str())
                                                injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                             forMainFrameOnly:YES];
  [content addUserScript:script];

  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  configuration.userContentController = content;
  [configuration setURLSchemeHandler:schemeHandler forURLScheme:@(kScheme)];

  WKWebView* webView = [[WKWebView alloc] initWithFrame:NSRectFromCGRect(frame) configuration:configuration];
  if (!webView) {
    host->onEditorError("webview allocation failed");
    return nullptr;
  }
  webView.autoresizingMask = NSViewWidthSizable | NSViewHeightSizable;
  objc_setAssociatedObject(webView, @selector(userContentController:didReceiveScriptMessage:), bridgeHandler,
                           OBJC_ASSOCIATION_RETAIN_NONATOMIC);

  // The sink holds the web view weakly: a sink that outlives its view drops
  // messages instead of reaching a freed one.
  __weak WKWebView* weakWebView = webView;
  host->setBridgeSink([weakWebView](const std::string& message) {
    WKWebView* target = weakWebView;
    if (!target) return;
    const std::optional<std::string> delivery = lirex::pageDeliveryScript(message);
    if (!delivery) return;
    NSString* source = [[NSString alloc] initWithBytes:delivery->data()
                                                length:delivery->size()
                                              encoding:NSUTF8StringEncoding];
    if (source) [target evaluateJavaScript:source completionHandler:nil];
  });

  const std::string address = lirex::uiStartPageAddress(root.UTF8String ? root.UTF8String : "");
  [webView loadRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:@(address.c_str())]]];
  host->onEditorOpened();
  return (__bridge_retained void*)webView;
}

extern "C" void lirexDetachBridgedWebView(void* handle, lirex::BridgeHost* host) {
  if (host) {
    host->onEditorClosed();
    host->setBridgeSink(nullptr);
  }
  if (!handle) return;
  WKWebView* webView = (__bridge_transfer WKWebView*)handle;
  bridgeHandlerOf(webView).host = nullptr;
  [webView.configuration.userContentController
      removeScriptMessageHandlerForName:@(lirex::kPageMessageHandlerName)];
  [webView removeFromSuperview];
}

namespace lirex {

const char* const kEditorPlatformType = Steinberg::kPlatformTypeNSView;

namespace {

class MacWebView : public BridgedWebView {
 public:
  MacWebView(void* handle, BridgeHost& host) : handle(handle), host(host) {}
  ~MacWebView() override { lirexDetachBridgedWebView(handle, &host); }
  void resize(Steinberg::int32 width, Steinberg::int32 height) override {
    [webView() setFrameSize:NSMakeSize(width, height)];
  }
  // AppKit scales by the window's backing factor itself; the host's factor
  // is for platforms without one.
  void setContentScale(double) override {}
  bool pageWantsKeys() const override { return bridgeHandlerOf(webView()).pageKeyFocused; }

 private:
  WKWebView* webView() const { return (__bridge WKWebView*)handle; }
  void* handle;
  BridgeHost& host;
};

}  // namespace

std::unique_ptr<BridgedWebView> openBridgedWebView(BridgeHost& host, const std::string& root, void* parent,
                                                   Steinberg::IPlugFrame*, Steinberg::int32 width,
                                                   Steinberg::int32 height, double) {
  NSString* rootPath = [NSString stringWithUTF8String:root.c_str()];
  void* handle = lirexCreateBridgedWebView(&host, rootPath, CGRectMake(0, 0, width, height));
  if (!handle) return nullptr;
  [(__bridge NSView*)parent addSubview:(__bridge WKWebView*)handle];
  return std::make_unique<MacWebView>(handle, host);
}

}  // namespace lirex
