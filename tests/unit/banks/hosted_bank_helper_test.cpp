// The module's side of the hosted-bank helper, against stand-in helpers
// (shell scripts) that answer as a faulty or hostile helper might: whatever
// one does, a step ends in one of its own outcomes with its usual texts, the
// request never shows on the command line, and a helper that does not end
// is killed at its deadline and reaped.
#include "banks/hosted_bank_exchange.h"
#include "banks/hosted_bank_platform.h"
#include "banks/hosted_bank_settings.h"
#include "tests/unit/banks/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lirex {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The text a download reports whenever the helper could not be run or gave no acceptable answer.
constexpr const char* kDownloadFailed = "download failed";

// The settings are shared by the whole process. Each test edits the fixture's own copy and
// publishes it, and TearDown publishes defaults so that nothing carries over to the next test.
class HostedBankHelperTest : public ::testing::Test {
 protected:
  void TearDown() override { setHostedBankSettingsForTesting(HostedBankSettings{}); }

  // Makes script the helper, with settings adjusted by the caller.
  HostedBankSettings& helperRunning(const std::string& script) {
    // The counter gives each script a file of its own (helper-1, helper-2 and so on), so a loop
    // over cases never rewrites an earlier script.
    const std::string path = folder.path() + "/helper-" + std::to_string(++scripts);
    // The unnamed stream closes at the end of this statement, so the script is complete and no
    // longer open for writing when it is run.
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(path, fs::perms::owner_all);
    settings.helperProgram = path;
    settings.totalTimeoutSeconds = 20;
    setHostedBankSettingsForTesting(settings);
    return settings;
  }

  // Needed after any change made through the reference helperRunning returns, because the settings
  // were published before the caller could adjust them.
  void apply() { setHostedBankSettingsForTesting(settings); }

  const TempFolder folder;
  HostedBankSettings settings;
  int scripts = 0;
};

// Gives an empty string for a file that cannot be opened, so a script that wrote nothing fails the
// comparison that follows.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// No child of this process is left, running or unreaped.
bool noChildLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST_F(HostedBankHelperTest, IsTheOneBesideTheModuleUnlessTestsNameOne) {
  // Linked into this test, the module's image is the test's own executable.
  const fs::path beside = fs::path(hosted::hostedBankHelperPath());
  EXPECT_EQ(beside.filename(), hosted::kHostedBankHelperName);
  // Compares the folders themselves and not their spelling, so a symbolic link on the way to
  // either one does no harm.
  EXPECT_TRUE(fs::equivalent(beside.parent_path(), fs::canonical("/proc/self/exe").parent_path()));
  helperRunning("exit 0");
  EXPECT_EQ(hosted::hostedBankHelperPath(), settings.helperProgram);
}

// The scripts show the descriptors: the request comes in on 3, the result record goes out on 4 and
// the body on 5. Success needs exit status 0, exactly one acceptable record and a body within the
// limit; whatever else happens becomes the usual failure text.
TEST_F(HostedBankHelperTest, ADownloadTakesOnlyAWholeCleanAnswer) {
  // Raw strings keep the backslashes, so it is the shell's printf that turns \000 into a NUL byte.
  const struct {
    const char* name;
    const char* script;
    std::string error;  // empty: downloaded
    std::string body;
  } cases[] = {
      {"a body, then its record", R"(printf 'PK body' >&5; exec 5>&-; printf 'downloaded\000\000' >&4)", "",
       "PK body"},
      {"a refusal with its reason", R"(printf 'refused\000HTTP 503\000' >&4)", "HTTP 503", ""},
      {"an exit status other than 0", R"(printf 'downloaded\000\000' >&4; exit 3)", kDownloadFailed, ""},
      {"a crash after the record", R"(printf 'downloaded\000\000' >&4; kill -SEGV $$)", kDownloadFailed, ""},
      {"no record", "exit 0", kDownloadFailed, ""},
      {"a field too many", R"(printf 'downloaded\000\000more\000' >&4)", kDownloadFailed, ""},
      {"a record cut short", R"(printf 'refused\000HTTP 503' >&4)", kDownloadFailed, ""},
      {"a reason with a control byte", R"(printf 'refused\000a\033[2Jb\000' >&4)", kDownloadFailed, ""},
      {"an empty reason", R"(printf 'refused\000\000' >&4)", kDownloadFailed, ""},
      {"a reason on success", R"(printf 'downloaded\000why\000' >&4)", kDownloadFailed, ""},
      {"an unpacking's outcome", R"(printf 'unpacked\000\000' >&4)", kDownloadFailed, ""},
      {"a record without end", "exec yes >&4", kDownloadFailed, ""},
      {"a body past the archive limit", R"(head -c 4096 /dev/zero >&5; printf 'downloaded\000\000' >&4)",
       kDownloadFailed, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The limit of 1024 bytes holds for each row: the 7 bytes of "PK body" fit, the 4096 zero
    // bytes do not.
    helperRunning(row.script).maxArchiveBytes = 1024;
    apply();
    // Preset so that an output the call should have written, but left alone, fails the comparison.
    std::string body = "stale";
    std::string error = "stale";
    const bool ok = hosted::downloadHttpsBody("https://packs.invalid/a.zip", body, error);
    EXPECT_EQ(ok, row.error.empty());
    if (ok) {
      EXPECT_EQ(body, row.body);
    } else {
      EXPECT_EQ(error, row.error);
    }
    // Checked in each row, because the helper has to be reaped after a crash or an endless record
    // as well.
    EXPECT_TRUE(noChildLeft());
  }
}

TEST_F(HostedBankHelperTest, TheRequestArrivesOnItsDescriptorNotTheCommandLine) {
  const std::string seen = folder.path() + "/seen";
  // Records the number of arguments, then copies descriptor 3 to a file. cat returns only at end
  // of file, so the module has to close its end of the request before this script can answer.
  helperRunning("printf '%s' \"$#\" > '" + seen + ".arguments'; cat <&3 > '" + seen +
                ".request'; printf 'refused\\000HTTP 404\\000' >&4");
  settings.caFile = "/etc/trusted.pem";
  settings.requestTimeoutSeconds = 7;
  apply();
  const std::string url = "https://packs.invalid/a.zip?token=secret";
  std::string body;
  std::string error;
  EXPECT_FALSE(hosted::downloadHttpsBody(url, body, error));
  EXPECT_EQ(error, "HTTP 404");
  // The shell's count leaves out the script's own name, so 0 means that nothing was passed besides
  // the program.
  EXPECT_EQ(readFile(seen + ".arguments"), "0");
  hosted::HelperRequest request;
  ASSERT_TRUE(hosted::parseRequest(readFile(seen + ".request"), request));
  EXPECT_EQ(request.command, hosted::HelperCommand::download);
  EXPECT_EQ(request.download.url, url);
  EXPECT_EQ(request.download.caFile, "/etc/trusted.pem");
  EXPECT_EQ(request.download.requestTimeoutSeconds, 7);
  EXPECT_EQ(request.download.totalTimeoutSeconds, 20);
  EXPECT_EQ(request.download.maxArchiveBytes, settings.maxArchiveBytes);
}

// There is no error text here, only the result. A helper's clean "cannot-start" and a helper that
// cannot be run both give cannotStart; an answer that is not acceptable gives notReadable. The
// archive named in the calls need not exist, since the scripts do not open it.
TEST_F(HostedBankHelperTest, AnUnpackingEndsInOneOfItsOwnOutcomes) {
  using hosted::UnpackResult;
  const struct {
    const char* name;
    const char* script;
    UnpackResult expected;
  } cases[] = {
      {"unpacked", R"(printf 'unpacked\000\000' >&4)", UnpackResult::unpacked},
      {"cannot start", R"(printf 'cannot-start\000\000' >&4)", UnpackResult::cannotStart},
      {"not readable", R"(printf 'not-readable\000\000' >&4)", UnpackResult::notReadable},
      {"a crash", "kill -SEGV $$", UnpackResult::notReadable},
      {"an exit status other than 0", R"(printf 'unpacked\000\000' >&4; exit 1)", UnpackResult::notReadable},
      {"a body", R"(printf 'x' >&5; printf 'unpacked\000\000' >&4)", UnpackResult::notReadable},
      {"a download's outcome", R"(printf 'downloaded\000\000' >&4)", UnpackResult::notReadable},
      {"a reason", R"(printf 'unpacked\000fine\000' >&4)", UnpackResult::notReadable},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    helperRunning(row.script);
    EXPECT_EQ(hosted::unpackZip(folder.path() + "/bank.zip", folder.path()), row.expected);
    EXPECT_TRUE(noChildLeft());
  }
  // With no program to run, unpacking can say that it could not start, while a download has only
  // its usual failure text.
  settings.helperProgram = folder.path() + "/no-such-helper";
  apply();
  EXPECT_EQ(hosted::unpackZip(folder.path() + "/bank.zip", folder.path()), UnpackResult::cannotStart);
  std::string body;
  std::string error;
  EXPECT_FALSE(hosted::downloadHttpsBody("https://packs.invalid/a.zip", body, error));
  EXPECT_EQ(error, kDownloadFailed);
}

TEST_F(HostedBankHelperTest, AHelperThatDoesNotEndIsKilledAtItsDeadlineAndReaped) {
  // The sleep takes the shell's place and ignores the polite signals.
  helperRunning("trap '' TERM HUP INT; exec sleep 60");
  settings.unpackTimeoutSeconds = 1;
  settings.totalTimeoutSeconds = 0;  // the download's deadline is then its grace alone
  apply();
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(hosted::unpackZip(folder.path() + "/bank.zip", folder.path()), hosted::UnpackResult::notReadable);
  // Leaves two seconds of slack over the 1-second deadline, yet is far below the 60 seconds of
  // sleep, so passing means the helper was killed.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  EXPECT_TRUE(noChildLeft());
  started = std::chrono::steady_clock::now();
  std::string body;
  std::string error;
  EXPECT_FALSE(hosted::downloadHttpsBody("https://packs.invalid/a.zip", body, error));
  EXPECT_EQ(error, kDownloadFailed);
  // With a total of 0 the wait consists of the grace alone, which together with the kill has to
  // stay under 8 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
  EXPECT_TRUE(noChildLeft());
}

}  // namespace
}  // namespace lirex
