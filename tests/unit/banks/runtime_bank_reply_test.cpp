// The bank reply text: what the processor writes after a load and what the
// controller reads back from it.
#include "banks/runtime_bank_reply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace lirex {
namespace {

using Params = std::vector<std::pair<std::string, double>>;

// The sample bank the encoding and round-trip tests share. The instrument appears twice, as the
// bank's own three fields and as the first positioning, so both tests show that the two places are
// written and read separately.
StagedBank describedBank() {
  StagedBank bank;
  bank.instrumentId = "kit";
  bank.instrumentName = "Kit One";
  bank.instrumentList = "kits";
  bank.positionings = {{"kit", "Kit One", "kits"}, {"lead", "Lead", "instruments"}};
  // The values cover different printing cases: 0.1 needs 17 digits, 3 has no decimal point, -0.0
  // must keep its sign and 1e22 takes an exponent. The first preset has no instrument, so its
  // third field is empty but its tab must still be there.
  bank.presets = {{"bright", "Bright", "", {{"osc1.level", 0.1}, {"tuning.key", 3}}},
                  {"soft", "Soft", "lead", {{"master.level", -0.0}, {"lfo.rate", 1e22}}}};
  return bank;
}

TEST(RuntimeBankReply, EncodedTexts) {
  // A null outcome is written as "missing". Without a bank the text ends after the error line,
  // with no newline behind it.
  EXPECT_EQ(encodeRuntimeBankReply(nullptr, "/packs/a", nullptr), "missing\n/packs/a");
  EXPECT_EQ(encodeRuntimeBankReply("bank-too-large", "the engine refused the staged bank (arena capacity)", nullptr),
            "bank-too-large\nthe engine refused the staged bank (arena capacity)");
  const StagedBank bank = describedBank();
  // The empty second line is the error text and must stay, because the reader finds the instrument
  // by position. A preset line starts with \x01 and its values are separated by \x1F. The literal
  // is split before "bright" because b is a hex digit and would otherwise become part of the \x01
  // escape.
  EXPECT_EQ(encodeRuntimeBankReply("ok", "", &bank),
            "ok\n\nkit\tKit One\tkits\nkit\tKit One\tkits\nlead\tLead\tinstruments\n"
            "\x01" "bright\tBright\t\tosc1.level=0.10000000000000001\x1Ftuning.key=3\n"
            "\x01" "soft\tSoft\tlead\tmaster.level=-0\x1F" "lfo.rate=1e+22");
}

TEST(RuntimeBankReply, ReadsBackWhatWasEncoded) {
  const StagedBank bank = describedBank();
  const RuntimeBankReply reply = readRuntimeBankReply(encodeRuntimeBankReply("ok", "", &bank));
  EXPECT_EQ(reply.outcome, "ok");
  EXPECT_EQ(reply.instrumentId, "kit");
  EXPECT_EQ(reply.instrumentName, "Kit One");
  EXPECT_EQ(reply.instrumentList, "kits");
  // Positionings come back as whole lines with their tabs, not split into fields as the instrument
  // is.
  EXPECT_EQ(reply.positionings, (std::vector<std::string>{"kit\tKit One\tkits", "lead\tLead\tinstruments"}));
  ASSERT_EQ(reply.presets.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(reply.presets[i].id, bank.presets[i].id);
    EXPECT_EQ(reply.presets[i].name, bank.presets[i].name);
    EXPECT_EQ(reply.presets[i].instrument, bank.presets[i].instrument);
    EXPECT_EQ(reply.presets[i].params, bank.presets[i].params) << "values survive to the last bit";
  }
  // The comparison above can't see a lost sign, since -0.0 == 0.0, so the sign bit is checked on
  // its own.
  EXPECT_TRUE(std::signbit(reply.presets[1].params[0].second));
}

TEST(RuntimeBankReply, ReadingTable) {
  const struct {
    const char* name;
    std::string text;
    std::string outcome;
    std::vector<std::string> instrument;  // id, name, list
    std::vector<std::string> positionings;
    // Only the id and the values of a preset are compared in this table; the round trip covers its
    // name and instrument.
    std::vector<std::pair<std::string, Params>> presets;  // id and values
  } cases[] = {
      {"ok alone", "ok", "ok", {"", "", ""}, {}, {}},
      {"ok with an error line only", "ok\n", "ok", {"", "", ""}, {}, {}},
      {"refusal keeps only its outcome", "bank-too-large\nno\nkit\tKit\tkits", "bank-too-large", {"", "", ""}, {}, {}},
      {"outcome is the whole first line", "ok \n\nkit", "ok ", {"", "", ""}, {}, {}},
      {"empty first line uses up the instrument slot", "ok\n\n\nkit\tKit\tkits", "ok", {"", "", ""},
       {"kit\tKit\tkits"}, {}},
      {"a preset first uses up the instrument slot", "ok\n\n\x01p\tP\t\tosc1.level=1\nkit\tKit\tkits", "ok",
       {"", "", ""}, {"kit\tKit\tkits"}, {{"p", {{"osc1.level", 1}}}}},
      {"instrument fields keep further tabs in the list", "ok\n\nkit\tKit\ta\tb", "ok", {"kit", "Kit", "a\tb"}, {}, {}},
      {"instrument with one field", "ok\n\nkit", "ok", {"kit", "", ""}, {}, {}},
      {"later empty lines are ignored", "ok\n\nkit\tKit\tkits\n\n\nroom\tRoom\n", "ok", {"kit", "Kit", "kits"},
       {"room\tRoom"}, {}},
      {"values that are not numbers are dropped",
       "ok\n\nkit\n\x01p\tP\t\ttuning.key=abc\x1F" "osc1.level=0.5\x1Fnoequals\x1F=2\x1F" "a=\x1F" "b=inf\x1F" "c=nan",
       "ok", {"kit", "", ""}, {}, {{"p", {{"osc1.level", 0.5}, {"", 2}}}}},
      {"a value is read as far as it is a number", "ok\n\nkit\n\x01p\tP\t\tx=1.5abc\x1Fy= 2\x1Fz=a=1", "ok",
       {"kit", "", ""}, {}, {{"p", {{"x", 1.5}, {"y", 2}}}}},
      {"presets without an id or a value are not kept",
       "ok\n\nkit\n\x01p\tP\t\ttuning.key=abc\n\x01\tNo id\t\tx=1\n\x01q\tQ\n\x01r\tR\t\tx=1", "ok", {"kit", "", ""},
       {}, {{"r", {{"x", 1}}}}},
      {"the params field keeps further tabs", "ok\n\nkit\n\x01p\tP\tlead\tx=1\ty=2", "ok", {"kit", "", ""}, {},
       {{"p", {{"x", 1}}}}},
  };
  // In the rows on values, a pair is split at its first equals sign: "z=a=1" has the value "a=1",
  // which doesn't start with a number, so it is dropped. "=2" is kept under an empty name, and inf
  // and nan are dropped although strtod would accept them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RuntimeBankReply reply = readRuntimeBankReply(c.text);
    EXPECT_EQ(reply.outcome, c.outcome);
    EXPECT_EQ((std::vector<std::string>{reply.instrumentId, reply.instrumentName, reply.instrumentList}), c.instrument);
    EXPECT_EQ(reply.positionings, c.positionings);
    // Stops the case here on a wrong count, because the loop below indexes both lists.
    ASSERT_EQ(reply.presets.size(), c.presets.size());
    for (size_t i = 0; i < c.presets.size(); ++i) {
      EXPECT_EQ(reply.presets[i].id, c.presets[i].first);
      EXPECT_EQ(reply.presets[i].params, c.presets[i].second);
    }
  }
}

TEST(RuntimeBankReply, ValuesArePrintedAsPrintfWould) {
  // Includes the smallest subnormal and the largest finite double. 123456789012345678 has no exact
  // double; it is stored as 123456789012345680 and printed as 1.2345678901234568e+17.
  for (double value : {0.1, -0.0, 1e22, 1e-300, 123456789012345678.0, 5e-324, 1.7976931348623157e308, 440.0}) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.17g", value);
    std::string text;
    appendBankValue(text, value);
    EXPECT_EQ(text, expected);
  }
}

TEST(RuntimeBankReply, SplitFieldsTable) {
  const struct {
    const char* line;
    size_t n;
    std::vector<std::string> fields;
  } cases[] = {
      {"a\tb\tc", 3, {"a", "b", "c"}},
      {"a\tb", 3, {"a", "b", ""}},
      {"a\tb\tc\td", 3, {"a", "b", "c\td"}},
      {"\t\t", 2, {"", "\t"}},
      {"", 2, {"", ""}},
  };
  // The result has exactly n fields: missing ones are filled with empty strings, and the last one
  // takes the rest of the line, tabs included. So "\t\t" with n = 2 gives "" and "\t".
  for (const auto& c : cases) EXPECT_EQ(splitFields(c.line, c.n), c.fields) << c.line;
}

}  // namespace
}  // namespace lirex
