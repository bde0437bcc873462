#import "editor/ui_scheme_handler_mac.h"

#include "editor/ui_request.h"

@implementation LirexSchemeHandler

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)task {
  NSURL* url = task.request.URL;
  const char* root = self.rootPath.fileSystemRepresentation;
  const char* address = url.absoluteString.UTF8String;
  const std::optional<lirex::UiFileAnswer> answer =
      root && address ? lirex::serveUiRequest(root, address) : std::nullopt;
  if (!answer) {
    [task didFailWithError:[NSError errorWithDomain:NSURLErrorDomain
                                               code:lirex::kUiRequestFileDoesNotExist
                                           userInfo:nil]];
    return;
  }
  NSURLResponse* response =
      [[NSURLResponse alloc] initWithURL:url
                                MIMEType:[NSString stringWithUTF8String:answer->mimeType.c_str()]
                   expectedContentLength:static_cast<NSInteger>(answer->bytes.size())
                        textEncodingName:@(lirex::kUiResponseTextEncoding)];
  [task didReceiveResponse:response];
  [task didReceiveData:[NSData dataWithBytes:answer->bytes.data() length:answer->bytes.size()]];
  [task didFinish];
}

// Every request was answered inside startURLSchemeTask: nothing to cancel.
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)task {
}

@end
