// Type-checking stub (see README.md): dispatch semaphores. Compiled as
// Objective-C, dispatch objects are Objective-C objects that ARC manages.
#pragma once

#include <stdint.h>

#ifdef __OBJC__
#include <objc/NSObject.h>
@protocol OS_dispatch_object <NSObject>
@end
@protocol OS_dispatch_semaphore <OS_dispatch_object>
@end
typedef NSObject<OS_dispatch_semaphore>* dispatch_semaphore_t;
#else
typedef struct dispatch_semaphore_s* dispatch_semaphore_t;
#endif

typedef uint64_t dispatch_time_t;
#define DISPATCH_TIME_NOW (0ull)
#define DISPATCH_TIME_FOREVER (~0ull)

#pragma clang assume_nonnull begin
#ifdef __cplusplus
extern "C" {
#endif
dispatch_semaphore_t _Nullable dispatch_semaphore_create(intptr_t value);
intptr_t dispatch_semaphore_wait(dispatch_semaphore_t semaphore, dispatch_time_t timeout);
intptr_t dispatch_semaphore_signal(dispatch_semaphore_t semaphore);
#ifdef __cplusplus
}
#endif
#pragma clang assume_nonnull end
