// macOS: the per-user Application Support folder, the transfer through an
// ephemeral URL session (no cache, cookies or stored credentials; redirects
// only to https) and unpacking with the system's ditto. Built with ARC.
#include "banks/hosted_bank_platform.h"

#include "banks/hosted_bank_settings.h"
#include "pendula/build_settings.h"

#import <Foundation/Foundation.h>

#include <cstdint>
#include <filesystem>

#define LirexHostedBankTransfer PENDULA_OBJC_CLASS(LirexHostedBankTransfer)

// Collects one transfer's answer on the session's own queue; the caller
// waits on `done`, which also orders these writes before its reads.
@interface LirexHostedBankTransfer : NSObject <NSURLSessionDataDelegate>
@property(nonatomic, strong) NSMutableData* body;
@property(nonatomic, strong) NSError* failure;
@property(nonatomic) NSInteger status;
@property(nonatomic) BOOL answeredHttp;
@property(nonatomic) BOOL overLimit;
@property(nonatomic) uint64_t limit;
@property(nonatomic, strong) dispatch_semaphore_t done;
@end

@implementation LirexHostedBankTransfer

- (void)URLSession:(NSURLSession*)session
                          task:(NSURLSessionTask*)task
    willPerformHTTPRedirection:(NSHTTPURLResponse*)response
                    newRequest:(NSURLRequest*)request
             completionHandler:(void (^)(NSURLRequest*))completionHandler {
  // Declining hands back the redirect itself, which then fails as a status.
  const BOOL https = [request.URL.scheme caseInsensitiveCompare:@"https"] == NSOrderedSame;
  completionHandler(https ? request : nil);
}

- (void)URLSession:(NSURLSession*)session
              dataTask:(NSURLSessionDataTask*)dataTask
    didReceiveResponse:(NSURLResponse*)response
     completionHandler:(void (^)(NSURLSessionResponseDisposition))completionHandler {
  if ([response isKindOfClass:[NSHTTPURLResponse class]]) {
    self.answeredHttp = YES;
    self.status = ((NSHTTPURLResponse*)response).statusCode;
  }
  if (!self.body) self.body = [NSMutableData data];
  completionHandler(NSURLSessionResponseAllow);
}

- (void)URLSession:(NSURLSession*)session dataTask:(NSURLSessionDataTask*)dataTask didReceiveData:(NSData*)data {
  if (self.body.length + data.length > self.limit) {
    self.overLimit = YES;
    [dataTask cancel];
    return;
  }
  [self.body appendData:data];
}

- (void)URLSession:(NSURLSession*)session task:(NSURLSessionTask*)task didCompleteWithError:(NSError*)error {
  self.failure = error;
  dispatch_semaphore_signal(self.done);
}

@end

namespace lirex::hosted {
namespace {

namespace fs = std::filesystem;

constexpr auto kExecuteBits = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// ditto cannot be told to refuse links or to cap an archive, so what it
// unpacked (the archive itself aside) is checked afterwards: plain files and
// folders only, within the caps, and no file executable.
bool acceptUnpacked(const fs::path& archive, const std::string& folder) {
  const HostedBankSettings& settings = hostedBankSettings();
  uint64_t entries = 0;
  uint64_t bytes = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path() == archive) continue;
    const fs::file_status status = it->symlink_status(error);
    if (error || ++entries > settings.maxEntries) return false;
    if (fs::is_directory(status)) continue;
    if (!fs::is_regular_file(status)) return false;
    bytes += it->file_size(error);
    if (error || bytes > settings.maxUnpackedBytes) return false;
    fs::permissions(it->path(), kExecuteBits, fs::perm_options::remove | fs::perm_options::nofollow, error);
    if (error) return false;
  }
  return !error;
}

}  // namespace

std::string userDataFolder() {
  @autoreleasepool {
    NSURL* folder = [NSFileManager.defaultManager URLsForDirectory:NSApplicationSupportDirectory
                                                         inDomains:NSUserDomainMask]
                        .firstObject;
    return folder ? std::string(folder.fileSystemRepresentation) : std::string();
  }
}

bool downloadHttpsBody(const std::string& url, std::string& body, std::string& error) {
  body.clear();
  @autoreleasepool {
    NSString* text = [NSString stringWithUTF8String:url.c_str()];
    NSURL* address = text ? [NSURL URLWithString:text] : nil;
    if (!address) {
      error = "hosted bank url is not a valid URL";
      return false;
    }
    if (!address.scheme || [address.scheme caseInsensitiveCompare:@"https"] != NSOrderedSame) {
      error = "hosted banks must be served over https";
      return false;
    }
    const HostedBankSettings& settings = hostedBankSettings();
    NSURLSessionConfiguration* configuration = NSURLSessionConfiguration.ephemeralSessionConfiguration;
    configuration.URLCache = nil;
    configuration.HTTPCookieStorage = nil;
    configuration.URLCredentialStorage = nil;
    configuration.requestCachePolicy = NSURLRequestReloadIgnoringLocalCacheData;
    configuration.timeoutIntervalForRequest = settings.requestTimeoutSeconds;
    configuration.timeoutIntervalForResource = settings.totalTimeoutSeconds;
    LirexHostedBankTransfer* transfer = [LirexHostedBankTransfer new];
    transfer.limit = settings.maxArchiveBytes;
    transfer.done = dispatch_semaphore_create(0);
    NSURLSession* session = [NSURLSession sessionWithConfiguration:configuration delegate:transfer delegateQueue:nil];
    [[session dataTaskWithURL:address] resume];
    dispatch_semaphore_wait(transfer.done, DISPATCH_TIME_FOREVER);
    // The session keeps its delegate until it is invalidated.
    [session finishTasksAndInvalidate];
    if (transfer.overLimit) {
      error = "the hosted bank archive is larger than " + std::to_string(settings.maxArchiveBytes) + " bytes";
      return false;
    }
    if (transfer.failure) {
      const char* description = transfer.failure.localizedDescription.UTF8String;
      error = description ? description : "download failed";
      return false;
    }
    if (transfer.answeredHttp && transfer.status != 200) {
      error = "HTTP " + std::to_string(static_cast<long>(transfer.status));
      return false;
    }
    if (!transfer.body) {
      error = "download failed";
      return false;
    }
    if (transfer.body.length > 0) body.assign(static_cast<const char*>(transfer.body.bytes), transfer.body.length);
    return true;
  }
}

UnpackResult unpackZip(const std::string& archivePath, const std::string& folder) {
  @autoreleasepool {
    NSString* archive = [NSString stringWithUTF8String:archivePath.c_str()];
    NSString* destination = [NSString stringWithUTF8String:folder.c_str()];
    if (!archive || !destination) return UnpackResult::cannotStart;
    NSTask* ditto = [NSTask new];
    ditto.executableURL = [NSURL fileURLWithPath:@"/usr/bin/ditto"];
    ditto.arguments = @[ @"-x", @"-k", archive, destination ];
    // Discarded without a pipe that could fill up and stall the tool.
    ditto.standardOutput = NSFileHandle.fileHandleWithNullDevice;
    ditto.standardError = NSFileHandle.fileHandleWithNullDevice;
    if (![ditto launchAndReturnError:nil]) return UnpackResult::cannotStart;
    [ditto waitUntilExit];
    if (ditto.terminationStatus != 0) return UnpackResult::notReadable;
    return acceptUnpacked(archivePath, folder) ? UnpackResult::unpacked : UnpackResult::notReadable;
  }
}

}  // namespace lirex::hosted
