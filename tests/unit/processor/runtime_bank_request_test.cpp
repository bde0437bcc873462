// The sound-pack request and reply texts.
#include "processor/runtime_bank_request.h"

#include "records/staged_bank.h"

#include <gtest/gtest.h>

namespace lirex {
namespace {

// An absent or empty first line gives the source "user-folder", while the other fields stay empty
// when their line is missing. In "\n/packs/a\nabc\nkit" the empty first line still counts, so the
// path is taken from the second line. A fifth line is dropped.
TEST(RuntimeBankRequest, FourLinesMissingOnesEmpty) {
  const struct {
    const char* text;
    RuntimeBankRequest expected;
  } cases[] = {
      {"", {"user-folder", "", "", ""}},
      {"user-folder", {"user-folder", "", "", ""}},
      {"hosted\n/packs/a", {"hosted", "/packs/a", "", ""}},
      {"\n/packs/a\nabc\nkit", {"user-folder", "/packs/a", "abc", "kit"}},
      {"hosted\n/packs/a\nabc\nkit\nmore", {"hosted", "/packs/a", "abc", "kit"}},
      {"hosted\n\n\n", {"hosted", "", "", ""}},
  };
  for (const auto& c : cases) {
    const RuntimeBankRequest request = parseRuntimeBankRequest(c.text);
    EXPECT_EQ(request.source, c.expected.source) << c.text;
    EXPECT_EQ(request.path, c.expected.path) << c.text;
    EXPECT_EQ(request.sha256, c.expected.sha256) << c.text;
    EXPECT_EQ(request.instrument, c.expected.instrument) << c.text;
  }
}

// With a null bank nothing follows the message, and the line feed is there even when the message
// is empty.
TEST(RuntimeBankRequest, ReplyIsTheOutcomeNameALineFeedAndTheMessage) {
  EXPECT_EQ(runtimeBankReplyText(kBankMissing, "", nullptr), "bank-missing\n");
  EXPECT_EQ(runtimeBankReplyText(kBankTooLarge, "the engine refused the staged bank (arena capacity)", nullptr),
            "bank-too-large\nthe engine refused the staged bank (arena capacity)");
}

TEST(RuntimeBankRequest, ReplyForAnAcceptedBankDescribesIt) {
  StagedBank bank;
  bank.instrumentId = "k";
  bank.instrumentName = "Kit";
  bank.instrumentList = "kits";
  bank.positionings = {{"a", "Alpha", "instruments"}, {"k", "Kit", "kits"}};
  bank.presets = {{"p1", "Soft", "k", {{"master.level", 0.1}, {"osc1.wave", 2}}}, {"p2", "", "", {}}};
  // The empty message leaves two line feeds after "ok". The bank's own instrument comes first,
  // then one line per positioning, then presets marked by a leading \x01. Parameters are joined by
  // \x1f, with 0.1 written to 17 significant digits, and an empty preset keeps its tabs.
  EXPECT_EQ(runtimeBankReplyText(kBankOk, "", &bank),
            "ok\n"
            "\nk\tKit\tkits"
            "\na\tAlpha\tinstruments\nk\tKit\tkits"
            "\n\x01p1\tSoft\tk\tmaster.level=0.10000000000000001\x1fosc1.wave=2"
            "\n\x01p2\t\t\t");
}

}  // namespace
}  // namespace lirex
