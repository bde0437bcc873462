/*
 * Turns requests and results into records and back, and writes bytes out to a descriptor. The
 * encoders build every record through appendField; the parsers split it with fieldsOf, then check
 * the leading word and the field count before reading the other fields. The outcome table serves
 * both encodeResult and parseResult, so the two directions cannot drift apart. Nothing is kept
 * between calls.
 */
#include "banks/hosted_bank_exchange.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace lirex::hosted {
namespace {

constexpr size_t kMaxDecimalDigits = 20;  // UINT64_MAX has 20

constexpr const char* kDownloadWord = "download";
constexpr const char* kUnpackWord = "unpack";
// The counts include the leading command word and must match what encodeRequest appends.
constexpr size_t kDownloadFields = 6;
constexpr size_t kUnpackFields = 5;
constexpr size_t kResultFields = 2;

struct OutcomeWord {
  HelperOutcome outcome;
  const char* word;
  HelperCommand command;
};
// The command column lets parseResult turn down a known word that answers the wrong command, such
// as "unpacked" after a download.
constexpr OutcomeWord kOutcomeWords[] = {
    {HelperOutcome::downloaded, "downloaded", HelperCommand::download},
    {HelperOutcome::refused, "refused", HelperCommand::download},
    {HelperOutcome::unpacked, "unpacked", HelperCommand::unpack},
    {HelperOutcome::cannotStart, "cannot-start", HelperCommand::unpack},
    {HelperOutcome::notReadable, "not-readable", HelperCommand::unpack},
};

void appendField(std::string& out, std::string_view field) {
  // A NUL inside the text would end the field early and shift all those after it, so the text is
  // cut there.
  out.append(field.substr(0, field.find('\0')));
  out.push_back('\0');
}

void appendNumber(std::string& out, uint64_t value) { appendField(out, std::to_string(value)); }

// The fields of a record whose every field ends in a NUL; empty for bytes
// that do not end in one.
std::vector<std::string_view> fieldsOf(std::string_view bytes) {
  // The views point into bytes and live no longer than it does. The final NUL checked below
  // guarantees that each search in the loop finds an end; two NULs in a row give an empty field.
  std::vector<std::string_view> fields;
  if (bytes.empty() || bytes.back() != '\0') return fields;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\0', start);
    fields.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// Takes "0" but not "007", "+7" or an empty text. The limit must be at least 9, or the subtraction
// in the overflow check would wrap; value may hold a partial result on failure.
bool parseNumber(std::string_view text, uint64_t limit, uint64_t& value) {
  if (text.empty() || text.size() > kMaxDecimalDigits || (text.size() > 1 && text[0] == '0')) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tests value * 10 + digit against the limit without overflowing. With a limit of 25 and value
    // 2, digit 5 passes since (25 - 5) / 10 is 2, while digit 6 gives 1 and is refused.
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool parseSeconds(std::string_view text, long& seconds) {
  uint64_t value = 0;
  if (!parseNumber(text, static_cast<uint64_t>(LONG_MAX), value)) return false;
  seconds = static_cast<long>(value);
  return true;
}

// Bytes above 127 fail whether char is signed or not: they are either negative or greater than
// '~'.
bool isPrintable(char c) { return c >= ' ' && c <= '~'; }

bool isReason(std::string_view text) {
  if (text.empty() || text.size() > kMaxReasonBytes) return false;
  for (char c : text) {
    if (!isPrintable(c)) return false;
  }
  return true;
}

}  // namespace

std::string encodeRequest(const DownloadRequest& request) {
  std::string out;
  appendField(out, kDownloadWord);
  appendField(out, request.url);
  appendField(out, request.caFile);
  // A negative time-out becomes 0; cast directly, it would turn into a huge number that
  // parseSeconds refuses.
  appendNumber(out, static_cast<uint64_t>(request.requestTimeoutSeconds < 0 ? 0 : request.requestTimeoutSeconds));
  appendNumber(out, static_cast<uint64_t>(request.totalTimeoutSeconds < 0 ? 0 : request.totalTimeoutSeconds));
  appendNumber(out, request.maxArchiveBytes);
  return out;
}

std::string encodeRequest(const UnpackRequest& request) {
  std::string out;
  appendField(out, kUnpackWord);
  appendField(out, request.archivePath);
  appendField(out, request.folder);
  appendNumber(out, request.maxEntries);
  appendNumber(out, request.maxUnpackedBytes);
  return out;
}

bool parseRequest(std::string_view bytes, HelperRequest& request) {
  if (bytes.size() > kMaxRequestBytes) return false;
  const std::vector<std::string_view> fields = fieldsOf(bytes);
  if (fields.empty()) return false;
  if (fields[0] == kDownloadWord && fields.size() == kDownloadFields) {
    request.command = HelperCommand::download;
    DownloadRequest& download = request.download;
    download.url = fields[1];
    download.caFile = fields[2];
    return parseSeconds(fields[3], download.requestTimeoutSeconds) &&
           parseSeconds(fields[4], download.totalTimeoutSeconds) &&
           parseNumber(fields[5], UINT64_MAX, download.maxArchiveBytes);
  }
  if (fields[0] == kUnpackWord && fields.size() == kUnpackFields) {
    request.command = HelperCommand::unpack;
    UnpackRequest& unpack = request.unpack;
    unpack.archivePath = fields[1];
    unpack.folder = fields[2];
    // Both paths must be present, whereas a download's texts may be empty here: an empty caFile
    // leaves libcurl's default in place.
    return !unpack.archivePath.empty() && !unpack.folder.empty() &&
           parseNumber(fields[3], UINT64_MAX, unpack.maxEntries) &&
           parseNumber(fields[4], UINT64_MAX, unpack.maxUnpackedBytes);
  }
  return false;
}

std::string encodeResult(const HelperResult& result) {
  std::string out;
  for (const OutcomeWord& entry : kOutcomeWords) {
    if (entry.outcome == result.outcome) appendField(out, entry.word);
  }
  if (result.outcome != HelperOutcome::refused) {
    // The empty second field is still written, because parseResult insists on exactly two.
    appendField(out, "");
    return out;
  }
  std::string reason = result.reason.empty() ? std::string("download failed") : result.reason.substr(0, kMaxReasonBytes);
  for (char& c : reason) {
    if (!isPrintable(c)) c = '?';
  }
  appendField(out, reason);
  return out;
}

bool parseResult(std::string_view bytes, HelperCommand command, HelperResult& result) {
  if (bytes.size() > kMaxResultBytes) return false;
  const std::vector<std::string_view> fields = fieldsOf(bytes);
  if (fields.size() != kResultFields) return false;
  for (const OutcomeWord& entry : kOutcomeWords) {
    if (fields[0] != entry.word || entry.command != command) continue;
    const bool refused = entry.outcome == HelperOutcome::refused;
    // A refusal must carry a well-formed reason and any other outcome must carry none; result is
    // left untouched on failure.
    if (refused ? !isReason(fields[1]) : !fields[1].empty()) return false;
    result.outcome = entry.outcome;
    result.reason = fields[1];
    return true;
  }
  return false;
}

bool writeWhole(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(descriptor, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, since retrying it could loop forever. After a short
    // write, say 4 of 10 bytes, the loop goes on with the remaining 6.
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return true;
}

}  // namespace lirex::hosted
