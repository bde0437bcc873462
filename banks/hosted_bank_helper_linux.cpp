// Linux: the hosted-bank transfer and the zip extractor run in the helper
// beside the module (pendula-hosted-bank, banks/hosted_bank_helper/), so that
// neither libcurl nor libarchive is loaded into the host, and a fault in
// their parsers ends the helper, not the host. Each step starts the helper
// once, hands it its request, reads what it answers and reaps it; a helper
// that runs past its time is killed. Whatever the helper does, the answer
// here is one of the step's own outcomes: a record that does not parse, an
// exit status other than 0, a body longer than asked for or a helper that
// cannot be started all count as a failure with the step's usual text.
#include "banks/hosted_bank_platform.h"

#include "banks/hosted_bank_exchange.h"
#include "banks/hosted_bank_settings.h"
#include "diagnostics/module_image.h"
#include "subprocess/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

namespace lirex::hosted {
namespace {

using Clock = std::chrono::steady_clock;

// A download's own time-outs end it inside the helper; this much more lets
// the helper start and report before it is killed.
constexpr std::chrono::seconds kDownloadGrace{5};
constexpr size_t kReadChunkBytes = 64 * 1024;
constexpr const char* kDownloadFailed = "download failed";

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void reset(int next = -1) {
    if (fd >= 0) close(fd);
    fd = next;
  }
  int get() const { return fd; }

 private:
  int fd;
};

// The request in an anonymous file the helper reads from its start: written
// whole before the helper runs, so that nothing here waits for it to read.
bool requestFile(const std::string& request, Descriptor& file) {
  file.reset(memfd_create("pendula-hosted-bank-request", MFD_CLOEXEC));
  return file.get() >= 0 && writeWhole(file.get(), request) && lseek(file.get(), 0, SEEK_SET) == 0;
}

bool pipeTo(Descriptor& readEnd, Descriptor& writeEnd) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd.reset(ends[0]);
  writeEnd.reset(ends[1]);
  return fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) == 0;
}

struct HelperAnswer {
  std::string record;
  std::string body;
  bool started = false;
  bool tooLong = false;  // the record or the body ran past its bound
  bool ended = false;    // the helper ended in time, with exit status 0 as far as is known
};

// Appends what the descriptor holds now; false once it is at its end (or
// failed). Past limit it stops reading and marks the answer too long.
bool drain(int fd, std::string& into, uint64_t limit, HelperAnswer& answer) {
  char chunk[kReadChunkBytes];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == EAGAIN;
    if (got == 0) return false;
    if (static_cast<uint64_t>(got) > limit - into.size()) {
      answer.tooLong = true;
      return false;
    }
    into.append(chunk, static_cast<size_t>(got));
  }
}

// Runs the helper on request until it has closed its result (and body)
// and exited, or until the deadline; bodyLimit is 0 for a step without a
// body.
HelperAnswer runHelper(const std::string& request, uint64_t bodyLimit, Clock::time_point deadline) {
  HelperAnswer answer;
  const std::string program = hostedBankHelperPath();
  Descriptor requestIn, resultOut, resultIn, bodyOut, bodyIn;
  // A missing helper is told apart before the spawn, which not every
  // system reports (an emulator's vfork loses the exec error).
  if (program.empty() || access(program.c_str(), X_OK) != 0 || !requestFile(request, requestIn) ||
      !pipeTo(resultIn, resultOut) || !pipeTo(bodyIn, bodyOut)) {
    return answer;
  }
  HelperProcess process("the hosted bank helper");
  std::string error;
  if (!process.start(program, {}, {requestIn.get(), resultOut.get(), bodyOut.get()}, error)) return answer;
  answer.started = true;
  resultOut.reset();
  bodyOut.reset();
  requestIn.reset();
  bool resultOpen = true;
  bool bodyOpen = true;
  while ((resultOpen || bodyOpen) && !answer.tooLong) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return answer;  // the process is killed and reaped on the way out
    pollfd watched[2] = {{resultIn.get(), POLLIN, 0}, {bodyIn.get(), POLLIN, 0}};
    const int ready = poll(watched, 2, static_cast<int>(std::min<long long>(left, INT32_MAX)));
    if (ready < 0 && errno != EINTR) return answer;
    if (ready <= 0) continue;
    if (resultOpen && watched[0].revents) resultOpen = drain(resultIn.get(), answer.record, kMaxResultBytes, answer);
    if (bodyOpen && watched[1].revents) bodyOpen = drain(bodyIn.get(), answer.body, bodyLimit, answer);
    if (!resultOpen) resultIn.reset();
    if (!bodyOpen) bodyIn.reset();
  }
  if (answer.tooLong) return answer;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  const std::string status = process.endedStatus(static_cast<int>(std::clamp<long long>(left, 0, INT32_MAX)));
  // A host that ignores SIGCHLD has the helper reaped for it; its status is
  // then unknown, and its whole record has to do.
  answer.ended = status == kHelperExitedCleanly || status == kHelperReapedElsewhere;
  return answer;
}

}  // namespace

std::string hostedBankHelperPath() {
  const std::string& configured = hostedBankSettings().helperProgram;
  if (!configured.empty()) return configured;
  const std::string module = moduleImagePath(reinterpret_cast<const void*>(&hostedBankHelperPath));
  if (module.empty()) return {};
  return (std::filesystem::path(module).parent_path() / kHostedBankHelperName).string();
}

bool downloadHttpsBody(const std::string& url, std::string& body, std::string& error) {
  body.clear();
  const HostedBankSettings& settings = hostedBankSettings();
  DownloadRequest request{url, settings.caFile, settings.requestTimeoutSeconds, settings.totalTimeoutSeconds,
                          settings.maxArchiveBytes};
  const auto deadline = Clock::now() + std::chrono::seconds(std::max(0L, settings.totalTimeoutSeconds)) + kDownloadGrace;
  HelperAnswer answer = runHelper(encodeRequest(request), settings.maxArchiveBytes, deadline);
  HelperResult result;
  if (!answer.ended || !parseResult(answer.record, HelperCommand::download, result)) {
    error = kDownloadFailed;
    return false;
  }
  if (result.outcome != HelperOutcome::downloaded) {
    error = result.reason;
    return false;
  }
  body = std::move(answer.body);
  return true;
}

UnpackResult unpackZip(const std::string& archivePath, const std::string& folder) {
  const HostedBankSettings& settings = hostedBankSettings();
  const UnpackRequest request{archivePath, folder, settings.maxEntries, settings.maxUnpackedBytes};
  const auto deadline = Clock::now() + std::chrono::seconds(std::max(0L, settings.unpackTimeoutSeconds));
  const HelperAnswer answer = runHelper(encodeRequest(request), 0, deadline);
  if (!answer.started) return UnpackResult::cannotStart;
  HelperResult result;
  // A helper that fails or runs too long was beaten by the archive.
  if (!answer.ended || !answer.body.empty() || !parseResult(answer.record, HelperCommand::unpack, result))
    return UnpackResult::notReadable;
  switch (result.outcome) {
    case HelperOutcome::unpacked:
      return UnpackResult::unpacked;
    case HelperOutcome::cannotStart:
      return UnpackResult::cannotStart;
    default:
      return UnpackResult::notReadable;
  }
}

}  // namespace lirex::hosted
