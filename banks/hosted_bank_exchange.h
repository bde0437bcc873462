// What the module and the hosted-bank helper (Linux) tell each other. The
// module writes one request; the helper answers with one result record and,
// for a download, the body. Both records are short fields each ended by a
// NUL byte, in a fixed order, and are read strictly: a record with a field
// too many or too few, a number that is not plain decimal, or an answer the
// request does not allow is no record at all. A result can only accept or
// refuse; its one text is a reason to report, printable ASCII and bounded.
//
// [any thread, may allocate]
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lirex::hosted {

// The helper's file name, beside the module in the bundle.
constexpr const char* kHostedBankHelperName = "pendula-hosted-bank";

// The helper's descriptors: the request to read, the result record and the
// body to write (the body only for a download).
constexpr int kRequestDescriptor = 3;
constexpr int kResultDescriptor = 4;
constexpr int kBodyDescriptor = 5;

constexpr size_t kMaxRequestBytes = 1 << 20;
constexpr size_t kMaxResultBytes = 4096;
constexpr size_t kMaxReasonBytes = 1024;

struct DownloadRequest {
  std::string url;
  std::string caFile;
  long requestTimeoutSeconds = 0;
  long totalTimeoutSeconds = 0;
  uint64_t maxArchiveBytes = 0;
};

struct UnpackRequest {
  std::string archivePath;
  std::string folder;
  uint64_t maxEntries = 0;
  uint64_t maxUnpackedBytes = 0;
};

enum class HelperCommand { download, unpack };

struct HelperRequest {
  HelperCommand command = HelperCommand::download;
  DownloadRequest download;  // for HelperCommand::download
  UnpackRequest unpack;      // for HelperCommand::unpack
};

// Texts are cut at a NUL byte, as a C string would be.
std::string encodeRequest(const DownloadRequest& request);
std::string encodeRequest(const UnpackRequest& request);
// False, with request unspecified, for anything but one whole request.
bool parseRequest(std::string_view bytes, HelperRequest& request);

// A download ends downloaded (the body is complete) or refused with its
// reason; an unpacking ends with one of the other three.
enum class HelperOutcome { downloaded, refused, unpacked, cannotStart, notReadable };

struct HelperResult {
  HelperOutcome outcome = HelperOutcome::refused;
  std::string reason;  // refused only; never empty there
};

// A reason is made printable (other bytes become '?') and cut to
// kMaxReasonBytes; an empty one becomes "download failed".
std::string encodeResult(const HelperResult& result);
// False for anything but one whole result that the command may give.
bool parseResult(std::string_view bytes, HelperCommand command, HelperResult& result);

// Writes all of bytes to the descriptor, through interruptions and short
// writes; false when the descriptor takes no more.
bool writeWhole(int descriptor, std::string_view bytes);

}  // namespace lirex::hosted
