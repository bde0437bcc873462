// What the processor says to the edit controller and how it answers it: the
// message catalogue, the host facts after every configuration and the runtime
// health report, seen from a recording peer in the controller's place.
#include "tests/integration/bundle_environment.h"
#include "tests/integration/processor_peer_test.h"
#include "tests/integration/processor_test_support.h"
#include "tools/harness/hosted_plugin.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::HostedPlugin;
using pendula::harness::HostOptions;
using pendula::harness::RecordingPeer;
using pendula::harness::sendToConnection;

namespace {

// The record ends exactly here: eight bus entries of 68 bytes start at 764 and end at 1308, where
// a last four-byte field follows, 1308 + 4 = 1312.
constexpr size_t kHostFactsBytes = 1312;

// Copies the bytes out instead of casting the pointer, because a field inside a string's buffer
// has no guaranteed alignment for T. Nothing checks the range, so assert the record's size before
// calling this, and T must be trivially copyable. The value is read in the machine's own byte
// order.
template <typename T>
T fieldAt(const std::string& record, size_t offset) {
  T value{};
  std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}

// Reads up to the first zero byte, so a fixed-width text field gives just its text without the
// padding. A field with no zero byte would run on into the next one, and at the latest stops at
// the terminator c_str() adds.
std::string textAt(const std::string& record, size_t offset) { return std::string(record.c_str() + offset); }

class ProcessorMessagesTest : public pendula::testing::ProcessorPeerTest {};

TEST_F(ProcessorMessagesTest, Catalogue) {
  const struct {
    const char* id;
    // No value and an empty text are different cases: "lirex.loadRuntimeBank" with "" is answered
    // "bank-missing", while with no value it is accepted and nothing is sent.
    std::optional<std::string> json;
    std::optional<int64> reset;
    // The result tells whether the processor handles the id, not whether it liked the payload:
    // "not a map" as a "lirex.ccMap" still gives kResultOk, while "lirex.somethingElse" gives
    // kResultFalse. The host facts id is refused as well, even with a payload of the right size,
    // since that record travels from the processor to its peer.
    tresult result;
    const char* replyId;  // null: nothing is sent
    const char* reply;
  } rows[] = {
      {"lirex.diag.transportPoll", std::nullopt, 1, kResultOk, nullptr, nullptr},
      {"lirex.diag.transportPoll", std::nullopt, std::nullopt, kResultOk, nullptr, nullptr},
      {"lirex.diag.feedDrain", std::nullopt, std::nullopt, kResultOk, nullptr, nullptr},
      {"lirex.diag.resetCounters", std::nullopt, std::nullopt, kResultOk, nullptr, nullptr},
      {"lirex.diag.presetLoaded", "factory.warm-pad", std::nullopt, kResultOk, nullptr, nullptr},
      {"lirex.diag.presetLoaded", std::nullopt, std::nullopt, kResultOk, nullptr, nullptr},
      {"lirex.stageResourceSlot", "{}", std::nullopt, kResultFalse, nullptr, nullptr},
      {"lirex.stageResourceSlot", std::nullopt, std::nullopt, kResultFalse, nullptr, nullptr},
      {"lirex.loadRuntimeBank", "user-folder", std::nullopt, kResultOk, "lirex.runtimeBankResult", "bank-missing\n"},
      {"lirex.loadRuntimeBank", "hosted\n\nabc\nkit", std::nullopt, kResultOk, "lirex.runtimeBankResult",
       "bank-missing\n"},
      {"lirex.loadRuntimeBank", "", std::nullopt, kResultOk, "lirex.runtimeBankResult", "bank-missing\n"},
      {"lirex.loadRuntimeBank", std::nullopt, std::nullopt, kResultOk, nullptr, nullptr},
      {"lirex.ccMap", "not a map", std::nullopt, kResultOk, nullptr, nullptr},
      {"lirex.ccMap", std::nullopt, std::nullopt, kResultOk, nullptr, nullptr},
      {"lirex.padOverrides", "[]", std::nullopt, kResultOk, nullptr, nullptr},
      {"lirex.padOverrides", std::nullopt, std::nullopt, kResultOk, nullptr, nullptr},
      {"lirex.somethingElse", "{}", std::nullopt, kResultFalse, nullptr, nullptr},
      {"lirex.diag.hostFacts", std::string(kHostFactsBytes, '\0'), std::nullopt, kResultFalse, nullptr, nullptr},
  };
  // Taken once before the loop and compared once after it, so a row that changed the state fails
  // the test at the end, without naming the row.
  const std::string before = state();
  for (const auto& row : rows) {
    // Without this the replies of earlier rows would be counted against the current one.
    peer->received.clear();
    EXPECT_EQ(send(row.id, row.json, row.reset), row.result) << row.id << " " << row.json.value_or("<none>");
    if (!row.replyId) {
      EXPECT_TRUE(peer->received.empty()) << row.id;
      continue;
    }
    // One message and no more: these requests give no folder on their second line, so the refusal
    // comes without the health report that precedes the reply when a folder was tried. It must be
    // an ASSERT because the next lines index the first message.
    ASSERT_EQ(peer->received.size(), 1u) << row.id;
    EXPECT_EQ(peer->received[0].id, row.replyId);
    EXPECT_EQ(peer->received[0].json, row.reply) << row.json.value_or("<none>");
  }
  // None of these touched the state; the invalid maps and sets were ignored.
  EXPECT_EQ(state(), before);
}

TEST_F(ProcessorMessagesTest, CcMapAndPadOverridesTravelWithTheState) {
  ASSERT_EQ(send("lirex.ccMap", R"({"version":1,"bindings":[{"cc":1,"path":"osc1.level"}]})"), kResultOk);
  ASSERT_EQ(send("lirex.padOverrides", R"({"kick":{"gain":0.25}})"), kResultOk);
  // The pads do not come back as they were sent: the state wraps them in a "sampler" object with
  // its own version. The last brace closes the whole state document, so the text also fixes that
  // nothing follows the pads.
  const std::string expected =
      R"(,"ccMap":{"version":1,"bindings":[{"cc":1,"path":"osc1.level"}]},"sampler":{"v":1,"pads":{"kick":{"gain":0.25}}}})";
  // Only the tail from "ccMap" on is compared, which leaves the parameters in front of it free to
  // change. If the key is absent, find gives npos and substr throws std::out_of_range, which also
  // fails the test.
  EXPECT_EQ(state().substr(state().find(",\"ccMap\"")), expected);

  // Invalid ones change nothing; a valid empty set clears the pads.
  ASSERT_EQ(send("lirex.ccMap", R"({"version":1,"bindings":[)"), kResultOk);
  // Both texts are cut off in the middle of the JSON. The send still returns kResultOk, so the
  // unchanged state is the only sign that they were dropped.
  ASSERT_EQ(send("lirex.padOverrides", R"({"kick":{"gain":0.25},)"), kResultOk);
  EXPECT_EQ(state().substr(state().find(",\"ccMap\"")), expected);
  // An empty set removes the whole "sampler" member instead of leaving empty pads behind, and the
  // controller map sent earlier is not affected.
  ASSERT_EQ(send("lirex.padOverrides", "{}"), kResultOk);
  EXPECT_EQ(state().substr(state().find(",\"ccMap\"")),
            R"(,"ccMap":{"version":1,"bindings":[{"cc":1,"path":"osc1.level"}]}})");
}

// Each payload kind has a size limit: at the limit it is read, one byte past
// it the message is ignored (no reply, the state in force stays).
TEST_F(ProcessorMessagesTest, PayloadsBeyondTheirLimitAreIgnored) {
  // 1048576 bytes, applied to the controller map and to the pad overrides separately.
  constexpr size_t kDocumentLimit = size_t{1} << 20;
  constexpr size_t kBankRequestLimit = 65536;
  // Trailing spaces are plain JSON whitespace, so the text stays valid and only its length
  // changes. The size must not be below the text's own length, or the unsigned subtraction wraps
  // to a huge count.
  const auto padded = [](const std::string& text, size_t size) { return text + std::string(size - text.size(), ' '); };
  const std::string ccMap = R"({"version":1,"bindings":[{"cc":7,"path":"master.level"}]})";
  const std::string pads = R"({"snare":{"gain":0.5}})";
  // The oversized pass has to come first. Once the pass at the limit has stored both texts, an
  // oversized copy that was wrongly accepted would leave the same state, and the comparison with
  // the earlier state could no longer tell.
  for (const size_t extra : {1, 0}) {
    SCOPED_TRACE(extra);
    const std::string before = state();
    ASSERT_EQ(send("lirex.ccMap", padded(ccMap, kDocumentLimit + extra)), kResultOk);
    ASSERT_EQ(send("lirex.padOverrides", padded(pads, kDocumentLimit + extra)), kResultOk);
    if (extra) {
      EXPECT_EQ(state(), before);
    } else {
      // Finding the text as it was written, without padding, shows that the message was read and
      // parsed at exactly the limit.
      EXPECT_NE(state().find(ccMap), std::string::npos);
      EXPECT_NE(state().find(pads), std::string::npos);
    }
    peer->received.clear();
    // A long first line and no path: answered "bank-missing" when read at all.
    ASSERT_EQ(send("lirex.loadRuntimeBank", std::string(kBankRequestLimit + extra, 'x')), kResultOk);
    EXPECT_EQ(peer->withId("lirex.runtimeBankResult").size(), extra ? 0u : 1u);
  }
}

TEST_F(ProcessorMessagesTest, HostFactsAfterEveryConfiguration) {
  // The bus is activated before the setup so that the record sent by the setup already carries the
  // active flag; the two calls together produce a single record.
  ASSERT_EQ(plugin->component()->activateBus(kAudio, kOutput, 0, true), kResultOk);
  ASSERT_EQ(plugin->setupProcessing(44100, 512, kSample32, kOffline), kResultOk);
  auto facts = peer->withId("lirex.diag.hostFacts");
  ASSERT_EQ(facts.size(), 1u);
  ASSERT_TRUE(facts[0].json);
  const std::string record = *facts[0].json;
  // The field reads below do no range checking, so the size has to be settled first.
  ASSERT_EQ(record.size(), kHostFactsBytes);
  EXPECT_EQ(textAt(record, 0), "");  // the processor does not know the host's name
  EXPECT_EQ(fieldAt<double>(record, 712), 44100.0);
  EXPECT_EQ(fieldAt<int32>(record, 720), 512);
  EXPECT_EQ(fieldAt<int32>(record, 724), -1);
  EXPECT_EQ(fieldAt<uint8>(record, 728), 1);  // offline
  // The sample format is given in bits: kSample32 is 0 in the SDK, but the record holds 32.
  EXPECT_EQ(fieldAt<int32>(record, 732), 32);
  EXPECT_EQ(fieldAt<int32>(record, 736), static_cast<int32>(plugin->processor()->getLatencySamples()));
  EXPECT_EQ(fieldAt<uint8>(record, 740), 0);  // tail unreported
  EXPECT_EQ(fieldAt<double>(record, 752), 0.0);
  EXPECT_EQ(fieldAt<uint8>(record, 760), 0);
  // This field sits right behind the entry table, 764 + 8 * 68 = 1308, and agrees with the one
  // entry that is filled in.
  EXPECT_EQ(fieldAt<uint32>(record, 1308), 1u);
  // Offsets within a bus entry are added to the table's start at 764: the name at 0, the direction
  // at 32, the channel count at 36, the active flag at 40 and the layout's name at 41.
  EXPECT_EQ(textAt(record, 764), "out0");
  EXPECT_EQ(fieldAt<uint8>(record, 764 + 32), 0);  // an output
  EXPECT_EQ(fieldAt<int32>(record, 764 + 36), 2);
  EXPECT_EQ(fieldAt<uint8>(record, 764 + 40), 1);
  EXPECT_EQ(textAt(record, 764 + 41), "stereo");
  // The other seven entries, 476 bytes from 832 to 1308, must be zero so that no leftover memory
  // reaches the peer. Comparing inside EXPECT_TRUE keeps a failure from printing all those bytes.
  EXPECT_TRUE(record.substr(764 + 68, 7 * 68) == std::string(7 * 68, '\0'));

  SpeakerArrangement stereo = SpeakerArr::kStereo;
  SpeakerArrangement mono = SpeakerArr::kMono;
  // A refused arrangement is no configuration: the processor keeps stereo and the number of
  // records stays at one.
  ASSERT_EQ(plugin->processor()->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
  EXPECT_EQ(peer->withId("lirex.diag.hostFacts").size(), 1u);
  ASSERT_EQ(plugin->processor()->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
  ASSERT_EQ(plugin->component()->setActive(true), kResultOk);
  ASSERT_EQ(plugin->component()->setActive(false), kResultOk);
  facts = peer->withId("lirex.diag.hostFacts");
  // One record from the setup, then one each from the accepted arrangement, the activation and the
  // deactivation: 1 + 3 = 4.
  ASSERT_EQ(facts.size(), 4u);
  // All four are equal byte for byte, so switching processing on and off leaves no trace in the
  // facts; the bus flag is a separate matter.
  for (const auto& sent : facts) EXPECT_TRUE(sent.json == record);
  // The bus's active flag follows the host's activation.
  ASSERT_EQ(plugin->component()->activateBus(kAudio, kOutput, 0, false), kResultOk);
  // Setting the same arrangement again makes the processor send a new record, in which the changed
  // bus flag can be read.
  ASSERT_EQ(plugin->processor()->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
  facts = peer->withId("lirex.diag.hostFacts");
  ASSERT_TRUE(facts.back().json);
  EXPECT_EQ(fieldAt<uint8>(*facts.back().json, 764 + 40), 0);
  // Configurations that succeed, and the refused mono arrangement too, send no health report.
  EXPECT_TRUE(peer->withId("lirex.runtimeDiagnostics").empty());
}

TEST_F(ProcessorMessagesTest, FailedSetupSendsTheFailedReportInstead) {
  // A sample rate of zero is what gets the setup rejected; the block size is an ordinary one.
  ASSERT_EQ(plugin->setupProcessing(0, 512), kResultFalse);
  EXPECT_TRUE(peer->withId("lirex.diag.hostFacts").empty());
  ASSERT_EQ(peer->withId("lirex.runtimeDiagnostics").size(), 1u);
  const std::string report = lastReport();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // that also pins the order of the leading members.
  EXPECT_EQ(report.rfind(R"({"format":"lirex-runtime-health/v1","schemaVersion":1,"instanceId":"vst3",)"
                         R"("lifecycle":"failed","status":"failed","counters":{"diagnostics":1,)",
                         0),
            0u)
      << report;
  EXPECT_NE(report.find(R"("code":"runtime.invalid-configuration")"), std::string::npos);
  EXPECT_NE(report.find(R"("identity":{"moduleId":"com.lirexmusic.pendula","version":"0.0.0","target":"vst3"})"),
            std::string::npos);
  // The report does not echo the rejected values: 0 and 512 were passed in, and it holds 48000 and
  // 0.
  EXPECT_NE(report.find(R"("configuration":{"sampleRate":48000,"maxBlockFrames":0})"), std::string::npos);

  // Activation with the rejected setup fails the same way.
  ASSERT_EQ(plugin->component()->setActive(true), kResultFalse);
  EXPECT_EQ(peer->withId("lirex.runtimeDiagnostics").size(), 2u);
  // The counter runs on across reports: the first failure has already been sent but is still
  // counted, so the second report says 2.
  EXPECT_NE(lastReport().find(R"("counters":{"diagnostics":2,)"), std::string::npos);
  EXPECT_TRUE(peer->withId("lirex.diag.hostFacts").empty());
}

TEST_F(ProcessorMessagesTest, SavingReportsWaitingAudioDiagnosticsOnce) {
  ASSERT_TRUE(plugin->start(48000, 256));
  // The save is made for its side effect. Reading the component's state is the moment when the
  // processor sends diagnostics left by the audio callback, so the returned text is only checked
  // for being there.
  EXPECT_TRUE(pendula::harness::componentStateOf(*plugin->component()));
  EXPECT_TRUE(peer->withId("lirex.runtimeDiagnostics").empty());  // nothing waits yet

  // Twice the 256 frames given to start, so the buffers themselves are large enough and the
  // declared maximum alone makes the call fail.
  pendula::hosting::ProcessBuffers buffers(2, 512);
  ASSERT_EQ(plugin->process(buffers, 512), kResultFalse);  // larger than the declared maximum
  EXPECT_TRUE(pendula::harness::componentStateOf(*plugin->component()));
  ASSERT_EQ(peer->withId("lirex.runtimeDiagnostics").size(), 1u);
  const std::string report = lastReport();
  // A failed callback changes the status but not the lifecycle: the processor still counts as
  // configured.
  EXPECT_NE(report.find(R"("lifecycle":"configured","status":"failed")"), std::string::npos) << report;
  EXPECT_NE(report.find(R"("code":"runtime.process-failed","severity":"error","phase":"process")"),
            std::string::npos);
  EXPECT_NE(report.find(R"("context":{"detail":"audio callback"})"), std::string::npos);

  EXPECT_TRUE(pendula::harness::componentStateOf(*plugin->component()));
  EXPECT_EQ(peer->withId("lirex.runtimeDiagnostics").size(), 1u);  // drained by the first report
}

TEST_F(ProcessorMessagesTest, RestoredBankReferenceIsReportedMissing) {
  // Pads are put in force first so that their removal can be seen. The document below has no
  // "sampler", and restoring it must clear them instead of leaving them in place.
  ASSERT_EQ(send("lirex.padOverrides", R"({"kick":{"gain":0.25}})"), kResultOk);
  const std::string document =
      R"({"params":{"osc1.level":0.5},"bank":{"id":"abc","source":"hosted","sha256":"00ff","locator":"/packs/abc"}})";
  // A bank that cannot be loaded does not make the restore fail; the host gets kResultOk and the
  // loss shows only in the diagnostics.
  ASSERT_EQ(pendula::harness::restoreComponentState(*plugin->component(), document), kResultOk);
  // Everything else is restored; the bank is not written back, the pads are cleared.
  const std::string saved = state();
  EXPECT_NE(saved.find("\"osc1.level\":0.5"), std::string::npos);
  EXPECT_EQ(saved.find("\"bank\""), std::string::npos);
  EXPECT_EQ(saved.find("\"sampler\""), std::string::npos);

  // The rejected setup is used to force a fresh report. The one sent during the restore went out
  // before the second record existed, so only a later report holds both.
  ASSERT_EQ(plugin->setupProcessing(0, 512), kResultFalse);  // sends the whole ring
  const std::string report = lastReport();
  // The reference is tried first: its digest names no cache folder, so the
  // load goes to the locator, where there is no pack.
  EXPECT_NE(report.find(R"("sequence":1,"code":"bank.missing","severity":"error","phase":"load","component":"shell",)"
                        R"("message":"runtime bank load refused (bank-missing): cannot read /packs/abc/bank.json")"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(R"("sequence":2,"code":"bank.missing","severity":"error","phase":"state","component":"shell",)"
                        R"("message":"state recall named a bank this build does not contain; parameters kept, )"
                        R"(output silent, no bank substituted")"),
            std::string::npos)
      << report;
  // The detail is JSON text stored inside a JSON string, which is why its quotes appear escaped.
  EXPECT_NE(report.find(R"("context":{"detail":"{\"bank\":\"abc\",\"banks\":0}"})"), std::string::npos);
}

}  // namespace
