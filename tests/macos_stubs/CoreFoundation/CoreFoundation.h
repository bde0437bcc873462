// Type-checking stub (see README.md): the CoreFoundation types and functions
// our sources use: reference counting, strings, URLs, errors, bundles and
// run-loop timers. Plain C.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#pragma clang assume_nonnull begin

#ifdef __cplusplus
extern "C" {
#endif

// Declares the CoreFoundation calls for two jobs: loading a bundle, from path bytes to URL to
// bundle to a function looked up by name, and running a timer on the main run loop. Names carry
// the ownership rule: a result from a Create or Copy function must be given to CFRelease by the
// caller, while one from a Get function is borrowed.
typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef uint32_t UInt32;
typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

// The typed references below convert to this implicitly, which lets CFRetain and CFRelease take
// them all; distinct struct names still stop a URL being passed as a string.
typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFURL* CFURLRef;
typedef struct __CFError* CFErrorRef;
typedef struct __CFBundle* CFBundleRef;
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopTimer* CFRunLoopTimerRef;
typedef CFStringRef CFRunLoopMode;

extern const CFAllocatorRef _Nullable kCFAllocatorDefault;  // NULL: the default allocator

CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);

typedef UInt32 CFStringEncoding;
enum { kCFStringEncodingUTF8 = 0x08000100 };
CFStringRef _Nullable CFStringCreateWithCString(CFAllocatorRef _Nullable alloc, const char* cStr,
                                                CFStringEncoding encoding);
// Counts UTF-16 units, not bytes, so it cannot size a UTF-8 buffer by itself.
CFIndex CFStringGetLength(CFStringRef theString);
// A worst case without the terminator: add 1 before allocating for CFStringGetCString.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);

CFURLRef _Nullable CFURLCreateFromFileSystemRepresentation(CFAllocatorRef _Nullable allocator, const UInt8* buffer,
                                                           CFIndex bufLen, Boolean isDirectory);

CFStringRef CFErrorCopyDescription(CFErrorRef err);

CFBundleRef _Nullable CFBundleCreate(CFAllocatorRef _Nullable allocator, CFURLRef bundleURL);
// On failure the error handed back belongs to the caller, who must release it.
Boolean CFBundleLoadExecutableAndReturnError(CFBundleRef bundle, CFErrorRef _Nullable* _Nullable error);
void* _Nullable CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* _Nullable info);
typedef struct {
  CFIndex version;
  void* _Nullable info;
  // With a null retain the timer does not keep info alive, so its owner must invalidate the timer
  // before info goes away.
  const void* _Nonnull (*_Nullable retain)(const void* _Nullable info);
  void (*_Nullable release)(const void* _Nullable info);
  CFStringRef _Nonnull (*_Nullable copyDescription)(const void* _Nullable info);
} CFRunLoopTimerContext;

extern const CFRunLoopMode kCFRunLoopCommonModes;
CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);
CFRunLoopRef CFRunLoopGetMain(void);
// fireDate is an absolute time, not a delay: add the delay to CFAbsoluteTimeGetCurrent(). An
// interval of 0 fires once.
CFRunLoopTimerRef _Nullable CFRunLoopTimerCreate(CFAllocatorRef _Nullable allocator, CFAbsoluteTime fireDate,
                                                 CFTimeInterval interval, CFOptionFlags flags, CFIndex order,
                                                 CFRunLoopTimerCallBack callout,
                                                 CFRunLoopTimerContext* _Nullable context);
void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
// Stops further firing and takes the timer off its run loop; the creator's own reference still
// needs CFRelease.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);

#ifdef __cplusplus
}
#endif

#pragma clang assume_nonnull end
