/*
 * Checks how per-pad sampler overrides are read from JSON text and written back. Cases go through
 * parse, which reports whether the whole text was accepted and fills a set of entries, each a key,
 * a setMask with one bit per stored field and an array of values. A bad field or entry is dropped
 * without failing the parse, while broken syntax fails it and leaves the set alone. The writer is
 * checked by a round trip through the reader and against literal text.
 */
#include "banks/sampler_pad_overrides_json.h"

#include "tests/unit/json/exact_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace lirex {
namespace {

bool parse(std::string_view text, SamplerPadOverrides& out) {
  const testing::ExactText exact(text);
  return parseSamplerPadOverridesJson(exact.data(), exact.size(), out);
}

std::string written(const SamplerPadOverrides& overrides) {
  std::string out;
  writeSamplerPadOverridesJson(out, overrides);
  return out;
}

TEST(PadOverridesJson, FieldValidationTable) {
  const struct {
    const char* member;
    bool stored;
    SamplerPadField field;
    double value;
  } cases[] = {
      {"\"muted\":true", false, kPadMuted, 0},
      {"\"muted\":1", true, kPadMuted, 1},
      {"\"muted\":0.5", false, kPadMuted, 0},
      {"\"reverse\":0", true, kPadReverse, 0},
      {"\"transpose\":1.5", false, kPadTranspose, 0},
      {"\"transpose\":25", false, kPadTranspose, 0},
      {"\"transpose\":-24", true, kPadTranspose, -24},
      {"\"release\":0", false, kPadRelease, 0},
      {"\"release\":0.001", true, kPadRelease, 0.001},
      {"\"filterHz\":20000", true, kPadFilterHz, 20000},
      {"\"filterHz\":19.99", false, kPadFilterHz, 0},
      {"\"chokeGroup\":8", true, kPadChokeGroup, 8},
      {"\"roundRobinGroup\":9", false, kPadRoundRobinGroup, 0},
      {"\"gain\":inf", false, kPadGain, 0},
      {"\"pan\":nan", false, kPadPan, 0},
      {"\"velocitySensitivity\":\"1\"", false, kPadVelocitySensitivity, 0},
      {"\"fineTune\":-100", true, kPadFineTune, -100},
      {"\"start\":{\"a\":[1]}", false, kPadStart, 0},
  };
  for (const auto& c : cases) {
    SamplerPadOverrides out;
    // A second valid member keeps the entry, so an ignored field shows as a
    // clear bit rather than a missing entry.
    const std::string text = std::string("{\"z\":{") + c.member + ",\"end\":0.5}}";
    // Parsing succeeds even for refused values, including inf and nan: they are read as numbers
    // and then dropped by the field's own rule.
    ASSERT_TRUE(parse(text, out)) << c.member;
    ASSERT_EQ(out.size(), 1u) << c.member;
    EXPECT_EQ(out[0].has(c.field), c.stored) << c.member;
    // A refused field reads as its default from the field table, so the value column counts only
    // in rows marked stored.
    const double expected = c.stored ? c.value : SAMPLER_PAD_FIELDS[c.field].defaultValue;
    EXPECT_EQ(out[0].values[c.field], expected) << c.member;
    EXPECT_EQ(out[0].values[kPadEnd], 0.5);
  }
}

TEST(PadOverridesJson, EntryRules) {
  SamplerPadOverrides out;
  ASSERT_TRUE(parse("{\"a\":{\"muted\":true,\"x\":1},\"b\":[1],\"c\":7,\"\":{\"gain\":2}}", out));
  EXPECT_TRUE(out.empty()) << "entries with nothing stored, or with an empty key (never written), are dropped";

  // 160 bytes is the longest key kept. The overlong entry comes first, to show that dropping it
  // does not stop the reading of the next.
  const std::string key160(160, 'k');
  const std::string key161(161, 'k');
  ASSERT_TRUE(parse("{\"" + key161 + "\":{\"gain\":2},\"" + key160 + "\":{\"gain\":3}}", out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, key160);

  ASSERT_TRUE(parse("{\"a\":{\"gain\":2,\"pan\":1},\"b\":{\"gain\":1},\"a\":{\"attack\":1}}", out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, "a");
  EXPECT_EQ(out[0].setMask, 1u << kPadAttack) << "the later object replaces the earlier one entirely";
  // 1 is gain's default: the 2 from the first "a" is gone, though the entry keeps its place ahead
  // of "b".
  EXPECT_EQ(out[0].values[kPadGain], 1);
  EXPECT_EQ(out[1].key, "b");
}

TEST(PadOverridesJson, MemberCountLimits) {
  auto mapOf = [](int members) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\":{\"gain\":1}";
    return text + "}";
  };
  SamplerPadOverrides out;
  ASSERT_TRUE(parse(mapOf(256), out));
  EXPECT_EQ(out.size(), 256u);
  // One member over the limit empties the whole set instead of keeping the first 256, and parse
  // still returns true.
  ASSERT_TRUE(parse(mapOf(257), out));
  EXPECT_TRUE(out.empty());
  // Skipped members count too.
  ASSERT_TRUE(parse("{\"x\":null," + mapOf(256).substr(1), out));
  EXPECT_TRUE(out.empty());
}

TEST(PadOverridesJson, RejectionsLeaveTheSetUnchanged) {
  const char* rejected[] = {"", "[]", "{\"a\":{\"gain\":1}", "{\"a\":{\"gain\":1}} x", "{\"a\":{\"gain\":1,}}",
                            "{\"a\":{\"gain\":tru}}", "{\"a\" {}}", "{\"a\":{\"gain\":1}\"b\":{}}",
                            "{\"a\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}"};
  for (const char* text : rejected) {
    // A fresh one-entry set for each text. Several texts hold a complete valid entry before the
    // error, so a reader that stored entries as it went would lose "kept".
    SamplerPadOverrides out(1);
    out[0].key = "kept";
    EXPECT_FALSE(parse(text, out)) << text;
    ASSERT_EQ(out.size(), 1u) << text;
    EXPECT_EQ(out[0].key, "kept") << text;
  }
}

TEST(PadOverridesJson, WrittenSetReadsBackExactly) {
  SamplerPadOverrides set(3);
  set[0].key = "kick \"808\" \\ \xc3\xa9";
  // The length is given because the constructor would otherwise stop at the NUL and make the key
  // "nul".
  set[1].key = std::string("nul\0byte", 8);
  set[2].key = "all";
  for (size_t field = 0; field < kSamplerPadFieldCount; ++field) {
    const SamplerPadFieldDesc& desc = SAMPLER_PAD_FIELDS[field];
    set[2].setMask |= 1u << field;
    // A third of the range usually needs many digits, which tests the writer's precision. Other
    // rules get their maximum, since a fraction may be refused, as 1.5 is for transpose.
    set[2].values[field] = desc.rule == SamplerPadValueRule::Range ? desc.min + (desc.max - desc.min) / 3 : desc.max;
  }
  set[0].setMask = 1u << kPadFineTune;
  // The sum is 0.30000000000000004, which needs 17 significant digits to read back as the same
  // double.
  set[0].values[kPadFineTune] = 0.1 + 0.2;
  set[1].setMask = 1u << kPadStart;
  // The smallest positive double, lost if either direction rounds subnormals to zero.
  set[1].values[kPadStart] = 5e-324;

  const std::string text = written(set);
  SamplerPadOverrides back;
  ASSERT_TRUE(parse(text, back)) << text;
  ASSERT_EQ(back.size(), set.size());
  for (size_t i = 0; i < set.size(); ++i) {
    EXPECT_EQ(back[i].key, set[i].key);
    EXPECT_EQ(back[i].setMask, set[i].setMask);
    // Compares the bytes of the whole array, so unset fields must come back with their defaults
    // too.
    EXPECT_EQ(std::memcmp(back[i].values, set[i].values, sizeof set[i].values), 0) << i;
  }
}

TEST(PadOverridesJson, WriterFormat) {
  SamplerPadOverrides set(3);
  set[0].key = "a";
  set[0].setMask = (1u << kPadTranspose) | (1u << kPadVelocitySensitivity);
  set[0].values[kPadTranspose] = -2;
  set[0].values[kPadVelocitySensitivity] = 0.25;
  // With no bit set the entry is left out of the text altogether.
  set[1].key = "no fields";
  set[2].key = "b";
  set[2].setMask = 1u << kPadGain;
  // JSON has no infinity, so the writer puts null and the text stays valid.
  set[2].values[kPadGain] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(written(set), "{\"a\":{\"transpose\":-2,\"velocitySensitivity\":0.25},\"b\":{\"gain\":null}}");
  EXPECT_EQ(written({}), "{}");
}

}  // namespace
}  // namespace lirex
