// The hello's diagnostic blocks: identity, capabilities, preset state with
// its bank, and the feed names a page subscribes with.
#include "diagnostics/diagnostic_feeds.h"
#include "diagnostics/diagnostic_hello.h"
#include "diagnostics/diagnostic_identity.h"

#include "pendula/build_settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lirex {
namespace {

// The part of the identity that follows the build object. It is kept apart from the head because
// the optional ui object is written between the two.
const std::string kIdentityTail =
    ",\"ratePolicy\":{\"mode\":\"host-native\"},\"state\":{\"version\":1,\"maxBytes\":65536},\"ports\":[{\"id\":\"out\","
    "\"kind\":\"audio\",\"direction\":\"output\",\"busRole\":\"main\",\"channels\":2},{\"id\":\"midi-in\",\"kind\":"
    "\"midi\",\"direction\":\"input\",\"busRole\":\"main\"}]}";

// Ends with the build object closed but the outer object still open, so either the ui object or
// the tail can follow directly. Only the target name varies.
std::string identityHead(const char* target) {
  return std::string("{\"moduleId\":\"") + PENDULA_MODULE_ID +
         "\",\"name\":\"Pendula\",\"vendor\":\"Lirex Music\",\"version\":\"0.0.0\",\"hostClass\":\"instrument\","
         "\"target\":\"" +
         target + "\",\"sdkVersion\":\"0.0.0\",\"build\":{\"mode\":\"production\",\"configuration\":\"Release\"}";
}

TEST(DiagnosticIdentity, WithAndWithoutUiFacts) {
  // Value initialisation leaves both texts empty, and the expected text then has no ui member at
  // all rather than one with empty strings.
  UiBundleFacts ui{};
  std::string out;
  writeDiagnosticIdentityJson(out, kTargetVst3, ui);
  EXPECT_EQ(out, identityHead("vst3") + kIdentityTail);

  std::strcpy(ui.sourceRevision, "abc123");
  std::strcpy(ui.sha256, "ff00");
  out.clear();
  // Target number 9 is expected to come out as "offline". The ui object appears now that both of
  // its texts are filled.
  writeDiagnosticIdentityJson(out, 9, ui);
  EXPECT_EQ(out, identityHead("offline") + ",\"ui\":{\"sourceRevision\":\"abc123\",\"sha256\":\"ff00\"}" + kIdentityTail);
}

// The first document shows what is left out by default: the id, the name, the state size and the
// bank. The counts and flags are written even when they are 0 or false.
TEST(DiagnosticPresetState, OptionalMembersAndBank) {
  PresetStateFacts facts = emptyPresetStateFacts();
  std::string out;
  writeDiagnosticPresetStateJson(out, facts);
  EXPECT_EQ(out, "{\"factoryCount\":0,\"dirty\":false,\"userPresetsSupported\":false}");

  facts.factoryCount = 7;
  std::strcpy(facts.currentId, "factory-2");
  std::strcpy(facts.currentName, "Golden Third");
  facts.dirty = true;
  // A size of 0 is a known size and must be written; only the default from emptyPresetStateFacts
  // leaves the member out.
  facts.lastStateBytes = 0;
  facts.bank.valid = 1;  // without an id the bank is left out
  out.clear();
  writeDiagnosticPresetStateJson(out, facts);
  EXPECT_EQ(out,
            "{\"factoryCount\":7,\"currentId\":\"factory-2\",\"currentName\":\"Golden Third\",\"dirty\":true,"
            "\"userPresetsSupported\":false,\"lastStateBytes\":0}");

  // The bank was marked valid above, so the id is what now lets it through. The two closing braces
  // in the searched text also pin the bank as the last member.
  std::strcpy(facts.bank.id, "kit");
  std::strcpy(facts.bank.kind, "drums");
  facts.bank.index = 0;
  facts.bank.padCount = 16;
  out.clear();
  writeDiagnosticPresetStateJson(out, facts);
  EXPECT_NE(out.find(",\"bank\":{\"id\":\"kit\",\"kind\":\"drums\",\"index\":0,\"padCount\":16}}"), std::string::npos)
      << out;
}

TEST(DiagnosticPresetState, NoCompiledBanks) {
  BankFacts facts = emptyBankFacts();
  // The old id shows that a failed lookup resets the caller's record: the id becomes empty and the
  // index -1, so stale facts cannot pass for a bank.
  std::strcpy(facts.id, "stale");
  EXPECT_EQ(compiledBankCount(), 0u);
  EXPECT_FALSE(describeCompiledBank(0, facts));
  EXPECT_EQ(facts.id[0], '\0');
  EXPECT_EQ(facts.index, -1);
  std::string out;
  writeDiagnosticBanksJson(out);
  EXPECT_TRUE(out.empty());
}

TEST(DiagnosticHello, HostBlockOnlyOnceARateIsKnown) {
  const PresetStateFacts presets = emptyPresetStateFacts();
  HostFacts host = emptyHostFacts();
  std::string out;
  appendDiagnosticHelloBlocks(out, kTargetVst3, host, presets);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // leading comma is there because the blocks continue an object that already has members.
  EXPECT_EQ(out.rfind(",\"identity\":{\"moduleId\":", 0), 0u);
  EXPECT_EQ(out.find(",\"host\":"), std::string::npos);
  // The searched text begins with the end of the identity, so it also proves that nothing stands
  // between the identity and the diagnostics block.
  EXPECT_NE(out.find("]},\"diagnostics\":{\"feeds\":[],\"commands\":[],\"maxFeedHz\":0},\"presetState\":{"
                     "\"factoryCount\":0,"),
            std::string::npos)
      << out;

  host.sampleRate = 44100;
  out.clear();
  appendDiagnosticHelloBlocks(out, kTargetVst3, host, presets);
  EXPECT_NE(out.find("]},\"host\":{\"sampleRate\":44100,"), std::string::npos) << out;
}

// Each known feed has a bit of its own, so several can be combined in one mask. Names must match
// exactly: "MidiOut" and "lifecycle " with a trailing space give 0, as do an empty and a null
// name.
TEST(DiagnosticFeeds, NamesAndBits) {
  const struct {
    const char* name;
    uint32_t bit;
  } cases[] = {{"host", 1},      {"transport", 2}, {"midiIn", 4},    {"midiOut", 8},
               {"meters", 16},   {"scope", 32},    {"lifecycle", 64}, {"counters", 128},
               {"params", 256},  {"presets", 512}, {"clock", 1024},  {"MidiOut", 0},
               {"", 0},          {"lifecycle ", 0}};
  for (const auto& c : cases) EXPECT_EQ(diagnosticFeedBit(c.name), c.bit) << c.name;
  EXPECT_EQ(diagnosticFeedBit(nullptr), 0u);
}

}  // namespace
}  // namespace lirex
