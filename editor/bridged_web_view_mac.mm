// The macOS bridged web view: a WKWebView added to the host's NSView.
#import "editor/bridged_web_view_mac.h"

#import "editor/ui_scheme_handler_mac.h"

#include "editor/bridged_web_view.h"
#include "editor/page_address.h"
#include "editor/page_script.h"
#include "editor/page_view_messages.h"
#include "pendula/build_settings.h"

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>
#import <objc/runtime.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#define LirexBridgeHandler PENDULA_OBJC_CLASS(LirexBridgeHandler)

// Hands the page's posts to the BridgeHost; notes the page's text focus on
// the way, for the plug view's key handling. Shows the folder chooser the
// page asks for and hands its answer to the BridgeHost.
@interface LirexBridgeHandler : NSObject <WKScriptMessageHandler>
@property(nonatomic, assign) lirex::BridgeHost* host;
@property(nonatomic, assign) BOOL pageKeyFocused;
// The folder chooser while it is open.
@property(nonatomic, strong) NSOpenPanel* folderPanel;
- (void)chooseFolderOver:(NSView*)view;
@end

@implementation LirexBridgeHandler

- (void)userContentController:(WKUserContentController*)controller didReceiveScriptMessage:(WKScriptMessage*)message {
  if (!self.host || ![message.body isKindOfClass:[NSString class]]) return;
  const char* text = [(NSString*)message.body UTF8String];
  if (!text) return;
  const size_t length = std::strlen(text);
  if (const std::optional<bool> focused = lirex::pageKeyFocus(std::string_view(text, length)))
    self.pageKeyFocused = *focused;
  self.host->handleBridgeMessage(text, length);
}

// A sheet on the editor's window (a panel of its own where the view is in
// none). Both return at once and answer from the run loop, so the host's
// main thread never waits for the musician. An answer that comes after the
// view was detached reaches nobody.
- (void)chooseFolderOver:(NSView*)view {
  if (NSOpenPanel* open = self.folderPanel) {
    [open makeKeyAndOrderFront:nil];
    return;
  }
  NSOpenPanel* panel = [NSOpenPanel openPanel];
  panel.canChooseDirectories = YES;
  panel.canChooseFiles = NO;
  panel.allowsMultipleSelection = NO;
  panel.message = @"Choose a sound pack folder";
  self.folderPanel = panel;
  __weak LirexBridgeHandler* weakSelf = self;
  void (^answer)(NSModalResponse) = ^(NSModalResponse response) {
    LirexBridgeHandler* handler = weakSelf;
    if (!handler) return;
    NSOpenPanel* answered = handler.folderPanel;
    handler.folderPanel = nil;
    lirex::BridgeHost* host = handler.host;
    if (!host || !answered) return;
    NSURL* folder = response == NSModalResponseOK ? answered.URL : nil;
    const char* path = folder ? folder.fileSystemRepresentation : nullptr;
    host->onFolderChosen(path && *path ? std::optional<std::string>(path) : std::nullopt);
  };
  if (NSWindow* window = view.window) [panel beginSheetModalForWindow:window completionHandler:answer];
  else [panel beginWithCompletionHandler:answer];
}

@end

namespace {
constexpr const char* kScheme = "lirex-ui";

LirexBridgeHandler* bridgeHandlerOf(WKWebView* webView) {
  return objc_getAssociatedObject(webView, @selector(userContentController:didReceiveScriptMessage:));
}

// The platform string of a UTF-8 text, or nil when the bytes are not UTF-8.
NSString* platformString(std::string_view text) {
  return [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
}
}  // namespace

extern "C" void* lirexCreateBridgedWebView(lirex::BridgeHost* host, NSString* root, CGRect frame) {
  if (!host || !root) {
    if (host) host->onEditorError("no ui root");
    return nullptr;
  }
  // Every text WebKit is given is made first: none of them may be nil there,
  // and a failure here leaves nothing half built.
  NSString* handlerName = platformString(lirex::kPageMessageHandlerName);
  NSString* hostScript = platformString(lirex::pageHostScript());
  NSString* scheme = platformString(kScheme);
  const char* rootText = root.UTF8String;
  NSString* address = rootText ? platformString(lirex::uiStartPageAddress(rootText)) : nil;
  NSURL* startPage = address ? [NSURL URLWithString:address] : nil;
  if (!handlerName || !hostScript || !scheme || !startPage) {
    host->onEditorError("webview setup failed");
    return nullptr;
  }

  LirexSchemeHandler* schemeHandler = [[LirexSchemeHandler alloc] init];
  schemeHandler.rootPath = root;
  LirexBridgeHandler* bridgeHandler = [[LirexBridgeHandler alloc] init];
  bridgeHandler.host = host;

  WKUserContentController* content = [[WKUserContentController alloc] init];
  [content addScriptMessageHandler:bridgeHandler name:handlerName];
  WKUserScript* script = [[WKUserScript alloc] initWithSource:hostScript
                                                injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                             forMainFrameOnly:YES];
  [content addUserScript:script];

  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  configuration.userContentController = content;
  [configuration setURLSchemeHandler:schemeHandler forURLScheme:scheme];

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
    if (NSString* source = platformString(*delivery)) [target evaluateJavaScript:source completionHandler:nil];
  });
  __weak LirexBridgeHandler* weakHandler = bridgeHandler;
  host->setFolderChooser([weakWebView, weakHandler] {
    LirexBridgeHandler* handler = weakHandler;
    WKWebView* target = weakWebView;
    if (handler && target) [handler chooseFolderOver:target];
  });

  [webView loadRequest:[NSURLRequest requestWithURL:startPage]];
  host->onEditorOpened();
  return (__bridge_retained void*)webView;
}

extern "C" void lirexDetachBridgedWebView(void* handle, lirex::BridgeHost* host) {
  if (host) {
    host->onEditorClosed();
    host->setBridgeSink(nullptr);
    host->setFolderChooser(nullptr);
  }
  if (!handle) return;
  WKWebView* webView = (__bridge_transfer WKWebView*)handle;
  LirexBridgeHandler* bridgeHandler = bridgeHandlerOf(webView);
  bridgeHandler.host = nullptr;
  // Its answer would reach nobody now.
  [bridgeHandler.folderPanel cancel:nil];
  if (NSString* handlerName = platformString(lirex::kPageMessageHandlerName))
    [webView.configuration.userContentController removeScriptMessageHandlerForName:handlerName];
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
