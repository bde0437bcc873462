// The processor's sound-pack requests and restores, on packs generated in
// temporary folders: the reply to "lirex.loadRuntimeBank" byte for byte, the
// runtime health report sent before every refusal, and a restored bank
// reference tried at the folder it names (the hosted-bank cache for a
// hosted one) while everything else in the state is restored.
#include "tests/integration/processor_peer_test.h"
#include "tests/unit/banks/pack_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace Steinberg;
using lirex::testing::assetEntry;
using lirex::testing::instrumentText;
using lirex::testing::manifestText;
using lirex::testing::PackFixture;

namespace {

// Written as UTF-8 bytes so that the expected message does not depend on the source file's
// encoding.
const std::string kEllipsis = "\xE2\x80\xA6";
// A pack that passes the loader's checks still ends here, so in these tests this text means that
// the folder was found and its contents accepted, and that the refusal came from the later step.
const std::string kRefusedByEngine = "the engine refused the staged bank (arena capacity)";

// A pack with one asset and one instrument "a"; the asset's digest is
// declared wrong when asked, which the loader refuses.
struct TestPack {
  explicit TestPack(bool wrongDigest = false) {
    const lirex::testing::Bytes wav = lirex::testing::mono16Wav(64);
    const std::string digest = lirex::testing::digestOf(wav);
    // The mismatch message quotes the first 16 digits of the digest computed from the file, not of
    // the one the manifest declares, so the real digest is kept even when a wrong one is written.
    computedDigestPrefix = digest.substr(0, 16);
    // The wrong digest has the full 64 digits, so the pack is refused for the mismatch and not for
    // a malformed entry.
    const std::string declared = wrongDigest ? std::string(64, '0') : digest;
    pack.write("samples/a.wav", wav);
    pack.write("inst/a.json", instrumentText(R"([{"id":"z","assetId":"a"}])"));
    // The paths in the manifest are relative to the pack's root and must name the two files
    // written just above.
    pack.manifest(manifestText("[" + assetEntry("a", "samples/a.wav", "\"sha256\":\"" + declared + "\"") + "]",
                               R"([{"id":"a","name":"Alpha","document":"inst/a.json"}])", "[]"));
  }
  const std::string& root() const { return pack.root(); }

  PackFixture pack;
  std::string computedDigestPrefix;
};

// Texts inside the health report are quoted with only " and \ escaped.
std::string quoted(const std::string& text) {
  std::string out;
  // All other bytes pass through unchanged, including the ellipsis. For example, asset "a" becomes
  // asset \"a\".
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The report's record of a refused load, numbered sequence, as its newest.
void expectNewestLoadRecord(const std::string& report, int sequence, const std::string& code,
                            const std::string& outcome, const std::string& message, const std::string& source) {
  // The counter equals the number of the newest record, so this also proves that nothing was
  // recorded after it. Callers must count records that were made without a report of their own.
  EXPECT_NE(report.find("\"counters\":{\"diagnostics\":" + std::to_string(sequence) + ","), std::string::npos)
      << report;
  const std::string record = "\"sequence\":" + std::to_string(sequence) + ",\"code\":\"" + code +
                             "\",\"severity\":\"error\",\"phase\":\"load\",\"component\":\"shell\",\"message\":\"" +
                             quoted("runtime bank load refused (" + outcome + "): " + message) + "\"";
  const size_t at = report.find(record);
  // The position is needed for the search below. A failed ASSERT leaves only this helper, and the
  // calling test goes on with its next check.
  ASSERT_NE(at, std::string::npos) << record << "\n" << report;
  // The detail is built as JSON and then escaped once more, because the report carries it as a
  // string.
  const std::string detail = R"({"reason":")" + outcome + R"(","source":")" + source + R"("})";
  // Starting at the record's own position keeps the context of an earlier record with the same
  // outcome from matching.
  EXPECT_NE(report.find("\"context\":{\"detail\":\"" + quoted(detail) + "\"}", at), std::string::npos) << report;
}

// XDG_DATA_HOME pointed at a temporary folder for one test, so the hosted
// cache lives there and not in the user's own data folder.
class DataHomeOverride {
 public:
  DataHomeOverride() {
    // The value is copied at once, since the pointer from getenv may no longer be valid after
    // setenv.
    if (const char* previous = std::getenv("XDG_DATA_HOME")) previous_ = previous;
    ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
  }
  // The variable is put back before the folder member is destroyed, so it never names a folder
  // that is already gone. A variable that was not set is removed again instead of being left
  // empty.
  ~DataHomeOverride() {
    if (previous_)
      ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  // Only builds the path and creates nothing. It has to agree with the place where the processor
  // looks for hosted banks, or the cache row would find no pack.
  std::string cacheFolder(const std::string& digest) const { return folder_.path() + "/Lirex/banks/" + digest; }

 private:
  lirex::testing::TempFolder folder_;
  std::optional<std::string> previous_;
};

class ProcessorSoundPacksTest : public pendula::testing::ProcessorPeerTest {};

TEST_F(ProcessorSoundPacksTest, LoadRequestsAreAnsweredAfterTheirDiagnostics) {
  // Both packs stay alive for the whole test because the requests name their folders.
  const TestPack valid;
  const TestPack mismatched(true);
  const std::string mismatch =
      "asset \"a\" sha256 " + mismatched.computedDigestPrefix + kEllipsis + " does not match the manifest";
  const std::string absent = valid.root() + "/absent";
  const struct {
    const char* name;
    // The lines of a request are the source, the folder, a third field and the instrument, and
    // trailing ones may be left out. An empty source line is treated as "user-folder", as the
    // first row shows.
    std::string request;
    std::string outcome;
    std::string message;
    const char* code;
    const char* source;
  } rows[] = {
      {"a valid pack is refused by the engine", "\n" + valid.root(), "bank-too-large", kRefusedByEngine,
       "bank.missing", "user-folder"},
      {"a digest mismatch", "hosted\n" + mismatched.root() + "\nabc\na", "bank-hash-mismatch", mismatch,
       "bank.hash-mismatch", "hosted"},
      {"no pack in the folder", "user-folder\n" + absent, "bank-missing", "cannot read " + absent + "/bank.json",
       "bank.missing", "user-folder"},
      {"an instrument the pack lacks", "user-folder\n" + valid.root() + "\n\nzz", "bank-instrument-unknown",
       "bank demo has no instrument or kit \"zz\" (known: a)", "bank.missing", "user-folder"},
  };
  // One processor serves all the rows, so the record numbers run on: the four refusals are 1 to 4.
  int sequence = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    peer->received.clear();
    ASSERT_EQ(send("lirex.loadRuntimeBank", row.request), kResultOk);
    // One report and one reply, in that order, so a peer that receives the reply already has its
    // diagnostics.
    ASSERT_EQ(peer->received.size(), 2u);
    EXPECT_EQ(peer->received[0].id, "lirex.runtimeDiagnostics");
    expectNewestLoadRecord(peer->received[0].json.value_or(""), ++sequence, row.code, row.outcome, row.message,
                           row.source);
    EXPECT_EQ(peer->received[1].id, "lirex.runtimeBankResult");
    // The outcome is on the first line and the message follows the line break, the same message
    // the report carries behind its fixed prefix.
    EXPECT_EQ(peer->received[1].json, row.outcome + "\n" + row.message);
  }
  // No refused bank is written into the state.
  EXPECT_EQ(state().find("\"bank\""), std::string::npos);
}

TEST_F(ProcessorSoundPacksTest, RestoredBankReferenceIsTriedWhereItPoints) {
  const DataHomeOverride dataHome;
  const TestPack valid;
  const TestPack mismatched(true);
  const std::string digest(64, 'c');
  std::filesystem::create_directories(std::filesystem::path(dataHome.cacheFolder(digest)).parent_path());
  std::filesystem::copy(valid.root(), dataHome.cacheFolder(digest), std::filesystem::copy_options::recursive);
  const std::string url = "https://packs.example/demo.zip";

  const struct {
    const char* name;
    std::string bank;
    std::optional<std::string> outcome;  // none: nothing is loaded
    std::string message;
    const char* code;
    const char* source;
  } rows[] = {
      {"a user folder", R"({"id":"demo","source":"user-folder","instrument":"a","locator":")" + valid.root() + "\"}",
       "bank-too-large", kRefusedByEngine, "bank.missing", "user-folder"},
      {"a folder whose pack fails its digest",
       R"({"id":"demo","source":"user-folder","locator":")" + mismatched.root() + "\"}", "bank-hash-mismatch",
       "asset \"a\" sha256 " + mismatched.computedDigestPrefix + kEllipsis + " does not match the manifest",
       "bank.hash-mismatch", "user-folder"},
      {"a hosted bank is loaded from the cache",
       R"({"id":"demo","source":"hosted","sha256":")" + digest + R"(","locator":")" + url + "\"}", "bank-too-large",
       kRefusedByEngine, "bank.missing", "hosted"},
      {"a hosted digest that is no digest names no cache folder",
       R"({"id":"demo","source":"hosted","sha256":"../../x","locator":")" + url + "\"}", "bank-missing",
       "cannot read " + url + "/bank.json", "bank.missing", "hosted"},
      {"an embedded bank is not loaded",
       R"({"id":"demo","source":"embedded","locator":")" + valid.root() + "\"}", std::nullopt, "", nullptr, nullptr},
  };
  int sequence = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    peer->received.clear();
    const std::string document = R"({"params":{"osc1.level":0.25},"variation":3,)"
                                 R"("ccMap":{"version":1,"bindings":[{"cc":1,"path":"osc1.level"}]},)"
                                 R"("sampler":{"v":1,"pads":{"z":{"gain":0.5}}},"bank":)" +
                                 row.bank + "}";
    ASSERT_EQ(pendula::harness::restoreComponentState(*plugin->component(), document), kResultOk);
    // The restored document goes to the controller last, after the bank's report.
    ASSERT_FALSE(peer->received.empty());
    EXPECT_EQ(peer->received.back().id, "lirex.componentState");
    EXPECT_EQ(peer->received.back().json, document);
    if (row.outcome) {
      ASSERT_EQ(peer->received.size(), 2u);
      expectNewestLoadRecord(peer->received[0].json.value_or(""), ++sequence, row.code, *row.outcome, row.message,
                             row.source);
    } else {
      EXPECT_EQ(peer->received.size(), 1u);
    }
    ++sequence;  // the recall of a bank this build does not contain

    // Everything else is restored; the refused bank is not written back.
    const std::string saved = state();
    EXPECT_NE(saved.find("\"osc1.level\":0.25"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("variation":3,"ccMap":{"version":1,"bindings":[{"cc":1,"path":"osc1.level"}]},)"
                         R"("sampler":{"v":1,"pads":{"z":{"gain":0.5}}}})"),
              std::string::npos)
        << saved;
  }
}

}  // namespace
