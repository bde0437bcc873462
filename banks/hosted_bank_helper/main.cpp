// pendula-hosted-bank: the hosted-bank download and unpacking, in a process
// of their own, so that TLS, HTTP and zip parsing of data from the network
// run neither inside the host nor with its libraries. The module starts it
// for one step of one fetch (banks/hosted_bank_helper_linux.cpp): it reads
// the request on descriptor 3, writes the body of a download to descriptor
// 5 and then its one result record to descriptor 4, and exits. A request it
// cannot read gets no record and exit status 2.
#include "banks/hosted_bank_exchange.h"
#include "banks/hosted_bank_helper/https_download.h"
#include "banks/hosted_bank_helper/zip_unpack.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace {

using namespace lirex::hosted;

constexpr int kUnreadableRequest = 2;
constexpr size_t kReadChunkBytes = 4096;

// The whole request, or false when it is longer than any request can be or
// cannot be read.
bool readRequest(std::string& bytes) {
  char chunk[kReadChunkBytes];
  for (;;) {
    const ssize_t got = read(kRequestDescriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(chunk, static_cast<size_t>(got));
    if (bytes.size() > kMaxRequestBytes) return false;
  }
}

HelperResult download(const DownloadRequest& request) {
  HelperResult result;
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    result.reason = "download failed";
    return result;
  }
  std::string error;
  const bool downloaded = downloadHttps(request, kBodyDescriptor, error);
  curl_global_cleanup();
  if (downloaded) return {HelperOutcome::downloaded, {}};
  result.reason = error;
  return result;
}

HelperResult unpack(const UnpackRequest& request) {
  switch (unpackZipArchive(request)) {
    case UnpackResult::unpacked:
      return {HelperOutcome::unpacked, {}};
    case UnpackResult::cannotStart:
      return {HelperOutcome::cannotStart, {}};
    case UnpackResult::notReadable:
      break;
  }
  return {HelperOutcome::notReadable, {}};
}

}  // namespace

int main() {
  // A module that has stopped reading ends a write with an error, not this
  // process with a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::string bytes;
  HelperRequest request;
  if (!readRequest(bytes) || !parseRequest(bytes, request)) return kUnreadableRequest;
  close(kRequestDescriptor);
  HelperResult result;
  if (request.command == HelperCommand::download) {
    result = download(request.download);
  } else {
    result = unpack(request.unpack);
  }
  // The body ends before the record, so a record always follows a whole body.
  close(kBodyDescriptor);
  return writeWhole(kResultDescriptor, encodeResult(result)) ? 0 : 1;
}
