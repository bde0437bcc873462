// Type-checking stub (see README.md): the root class and protocol.
#pragma once

#include <objc/objc.h>

// Both types are as wide as long, which is 64 bits on 64-bit macOS and Linux alike.
typedef long NSInteger;
typedef unsigned long NSUInteger;

// Makes the results of alloc, new and init nonnull by default; an initializer that can fail has to
// say nullable itself.
NS_ASSUME_NONNULL_BEGIN

// Manual reference counting, which ARC forbids.
#if __has_feature(objc_arc)
#define PENDULA_STUB_ARC_UNAVAILABLE __attribute__((unavailable("not available in automatic reference counting mode")))
#else
#define PENDULA_STUB_ARC_UNAVAILABLE
#endif

@protocol NSObject
- (instancetype)retain PENDULA_STUB_ARC_UNAVAILABLE;
- (oneway void)release PENDULA_STUB_ARC_UNAVAILABLE;
- (instancetype)autorelease PENDULA_STUB_ARC_UNAVAILABLE;
- (BOOL)isKindOfClass:(Class)aClass;
- (BOOL)respondsToSelector:(SEL)aSelector;
@end

@protocol NSCopying
@end

@interface NSObject <NSObject>
+ (instancetype)alloc;
+ (instancetype)new;
+ (Class)class;
- (instancetype)init;
@end

NS_ASSUME_NONNULL_END
