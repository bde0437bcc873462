// LirexSchemeHandler_LirexPendula: serves "lirex-ui" requests from the UI
// root with the platform-neutral rules of ui_request.h. WebKit calls it on
// the main thread; every request is answered at once.
#pragma once

#import <WebKit/WebKit.h>

@interface LirexSchemeHandler_LirexPendula : NSObject <WKURLSchemeHandler>
@property(nonatomic, copy) NSString* rootPath;
@end
