// Type-checking stub (see README.md): the web view, its configuration and
// user content, script messages and URL scheme handling.
#pragma once

#include <AppKit/AppKit.h>

// Unannotated pointers below are nonnull. Block arguments are marked one by one, as in
// evaluateJavaScript, where the result or the error may be nil.
NS_ASSUME_NONNULL_BEGIN

@class WKWebView, WKUserContentController, WKNavigation;

@interface WKScriptMessage : NSObject
@property(nonatomic, readonly, copy) id body;
// The name the handler was registered under, which lets one handler object serve several names and
// tell them apart.
@property(nonatomic, readonly, copy) NSString* name;
// Weak, so it reads nil once the web view is gone. Take a strong copy before using it more than
// once.
@property(nullable, nonatomic, readonly, weak) WKWebView* webView;
@end

@protocol WKScriptMessageHandler <NSObject>
@required
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message;
@end

typedef NS_ENUM(NSInteger, WKUserScriptInjectionTime){
    // Runs before the page's own scripts, so it suits code that those scripts call.
    WKUserScriptInjectionTimeAtDocumentStart,
    WKUserScriptInjectionTimeAtDocumentEnd,
};

@interface WKUserScript : NSObject <NSCopying>
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
@end

@interface WKUserContentController : NSObject
- (void)addUserScript:(WKUserScript*)userScript;
- (void)addScriptMessageHandler:(id<WKScriptMessageHandler>)scriptMessageHandler name:(NSString*)name;
- (void)removeScriptMessageHandlerForName:(NSString*)name;
@end

@protocol WKURLSchemeTask <NSObject>
@property(nonatomic, readonly, copy) NSURLRequest* request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
- (void)didFailWithError:(NSError*)error;
// The calls have a fixed order: the response, then data in any number of pieces, then either
// didFinish or didFailWithError. WebKit raises an exception for a call after the task was stopped.
@end

@protocol WKURLSchemeHandler <NSObject>
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
@end

@interface WKWebViewConfiguration : NSObject <NSCopying>
@property(nonatomic, strong) WKUserContentController* userContentController;
- (void)setURLSchemeHandler:(nullable id<WKURLSchemeHandler>)urlSchemeHandler forURLScheme:(NSString*)urlScheme;
@end

@interface WKWebView : NSView
- (instancetype)initWithFrame:(CGRect)frame configuration:(WKWebViewConfiguration*)configuration;
// Returns a copy, so scheme handlers have to be set on the configuration before it goes to
// initWithFrame.
@property(nonatomic, readonly, copy) WKWebViewConfiguration* configuration;
- (nullable WKNavigation*)loadRequest:(NSURLRequest*)request;
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:(void (^_Nullable)(_Nullable id result, NSError* _Nullable error))completionHandler;
@end

NS_ASSUME_NONNULL_END
