// A message no declared interface has: a typo in a selector, say.
// expect: no visible @interface for 'NSString' declares the selector 'lenght'
#import <Foundation/Foundation.h>

NSUInteger lengthOf(NSString* text) { return [text lenght]; }
