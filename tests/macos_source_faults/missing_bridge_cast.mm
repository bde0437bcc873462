// An object handed to a CoreFoundation function without saying who owns it.
// expect: requires a bridged cast
#import <Foundation/Foundation.h>

CFIndex lengthOf(NSString* text) { return CFStringGetLength((CFStringRef)text); }
