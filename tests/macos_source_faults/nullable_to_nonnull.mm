// A result that may be nil passed where nil is not allowed.
// expect: implicit conversion from nullable pointer 'NSURL * _Nullable' to non-nullable pointer type
#import <Foundation/Foundation.h>

NSURLRequest* requestFor(NSString* address) { return [NSURLRequest requestWithURL:[NSURL URLWithString:address]]; }
