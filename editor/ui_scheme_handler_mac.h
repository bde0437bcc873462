// LirexSchemeHandler (registered under the build's prefix): serves
// "lirex-ui" requests from the UI root with the platform-neutral rules of
// ui_request.h. WebKit calls it on the main thread; every request is answered
// at once.
#pragma once

#include "pendula/build_settings.h"

#import <WebKit/WebKit.h>

#define LirexSchemeHandler PENDULA_OBJC_CLASS(LirexSchemeHandler)

@interface LirexSchemeHandler : NSObject <WKURLSchemeHandler>
@property(nonatomic, copy) NSString* rootPath;
@end
