/*
 * Fetches zip archives from a loopback HTTPS server through fetchHostedBank and checks both the
 * answer and what is left on disk. The suite makes one certificate; each fixture test then gets
 * its own temporary folder, cache and server, and trusts the certificate through the process-wide
 * settings. A typical test writes an archive with serve, pins the digest it returns, calls fetch
 * and compares folder listings. Settings and environment variables outlive a test, so they have to
 * be reset when it ends. The last test needs no server and checks where the cache folder ends up.
 */
#include "banks/hosted_bank.h"

#include "banks/hosted_bank_settings.h"
#include "banks/sha256.h"
#include "tests/unit/banks/loopback_https_server.h"
#include "tests/unit/banks/temp_folder.h"
#include "tests/unit/banks/zip_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

namespace lirex {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpsServer;
using testing::TempFolder;
using testing::ZipEntry;
using testing::zipArchive;

const std::string kManifest = R"({"format":"lirex-sound-pack/v1","id":"test"})";
// Hostile, oversized and unreadable archives all end in this one text, so a failure does not tell
// which check refused the archive.
const std::string kRefusedArchive = "the downloaded archive is not a readable zip";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every path below folder, relative to it; folders end in "/" and links in "@".
std::set<std::string> tree(const fs::path& folder) {
  // A sorted set, so comparisons do not depend on the order in which the file system lists
  // entries.
  std::set<std::string> paths;
  std::error_code error;
  // An error ends the walk instead of throwing, so a folder that does not exist gives an empty
  // set. Links are listed but not followed.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string relative = fs::relative(it->path(), folder).string();
    // Has to come before the folder check, because is_directory follows links and would list a
    // link to a folder with a slash.
    if (it->is_symlink()) {
      paths.insert(relative + "@");
    } else {
      paths.insert(relative + (it->is_directory() ? "/" : ""));
    }
  }
  return paths;
}

// The stale defaults reveal a fetch that leaves an output untouched: path has to be cleared on
// failure and error on success.
struct Fetched {
  bool ok = false;
  std::string path = "stale";
  std::string error = "stale";
};

Fetched fetch(const std::string& url, const std::string& pin) {
  Fetched fetched;
  fetched.ok = fetchHostedBank(url, pin, fetched.path, fetched.error);
  return fetched;
}

std::string upperCase(std::string text) {
  // toupper is undefined for negative values other than EOF, and char may be signed, hence the
  // step through unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class HostedBankTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certs = std::make_unique<TempFolder>();
    certFolder = certs->path();
    // Only the outcome is kept here. SetUp asserts it, so each test reports the reason when there
    // is no certificate.
    certificateMade = LoopbackHttpsServer::makeCertificate(certFolder);
  }
  static void TearDownTestSuite() { certs.reset(); }

  void SetUp() override {
    ASSERT_TRUE(certificateMade) << "the openssl command could not make a certificate";
    served = temp + "/served";
    fs::create_directories(served);
    // Set before the cache root is first asked for, so the banks land in the temporary folder and
    // not in the user's own data folder.
    setenv("XDG_DATA_HOME", (temp + "/data").c_str(), 1);
    setHostedBankSettingsForTesting(testSettings());
    server = std::make_unique<LoopbackHttpsServer>(served, certFolder);
    ASSERT_TRUE(server->running()) << "python3 could not start the loopback server";
    // Asking for the root also creates it. Listings taken later in a test therefore contain it
    // already, and a failed fetch can be expected to change nothing.
    root = hostedBankCacheRoot();
    ASSERT_EQ(root, temp + "/data/Lirex/banks");
  }

  void TearDown() override {
    server.reset();
    setHostedBankSettingsForTesting(HostedBankSettings{});
    unsetenv("XDG_DATA_HOME");
  }

  static HostedBankSettings testSettings() {
    HostedBankSettings settings;
    // Certificate checks stay on: the test certificate is named as the one to trust. Clearing this
    // field is enough to make the same server untrusted, which a failure case below uses.
    settings.caFile = LoopbackHttpsServer::certificatePath(certFolder);
    settings.requestTimeoutSeconds = 5;
    settings.totalTimeoutSeconds = 20;
#ifdef PENDULA_HOSTED_BANK_HELPER
    // Set by the build where a helper program is to be used; otherwise the field keeps its
    // default.
    settings.helperProgram = PENDULA_HOSTED_BANK_HELPER;
#endif
    return settings;
  }

  // Serves bytes as name and returns their digest.
  std::string serve(const std::string& name, const std::string& bytes) {
    // The stream closes at the end of the statement, so the server sees the complete file. Serving
    // a name again replaces the earlier file, which lets loops reuse pack.zip.
    std::ofstream(served + "/" + name, std::ios::binary) << bytes;
    return sha256Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  static inline std::unique_ptr<TempFolder> certs;
  static inline std::string certFolder;
  static inline bool certificateMade = false;
  // Order matters: temp is initialised from folder, and members are destroyed in reverse, so the
  // folder outlives the server that reads from it.
  const TempFolder folder;
  const std::string temp = folder.path();
  std::string served;
  std::string root;
  std::unique_ptr<LoopbackHttpsServer> server;
};

TEST_F(HostedBankTest, DownloadsOnceAndThenServesTheCacheWithoutTheServer) {
  const std::string sample = "RIFF-not-really";
  // The sample is stored with mode 0755 so that the permission check below has execute bits to
  // look for.
  const std::string digest = serve("pack.zip", zipArchive({{"bank.json", kManifest},
                                                           {"samples/", "", S_IFDIR, 0755},
                                                           {"samples/kick.wav", sample, S_IFREG, 0755}}));
  const Fetched first = fetch(server->url("pack.zip"), digest);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.error, "");
  EXPECT_EQ(first.path, root + "/" + digest);
  // Nothing else is left in the cache: no staging folder, no archive.
  EXPECT_EQ(tree(root), (std::set<std::string>{digest + "/", digest + "/bank.json", digest + "/samples/",
                                               digest + "/samples/kick.wav"}));
  EXPECT_EQ(readFile(first.path + "/bank.json"), kManifest);
  EXPECT_EQ(readFile(first.path + "/samples/kick.wav"), sample);
  // None of the three execute bits may be set, although the archive asks for them: the stored mode
  // is not carried over to the cached file.
  const fs::perms executable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  EXPECT_EQ(fs::status(first.path + "/samples/kick.wav").permissions() & executable, fs::perms::none);

  server->stop();
  // The server is stopped and the address is a different one, so only the pin can lead to the
  // bank. The digest is the cache key; the URL plays no part once the bank is cached.
  const Fetched again = fetch("https://127.0.0.1:1/moved-elsewhere.zip", digest);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.path, first.path);
  EXPECT_EQ(again.error, "");
}

TEST_F(HostedBankTest, FindsThePackRootInsideTheArchive) {
  // A single visible top folder is taken off the paths, so Pack/s/a.wav is cached as s/a.wav. A
  // hidden folder or __MACOSX beside it does not count and is not cached. With two ordinary top
  // folders, A and B, the paths stay as they are.
  const struct {
    const char* name;
    std::vector<ZipEntry> entries;
    std::set<std::string> cached;
  } cases[] = {
      {"one top folder holding the manifest",
       {{"Pack/", "", S_IFDIR, 0755}, {"Pack/bank.json", kManifest}, {"Pack/s/a.wav", "a"}},
       {"bank.json", "s/", "s/a.wav"}},
      {"two top folders: cached as unpacked", {{"A/x.txt", "x"}, {"B/y.txt", "y"}}, {"A/", "A/x.txt", "B/", "B/y.txt"}},
      {"a folder entry for the archive's own top", {{"./", "", S_IFDIR, 0755}, {"./bank.json", kManifest}}, {"bank.json"}},
      {"a hidden folder beside the one folder", {{".hidden/h.txt", "h"}, {"Pack/bank.json", kManifest}}, {"bank.json"}},
      {"macOS metadata beside the one folder",
       {{"__MACOSX/Pack/._bank.json", "fork"}, {"Pack/bank.json", kManifest}},
       {"bank.json"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string digest = serve("pack.zip", zipArchive(row.entries));
    const Fetched fetched = fetch(server->url("pack.zip"), digest);
    ASSERT_TRUE(fetched.ok) << fetched.error;
    EXPECT_EQ(tree(fetched.path), row.cached);
    // The listing of the root holds the bank's own folder besides its contents, hence the extra
    // one: 3 cached paths make 4.
    EXPECT_EQ(tree(root).size(), row.cached.size() + 1) << "something besides the bank is left in the cache";
    // Each row has a digest of its own, so a bank left here would be counted in the next row's
    // listing.
    fs::remove_all(fetched.path);
  }
}

TEST_F(HostedBankTest, AcceptsHttpsInAnyCaseAndRedirectsToHttps) {
  const std::string digest = serve("pack.zip", zipArchive({{"bank.json", kManifest}}));
  const std::string plain = server->url("pack.zip");
  // The first address swaps only the five letters of the scheme for capitals; the second reaches
  // the archive through a redirect.
  for (const std::string& url : {"HTTPS" + plain.substr(5), server->url("redirect/https/pack.zip")}) {
    SCOPED_TRACE(url);
    const Fetched fetched = fetch(url, digest);
    ASSERT_TRUE(fetched.ok) << fetched.error;
    EXPECT_EQ(readFile(fetched.path + "/bank.json"), kManifest);
    // Both addresses use the same pin. Without this the second fetch would be answered from the
    // cache and the redirect never followed.
    fs::remove_all(fetched.path);
  }
}

TEST_F(HostedBankTest, RefusesABadPinBeforeTouchingTheDisk) {
  const std::string digest = serve("pack.zip", zipArchive({{"bank.json", kManifest}}));
  // SetUp has already created the data folder. Removing it makes its return a sign that a refused
  // pin still reached the disk.
  fs::remove_all(temp + "/data");
  // These are 63 digits, 65 digits, 64 characters with one that is not hex, nothing at all, and a
  // relative path. Since the pin names the cache folder, such a path would lead out of the cache
  // if it were used as given.
  const std::string pins[] = {digest.substr(1), digest + "0", "g" + digest.substr(1), std::string(),
                              "../../../../../../../../../../../../../../../../../../../../../tmp"};
  for (const std::string& pin : pins) {
    SCOPED_TRACE(pin);
    const Fetched fetched = fetch(server->url("pack.zip"), pin);
    EXPECT_FALSE(fetched.ok);
    EXPECT_EQ(fetched.path, "");
    EXPECT_EQ(fetched.error, "a hosted bank must pin a 64-hex sha256");
  }
  EXPECT_FALSE(fs::exists(temp + "/data"));
}

TEST_F(HostedBankTest, RefusesAddressesThatAreNotHttps) {
  const std::string digest = serve("pack.zip", zipArchive({{"bank.json", kManifest}}));
  const std::string httpsUrl = server->url("pack.zip");
  // substr(5) keeps everything from the colon on, so the first two rows differ from a working
  // address in the scheme alone. A well-formed address with another scheme and a text that is no
  // address get different errors.
  const struct {
    std::string url;
    const char* error;
  } cases[] = {
      {"http" + httpsUrl.substr(5), "hosted banks must be served over https"},
      {"ftp" + httpsUrl.substr(5), "hosted banks must be served over https"},
      {"file:///etc/hostname", "hosted banks must be served over https"},
      {"not a url", "hosted bank url is not a valid URL"},
      {"https://", "hosted bank url is not a valid URL"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.url);
    const Fetched fetched = fetch(row.url, digest);
    EXPECT_FALSE(fetched.ok);
    EXPECT_EQ(fetched.path, "");
    EXPECT_EQ(fetched.error, row.error);
  }
  // The root itself exists since SetUp, so an empty listing means that neither a bank nor a
  // staging folder was left in it.
  EXPECT_TRUE(tree(root).empty());
}

TEST_F(HostedBankTest, FailedTransfersCacheNothing) {
  const std::string digest = serve("pack.zip", zipArchive({{"bank.json", kManifest}}));
  // Quotes the first 16 of 64 digits of what arrived, not of the pin, so the reader can see which
  // digest was served.
  const std::string mismatch =
      "downloaded bytes hash to " + digest.substr(0, 16) + "\u2026 which does not match the pinned sha256";
  // Has the right form but matches no archive served here, so the fetch gets past the pin check
  // and fails later.
  const std::string otherPin(64, 'a');
  const struct {
    const char* name;
    std::string url;
    std::string pin;
    std::string error;  // empty: any reason
    std::function<void(HostedBankSettings&)> adjust;
  } cases[] = {
      {"a missing file", server->url("missing.zip"), otherPin, "HTTP 404", nullptr},
      {"another digest", server->url("pack.zip"), otherPin, mismatch, nullptr},
      {"an upper-case pin", server->url("pack.zip"), upperCase(digest), mismatch, nullptr},
      {"a redirect to http", server->url("redirect/http/pack.zip"), digest, "", nullptr},
      {"a truncated transfer", server->url("truncated"), digest, "", nullptr},
      {"a stalled transfer", server->url("stall"), digest, "",
       [](HostedBankSettings& settings) { settings.requestTimeoutSeconds = 1; }},
      {"a certificate for another host", "https://localhost" + server->url("pack.zip").substr(17), digest, "",
       nullptr},
      {"an untrusted certificate", server->url("pack.zip"), digest, "",
       [](HostedBankSettings& settings) { settings.caFile.clear(); }},
      {"an archive over the size limit", server->url("pack.zip"), digest,
       "the hosted bank archive is larger than 100 bytes",
       [](HostedBankSettings& settings) { settings.maxArchiveBytes = 100; }},
  };
  // Lists the whole temporary folder and not just the cache, so a stray file beside the cache
  // would show as well.
  const std::set<std::string> before = tree(temp);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Starts from fresh settings in each row, so one row's adjustment does not reach the next.
    HostedBankSettings settings = testSettings();
    if (row.adjust) row.adjust(settings);
    setHostedBankSettingsForTesting(settings);
    const auto start = std::chrono::steady_clock::now();
    const Fetched fetched = fetch(row.url, row.pin);
    // Below the usual request timeout of 5 seconds, so the stalled row passes only if its own
    // timeout of 1 second is obeyed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_FALSE(fetched.ok);
    EXPECT_EQ(fetched.path, "");
    if (row.error.empty()) {
      EXPECT_NE(fetched.error, "");
      // These rows have to fail in the transfer itself. An HTTP status here would mean that the
      // server had answered with an error instead.
      EXPECT_NE(fetched.error.substr(0, 5), "HTTP ") << fetched.error;
    } else {
      EXPECT_EQ(fetched.error, row.error);
    }
    EXPECT_EQ(tree(temp), before);
  }
}

TEST_F(HostedBankTest, RefusesHostileArchivesWritingNothingOutsideStaging) {
  const std::vector<ZipEntry> manifest = {{"Pack/bank.json", kManifest}};
  // Puts the hostile entry after a good manifest, so the refusal is due to that entry and the good
  // file before it must not stay behind either.
  auto with = [&](ZipEntry hostile) {
    std::vector<ZipEntry> entries = manifest;
    entries.push_back(std::move(hostile));
    return zipArchive(entries);
  };
  // Nine entries against the cap of 8 set in the row that uses them, so one too many.
  std::vector<ZipEntry> crowded;
  for (int i = 0; i < 9; ++i) crowded.push_back({"Pack/" + std::to_string(i) + ".wav", "w"});
  // The hostile paths aim inside temp, where the listing would show them. With a staging folder
  // directly below the cache root, five steps up from Pack pass the staging folder, banks, Lirex
  // and data and end in temp. The size row unpacks 1048576 bytes against a cap of 262144.
  const struct {
    const char* name;
    std::string archive;
    std::function<void(HostedBankSettings&)> adjust;
  } cases[] = {
      {"bytes that are not a zip", "PK but not really a zip archive", nullptr},
      {"a .. entry", with({"Pack/../../../../../escaped.txt", "x"}), nullptr},
      {"a .. entry with backslashes", with({"..\\..\\..\\..\\escaped.txt", "x"}), nullptr},
      {"an absolute entry", with({temp + "/absolute.txt", "x"}), nullptr},
      {"a symbolic link", with({"Pack/link", temp, S_IFLNK, 0777}), nullptr},
      {"an archive unpacking past the size cap", with({"Pack/big.wav", std::string(1 << 20, '\0')}),
       [](HostedBankSettings& settings) { settings.maxUnpackedBytes = 256 * 1024; }},
      {"an archive past the entry cap", zipArchive(crowded),
       [](HostedBankSettings& settings) { settings.maxEntries = 8; }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // An empty archive would mean that the fixture failed to build it, and its refusal would then
    // prove nothing about the row.
    ASSERT_FALSE(row.archive.empty());
    const std::string digest = serve("pack.zip", row.archive);
    HostedBankSettings settings = testSettings();
    if (row.adjust) row.adjust(settings);
    setHostedBankSettingsForTesting(settings);
    // Taken after serve, which writes pack.zip below temp too; an earlier listing would differ for
    // that reason alone.
    const std::set<std::string> before = tree(temp);
    const Fetched fetched = fetch(server->url("pack.zip"), digest);
    EXPECT_FALSE(fetched.ok);
    EXPECT_EQ(fetched.path, "");
    EXPECT_EQ(fetched.error, kRefusedArchive);
    EXPECT_EQ(tree(temp), before);
  }
}

// Works on the environment alone, without the fixture, so it has to save and restore HOME itself.
TEST(HostedBankCacheRoot, FollowsTheDataFolderRules) {
  const TempFolder folder;
  const std::string& temp = folder.path();
  const char* savedHome = std::getenv("HOME");
  // Copied into a string because a later setenv may invalidate the pointer getenv returned.
  const std::string home = savedHome ? savedHome : "";
  std::ofstream(temp + "/file") << "not a folder";
  // An absolute XDG_DATA_HOME is used as it is; an unset or relative one gives way to .local/share
  // below HOME. In the last row a regular file stands where a folder is needed, which gives an
  // empty root and no fallback to HOME.
  const struct {
    const char* dataHome;  // null: unset
    std::string expected;
  } cases[] = {
      {"/data", temp + "/data/Lirex/banks"},
      {nullptr, temp + "/home/.local/share/Lirex/banks"},
      {"relative/data", temp + "/home/.local/share/Lirex/banks"},
      {"/file", ""},
  };
  setenv("HOME", (temp + "/home").c_str(), 1);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.dataHome ? row.dataHome : "unset");
    if (row.dataHome) {
      // A leading slash marks a row to be placed under temp, so "/data" becomes temp + "/data".
      // The relative value is passed on unchanged, since being relative is what the row tests.
      const std::string value = row.dataHome[0] == '/' ? temp + row.dataHome : row.dataHome;
      setenv("XDG_DATA_HOME", value.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(hostedBankCacheRoot(), row.expected);
    if (!row.expected.empty()) {
      // The call has to create the folder and not merely name it; nothing else in this test makes
      // these paths.
      EXPECT_TRUE(fs::is_directory(row.expected));
    }
  }
  // The last row leaves no usable cache root.
  std::string path = "stale";
  std::string error;
  // The pin has the right form and the address is https, so the missing cache root is what ends
  // the fetch, and path is still cleared.
  EXPECT_FALSE(fetchHostedBank("https://127.0.0.1:1/x.zip", std::string(64, '0'), path, error));
  EXPECT_EQ(path, "");
  EXPECT_EQ(error, "cannot create the bank cache directory");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace lirex
