// Host facts as the page sees them: the host object, the delta between two
// snapshots, the change kind and the host-change message.
#include "diagnostics/host_facts_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace lirex {
namespace {

// The baseline the tests below start from. Latency is set to 0 explicitly because a known latency
// of 0 is written as a number, and a fact not set here keeps the value of emptyHostFacts.
HostFacts processingFacts() {
  HostFacts facts = emptyHostFacts();
  facts.sampleRate = 48000;
  facts.maxBlockFrames = 512;
  facts.latencySamples = 0;
  facts.addBus("out0", false, 2, true, "stereo");
  return facts;
}

std::string hostJson(const HostFacts& facts) {
  std::string out;
  writeDiagnosticHostJson(out, facts);
  return out;
}

// Unset names, the last block, the internal rate and the bypass state are left out, while process
// mode, sample size and tail are written with their defaults: realtime, 32 and unreported.
TEST(HostFactsJson, ProcessingFactsOnly) {
  EXPECT_EQ(hostJson(processingFacts()),
            "{\"sampleRate\":48000,\"maxBlockFrames\":512,\"processMode\":\"realtime\",\"sampleSize\":32,"
            "\"latencySamples\":0,\"tailSamples\":\"unreported\",\"buses\":[{\"id\":\"out0\",\"direction\":\"output\","
            "\"channels\":2,\"active\":true,\"layout\":\"stereo\"}]}");
}

TEST(HostFactsJson, EveryMember) {
  HostFacts facts = processingFacts();
  // The quotes in the name check that host texts are escaped before they enter the JSON.
  std::strcpy(facts.hostName, "Bitty \"DAW\"");
  std::strcpy(facts.hostVersion, "5.1");
  std::strcpy(facts.hostPath, "/opt/daw");
  facts.validatorHost = 4;
  facts.lastBlockFrames = 256;
  facts.processMode = 1;
  facts.sampleSize = 64;
  facts.tailKind = 1;
  facts.tailSamples = 4410;
  facts.internalSampleRate = 96000;
  facts.bypassKnown = 1;
  facts.bypassed = 1;
  // A null layout is accepted, and the second bus is then written without a layout member instead
  // of with an empty one.
  facts.addBus("in0", true, 1, false, nullptr);
  EXPECT_EQ(hostJson(facts),
            "{\"hostName\":\"Bitty \\\"DAW\\\"\",\"hostVersion\":\"5.1\",\"hostPath\":\"/opt/daw\","
            "\"validatorHost\":\"steinberg-validator\",\"sampleRate\":48000,\"maxBlockFrames\":512,"
            "\"lastBlockFrames\":256,\"processMode\":\"offline\",\"sampleSize\":64,\"latencySamples\":0,"
            "\"tailSamples\":4410,\"internalSampleRate\":96000,\"buses\":[{\"id\":\"out0\",\"direction\":\"output\","
            "\"channels\":2,\"active\":true,\"layout\":\"stereo\"},{\"id\":\"in0\",\"direction\":\"input\","
            "\"channels\":1,\"active\":false}],\"bypassed\":true}");

  // Tail kind 2 wins over the 4410 samples still stored in the record. The other two numbers have
  // no name of their own: process mode 9 is written as realtime, while validator host 6 drops its
  // member.
  facts.tailKind = 2;
  facts.processMode = 9;
  facts.validatorHost = 6;
  const std::string text = hostJson(facts);
  EXPECT_NE(text.find("\"tailSamples\":\"infinite\""), std::string::npos);
  EXPECT_NE(text.find("\"processMode\":\"realtime\""), std::string::npos);
  EXPECT_EQ(text.find("validatorHost"), std::string::npos);
}

// A record sent raw by another party may fill its texts to the brim and
// claim more buses than it holds: reading stays inside the fields.
TEST(HostFactsJson, UnterminatedTextsAndOverlongBusCount) {
  HostFacts facts = processingFacts();
  // Filling the whole field leaves no terminator, so the writer has to stop at the field size. The
  // expected texts of 128 and 24 characters are those sizes.
  std::memset(facts.hostName, 'h', sizeof facts.hostName);
  std::memset(facts.buses[0].layout, 'l', sizeof facts.buses[0].layout);
  // The record holds one real bus, so the count must be limited to the array before it is used as
  // a loop bound.
  facts.busCount = 4000;
  const std::string text = hostJson(facts);
  EXPECT_EQ(text.rfind("{\"hostName\":\"" + std::string(128, 'h') + "\",\"sampleRate\"", 0), 0u) << text;
  EXPECT_NE(text.find("\"layout\":\"" + std::string(24, 'l') + "\"}"), std::string::npos);
}

// Each case applies one edit to a copy of the same snapshot, then checks the delta and the kind
// separately. When several facts change, the delta lists them all but the kind names just one:
// rate goes before block size, and latency before process mode. The delta keeps the member order
// of the host object, so processMode still comes before latencySamples there.
TEST(HostFactsJson, DeltaAndChangeKind) {
  const struct {
    const char* name;
    std::function<void(HostFacts&)> change;
    const char* delta;  // null: no delta
    const char* kind;   // null: no change
  } cases[] = {
      {"identical", [](HostFacts&) {}, nullptr, nullptr},
      {"sample size", [](HostFacts& f) { f.sampleSize = 64; }, "{\"sampleSize\":64}", "configured"},
      {"rate and block", [](HostFacts& f) { f.sampleRate = 44100; f.maxBlockFrames = 64; },
       "{\"sampleRate\":44100,\"maxBlockFrames\":64}", "sampleRateChanged"},
      {"block", [](HostFacts& f) { f.maxBlockFrames = 64; }, "{\"maxBlockFrames\":64}", "blockSizeChanged"},
      {"last block", [](HostFacts& f) { f.lastBlockFrames = 100; }, "{\"lastBlockFrames\":100}", "blockSizeChanged"},
      {"bus layout", [](HostFacts& f) { std::strcpy(f.buses[0].layout, "mono"); f.buses[0].channels = 1; },
       "{\"buses\":[{\"id\":\"out0\",\"direction\":\"output\",\"channels\":1,\"active\":true,\"layout\":\"mono\"}]}",
       "busLayoutChanged"},
      {"latency before mode", [](HostFacts& f) { f.latencySamples = 35; f.processMode = 2; },
       "{\"processMode\":\"prefetch\",\"latencySamples\":35}", "latencyChanged"},
      {"tail", [](HostFacts& f) { f.tailKind = 2; }, "{\"tailSamples\":\"infinite\"}", "tailChanged"},
      {"mode", [](HostFacts& f) { f.processMode = 1; }, "{\"processMode\":\"offline\"}", "processModeChanged"},
      {"bypass reported", [](HostFacts& f) { f.bypassKnown = 1; }, "{\"bypassed\":false}", "bypassChanged"},
      {"internal rate", [](HostFacts& f) { f.internalSampleRate = 48000; }, "{\"internalSampleRate\":48000}",
       "sampleRateChanged"},
      // Changes that the delta leaves out still have a kind.
      {"last block unknown again", [](HostFacts& f) { f.lastBlockFrames = -2; }, nullptr, "blockSizeChanged"},
      {"bypass without a known state", [](HostFacts& f) { f.bypassed = 1; }, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    HostFacts previous = processingFacts();
    // The last block starts as unknown, so the case that sets 100 has something to report. The
    // case that sets -2 differs from -1 as a number, which gives it a kind, but a negative size is
    // not written, so it has no delta.
    previous.lastBlockFrames = -1;
    HostFacts current = previous;
    c.change(current);
    std::string delta;
    // The return value must agree with the text: true exactly when a delta is expected, with the
    // string left empty otherwise.
    EXPECT_EQ(writeDiagnosticHostDeltaJson(delta, previous, current), c.delta != nullptr) << c.name;
    EXPECT_EQ(delta, c.delta ? c.delta : "") << c.name;
    const char* kind = diagnosticHostChangeKind(previous, current);
    // EXPECT_STREQ takes two null pointers as equal and a null against a text as different, so a
    // null kind in the table is checked as well.
    EXPECT_STREQ(kind, c.kind) << c.name;
  }
}

TEST(HostFactsJson, HostChangedMessage) {
  const HostFacts previous = processingFacts();
  std::string out;
  // Comparing a snapshot with itself yields no message, and the output string must stay empty so
  // that a caller has nothing to send.
  EXPECT_FALSE(writeDiagnosticHostChangedJson(out, previous, previous, 1, 5));
  EXPECT_TRUE(out.empty());

  HostFacts current = previous;
  current.sampleSize = 64;
  // The last two arguments become the event's seq and timeMs. The host member carries only the
  // changed fact, not the full host object.
  ASSERT_TRUE(writeDiagnosticHostChangedJson(out, previous, current, 3, 12.5));
  EXPECT_EQ(out,
            "{\"type\":\"lirex.hostChanged\",\"host\":{\"sampleSize\":64},\"event\":{\"seq\":3,\"timeMs\":12.5,"
            "\"kind\":\"configured\"}}");
}

}  // namespace
}  // namespace lirex
