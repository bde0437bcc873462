// The records between the module and the hosted-bank helper: requests come
// back as written, and anything but one whole record is refused.
#include "banks/hosted_bank_exchange.h"

#include <gtest/gtest.h>

#include <string>

namespace lirex::hosted {
namespace {

using namespace std::string_literals;

// Parses both kinds of request into the same HelperRequest, so the second half also shows that a
// reused object takes on the new command.
TEST(HostedBankExchange, RequestsComeBackAsWritten) {
  // The space in the URL has to survive, because NUL bytes and not blanks separate the fields.
  const DownloadRequest download{"https://packs.example/a b.zip?x=1", "/certs/ca.pem", 30, 300, uint64_t{1} << 30};
  HelperRequest parsed;
  ASSERT_TRUE(parseRequest(encodeRequest(download), parsed));
  EXPECT_EQ(parsed.command, HelperCommand::download);
  EXPECT_EQ(parsed.download.url, download.url);
  EXPECT_EQ(parsed.download.caFile, download.caFile);
  EXPECT_EQ(parsed.download.requestTimeoutSeconds, 30);
  EXPECT_EQ(parsed.download.totalTimeoutSeconds, 300);
  EXPECT_EQ(parsed.download.maxArchiveBytes, download.maxArchiveBytes);

  // UINT64_MAX is 18446744073709551615, the largest number a record can carry; the refusal test
  // below tries the next one up.
  const UnpackRequest unpack{"/cache/x.staging-1/bank.zip", "/cache/x.staging-1", 100000, UINT64_MAX};
  ASSERT_TRUE(parseRequest(encodeRequest(unpack), parsed));
  EXPECT_EQ(parsed.command, HelperCommand::unpack);
  EXPECT_EQ(parsed.unpack.archivePath, unpack.archivePath);
  EXPECT_EQ(parsed.unpack.folder, unpack.folder);
  EXPECT_EQ(parsed.unpack.maxEntries, 100000u);
  EXPECT_EQ(parsed.unpack.maxUnpackedBytes, UINT64_MAX);

  // A text ends at a NUL byte, as a C string does.
  ASSERT_TRUE(parseRequest(encodeRequest(DownloadRequest{"https://a/\0../b"s, "", 1, 2, 3}), parsed));
  // The s suffix keeps the bytes after the embedded NUL. They are dropped by the time the record
  // is parsed and do not become a field of their own, which would shift the numbers after them.
  EXPECT_EQ(parsed.download.url, "https://a/");
}

// A request is its command and then its fields, each ended by a NUL. A download has five: URL, CA
// file, two timeouts and the size limit. An unpacking has four: archive, folder, entry limit and
// size limit. The CA file may be empty, the archive path may not.
TEST(HostedBankExchange, RefusesAnythingButOneWholeRequest) {
  // The literals are split before digits because \0 followed by 1 would be read as the single
  // octal escape \01.
  const std::string cases[] = {
      ""s,
      "download\0https://a\0\0" "1\0" "2\0"s,             // a field too few
      "download\0https://a\0\0" "1\0" "2\0" "3\0x\0"s,    // a field too many
      "download\0https://a\0\0" "1\0" "2\0" "3"s,         // no last NUL
      "download\0https://a\0\0" "+1\0" "2\0" "3\0"s,      // a sign
      "download\0https://a\0\0" "01\0" "2\0" "3\0"s,      // a leading zero
      "download\0https://a\0\0" "1\0" "\0" "3\0"s,        // an empty number
      "download\0https://a\0\0" "1\0" "2\0" "18446744073709551616\0"s,  // past 64 bits
      "download\0https://a\0\0" "9223372036854775808\0" "2\0" "3\0"s,  // past a long
      "unpack\0\0/f\0" "1\0" "2\0"s,                       // no archive
      "unpack\0/a.zip\0/f\0" "1 \0" "2\0"s,               // a space
      "fetch\0https://a\0\0" "1\0" "2\0" "3\0"s,          // an unknown command
  };
  for (const std::string& bytes : cases) {
    // PrintToString escapes NUL bytes, so a failure shows the whole record and not just the text
    // up to the first NUL.
    SCOPED_TRACE(::testing::PrintToString(bytes));
    HelperRequest request;
    EXPECT_FALSE(parseRequest(bytes, request));
  }
  HelperRequest request;
  // The URL alone is kMaxRequestBytes long, so the command and the other fields push a well-formed
  // record past the bound.
  EXPECT_FALSE(parseRequest(encodeRequest(DownloadRequest{std::string(kMaxRequestBytes, 'a'), "", 1, 2, 3}), request));
}

// A result is two NUL-ended fields, the outcome and a reason that may not be empty for a refusal.
// The command is passed to parseResult because an outcome of the other command has to be refused
// too.
TEST(HostedBankExchange, AResultIsOneOutcomeTheCommandMayGive) {
  const struct {
    std::string bytes;
    HelperCommand command;
    bool accepted;
    HelperOutcome outcome;
    const char* reason;
  } cases[] = {
      {"downloaded\0\0"s, HelperCommand::download, true, HelperOutcome::downloaded, ""},
      {"refused\0HTTP 404\0"s, HelperCommand::download, true, HelperOutcome::refused, "HTTP 404"},
      {"unpacked\0\0"s, HelperCommand::unpack, true, HelperOutcome::unpacked, ""},
      {"cannot-start\0\0"s, HelperCommand::unpack, true, HelperOutcome::cannotStart, ""},
      {"not-readable\0\0"s, HelperCommand::unpack, true, HelperOutcome::notReadable, ""},
      {"unpacked\0\0"s, HelperCommand::download, false, {}, ""},
      {"downloaded\0\0"s, HelperCommand::unpack, false, {}, ""},
      {"refused\0\0"s, HelperCommand::download, false, {}, ""},
      {"refused\0tab\there\0"s, HelperCommand::download, false, {}, ""},
      {"refused\0caf\xc3\xa9\0"s, HelperCommand::download, false, {}, ""},
      {"refused\0"s + std::string(kMaxReasonBytes + 1, 'a') + "\0"s, HelperCommand::download, false, {}, ""},
      {"downloaded\0\0\0"s, HelperCommand::download, false, {}, ""},
      {"downloaded\0"s, HelperCommand::download, false, {}, ""},
      {"Downloaded\0\0"s, HelperCommand::download, false, {}, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.bytes));
    HelperResult result;
    // Fatal on a mismatch, since the checks below would otherwise read a result that was never
    // filled in.
    ASSERT_EQ(parseResult(row.bytes, row.command, result), row.accepted);
    if (!row.accepted) continue;
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.reason, row.reason);
  }
}

// parseResult refuses a reason that is empty, unprintable or too long, so encodeResult has to mend
// the text first. The newline and the byte 0xff each become one question mark, and 50 bytes too
// many are cut off.
TEST(HostedBankExchange, AReasonIsWrittenPrintableAndBounded) {
  HelperResult parsed;
  const std::string longReason(kMaxReasonBytes + 50, 'x');
  const struct {
    std::string reason;
    std::string written;
  } cases[] = {
      {"Could not resolve host: packs.invalid", "Could not resolve host: packs.invalid"},
      {"line\nbreak \xff", "line?break ?"},
      {"", "download failed"},
      {longReason, longReason.substr(0, kMaxReasonBytes)},
  };
  for (const auto& row : cases) {
    ASSERT_TRUE(parseResult(encodeResult({HelperOutcome::refused, row.reason}), HelperCommand::download, parsed));
    EXPECT_EQ(parsed.reason, row.written);
  }
}

}  // namespace
}  // namespace lirex::hosted
