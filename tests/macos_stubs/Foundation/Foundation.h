// Type-checking stub (see README.md): the Foundation classes our sources
// use: strings, data, URLs and URL requests, errors, the file manager, tasks,
// file handles, URL sessions, and geometry.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <dispatch/dispatch.h>
#include <objc/NSObject.h>

typedef double NSTimeInterval;

// The NS geometry names are plain aliases of the CoreGraphics structs, so an NSRect and a CGRect
// are one type and pass for each other without a conversion.
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;

static inline NSSize NSMakeSize(CGFloat width, CGFloat height) {
  NSSize size;
  size.width = width;
  size.height = height;
  return size;
}

// Returning the argument unchanged compiles only because NSRect is an alias of CGRect. A separate
// struct for NSRect would need a field-by-field copy here.
static inline NSRect NSRectFromCGRect(CGRect rect) { return rect; }

// Between this line and the matching end, a pointer without an annotation counts as nonnull, so
// nullable has to be written wherever nil is allowed.
NS_ASSUME_NONNULL_BEGIN

@class NSDictionary<KeyType, ObjectType>, NSOperationQueue, NSURLCache, NSHTTPCookieStorage, NSURLCredentialStorage;

// The later values count up from the first, giving -1, 0 and 1, so the sign of a result tells the
// order.
typedef NS_ENUM(NSInteger, NSComparisonResult){
    NSOrderedAscending = -1L,
    NSOrderedSame,
    NSOrderedDescending,
};

typedef NSUInteger NSStringEncoding;
// Unnamed and unscoped, so the constant converts to the integer type NSStringEncoding without a
// cast.
enum { NSUTF8StringEncoding = 4 };

@interface NSString : NSObject <NSCopying>
+ (nullable instancetype)stringWithUTF8String:(const char*)nullTerminatedCString;
- (nullable instancetype)initWithBytes:(const void*)bytes length:(NSUInteger)len encoding:(NSStringEncoding)encoding;
@property(readonly) NSUInteger length;
// The characters belong to the string. The attribute makes ARC keep the receiver alive while the
// pointer is in use, instead of releasing it after the receiver's own last use.
@property(nullable, readonly) const char* UTF8String NS_RETURNS_INNER_POINTER;
@property(readonly) const char* fileSystemRepresentation NS_RETURNS_INNER_POINTER;
- (NSComparisonResult)caseInsensitiveCompare:(NSString*)string;
@end

@interface NSArray<__covariant ObjectType> : NSObject <NSCopying>
+ (instancetype)arrayWithObjects:(const ObjectType _Nonnull[_Nonnull])objects count:(NSUInteger)count;
@property(readonly) NSUInteger count;
// Nil for an empty array, so a caller can ask for the first element without testing count, but has
// to handle nil.
@property(nullable, nonatomic, readonly) ObjectType firstObject;
@end

@interface NSData : NSObject <NSCopying>
+ (instancetype)data;
+ (instancetype)dataWithBytes:(nullable const void*)bytes length:(NSUInteger)length;
@property(readonly) NSUInteger length;
// Points into the data object and has no NUL at its end, so it has to be read together with
// length.
@property(readonly) const void* bytes NS_RETURNS_INNER_POINTER;
@end

@interface NSMutableData : NSData
- (void)appendData:(NSData*)other;
@end

typedef NSString* NSErrorDomain;
PENDULA_STUB_EXTERN NSErrorDomain const NSURLErrorDomain;

@interface NSError : NSObject <NSCopying>
+ (instancetype)errorWithDomain:(NSErrorDomain)domain
                           code:(NSInteger)code
                       userInfo:(nullable NSDictionary<NSString*, id>*)dict;
@property(readonly) NSInteger code;
@property(readonly, copy) NSString* localizedDescription;
@end

@interface NSURL : NSObject <NSCopying>
+ (nullable instancetype)URLWithString:(NSString*)URLString;
+ (NSURL*)fileURLWithPath:(NSString*)path;
@property(nullable, readonly, copy) NSString* absoluteString;
@property(nullable, readonly, copy) NSString* scheme;
@property(readonly) const char* fileSystemRepresentation NS_RETURNS_INNER_POINTER;
@end

typedef NS_ENUM(NSUInteger, NSURLRequestCachePolicy){
    NSURLRequestUseProtocolCachePolicy = 0,
    NSURLRequestReloadIgnoringLocalCacheData = 1,
    NSURLRequestReturnCacheDataElseLoad = 2,
    NSURLRequestReturnCacheDataDontLoad = 3,
};

@interface NSURLRequest : NSObject <NSCopying>
+ (instancetype)requestWithURL:(NSURL*)URL;
@property(nullable, readonly, copy) NSURL* URL;
@end

@interface NSURLResponse : NSObject <NSCopying>
- (instancetype)initWithURL:(NSURL*)URL
                   MIMEType:(nullable NSString*)MIMEType
      expectedContentLength:(NSInteger)length
           textEncodingName:(nullable NSString*)name;
@end

@interface NSHTTPURLResponse : NSURLResponse
@property(readonly) NSInteger statusCode;
@end

typedef NS_ENUM(NSUInteger, NSSearchPathDirectory){
    NSApplicationSupportDirectory = 14,
};
// A bit mask, hence NS_OPTIONS and not NS_ENUM: URLsForDirectory accepts several domains or-ed
// together.
typedef NS_OPTIONS(NSUInteger, NSSearchPathDomainMask){
    NSUserDomainMask = 1,
};

@interface NSFileManager : NSObject
@property(class, readonly, strong) NSFileManager* defaultManager;
- (NSArray<NSURL*>*)URLsForDirectory:(NSSearchPathDirectory)directory inDomains:(NSSearchPathDomainMask)domainMask;
@end

@interface NSFileHandle : NSObject
@property(class, readonly, strong) NSFileHandle* fileHandleWithNullDevice;
@end

@interface NSTask : NSObject
@property(nullable, copy) NSURL* executableURL;
// The program, its arguments and its outputs have to be set before launchAndReturnError, as a
// launched task no longer takes changes to them.
@property(nullable, copy) NSArray<NSString*>* arguments;
// Typed id because a pipe or a file handle will do, so the compiler does not check what is
// assigned. The null-device handle discards the output.
@property(nullable, strong) id standardOutput;
@property(nullable, strong) id standardError;
// Valid only after the process has ended: launch, call waitUntilExit, then read it. NSTask raises
// an exception when it is read while the process runs.
@property(readonly) int terminationStatus;
- (BOOL)launchAndReturnError:(out NSError* _Nullable* _Nullable)error;
- (void)waitUntilExit;
@end

typedef NS_ENUM(NSInteger, NSURLSessionResponseDisposition){
    // The data delegate's answer to didReceiveResponse. The body is held back until the completion
    // handler has been called with one of these.
    NSURLSessionResponseCancel = 0,
    NSURLSessionResponseAllow = 1,
    NSURLSessionResponseBecomeDownload = 2,
    NSURLSessionResponseBecomeStream = 3,
};

// A session copies its configuration when it is created, so the properties must be set before
// sessionWithConfiguration; later changes do not reach that session.
@interface NSURLSessionConfiguration : NSObject <NSCopying>
@property(class, readonly, strong) NSURLSessionConfiguration* ephemeralSessionConfiguration;
// Nil in this property and the next two leaves the session without a cache, a cookie store or a
// credential store.
@property(nullable, strong) NSURLCache* URLCache;
@property(nullable, strong) NSHTTPCookieStorage* HTTPCookieStorage;
@property(nullable, strong) NSURLCredentialStorage* URLCredentialStorage;
@property NSURLRequestCachePolicy requestCachePolicy;
// Limits the wait for more data and starts again whenever some arrives, so it does not bound a
// slow but steady transfer.
@property NSTimeInterval timeoutIntervalForRequest;
// Limits the transfer as a whole, which ends even one that trickles fast enough to keep renewing
// the request timeout.
@property NSTimeInterval timeoutIntervalForResource;
@end

@interface NSURLSessionTask : NSObject <NSCopying>
- (void)resume;
- (void)cancel;
@end

@interface NSURLSessionDataTask : NSURLSessionTask
@end

@class NSURLSession;

// The task and data protocols build on this one, so a single object passed as the session's
// delegate can receive the callbacks of all three. The optional ones are looked up at run time. A
// callback's completion handler has to be called for the task to go on; nil given to the
// redirection handler refuses the redirect. The session holds its delegate strongly until it is
// invalidated.
@protocol NSURLSessionDelegate <NSObject>
@end

@protocol NSURLSessionTaskDelegate <NSURLSessionDelegate>
@optional
- (void)URLSession:(NSURLSession*)session
                          task:(NSURLSessionTask*)task
    willPerformHTTPRedirection:(NSHTTPURLResponse*)response
                    newRequest:(NSURLRequest*)request
             completionHandler:(void (^)(NSURLRequest* _Nullable))completionHandler;
- (void)URLSession:(NSURLSession*)session task:(NSURLSessionTask*)task didCompleteWithError:(nullable NSError*)error;
@end

@protocol NSURLSessionDataDelegate <NSURLSessionTaskDelegate>
@optional
- (void)URLSession:(NSURLSession*)session
              dataTask:(NSURLSessionDataTask*)dataTask
    didReceiveResponse:(NSURLResponse*)response
     completionHandler:(void (^)(NSURLSessionResponseDisposition disposition))completionHandler;
- (void)URLSession:(NSURLSession*)session dataTask:(NSURLSessionDataTask*)dataTask didReceiveData:(NSData*)data;
@end

@interface NSURLSession : NSObject
+ (NSURLSession*)sessionWithConfiguration:(NSURLSessionConfiguration*)configuration
                                 delegate:(nullable id<NSURLSessionDelegate>)delegate
                            delegateQueue:(nullable NSOperationQueue*)queue;
- (NSURLSessionDataTask*)dataTaskWithURL:(NSURL*)url;
- (void)finishTasksAndInvalidate;
@end

NS_ASSUME_NONNULL_END
