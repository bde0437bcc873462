/*
 * Checks how saved state text becomes a StateChunk: which documents are refused outright, and what
 * is stored or left absent for the accepted ones. The tables feed whole documents through one
 * helper, a fresh chunk for each, so nothing carries over between rows. Two further tests cover a
 * state object embedded in a longer text, and the result codes for a bank reference that is absent
 * or cannot be resolved.
 */
#include "state/state_reader.h"

#include "params/param_ids.h"
#include "tests/unit/json/exact_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace lirex {
namespace {

// These index StateChunk::params directly, so they must match the positions of the two named
// parameters, or the checks below look at the wrong slot.
constexpr int kLevel = 17;  // master.level
constexpr int kWave = 0;    // osc1.wave

// The length travels with the text, so a NUL byte inside a document reaches the parser instead of
// ending the input.
bool parse(std::string_view text, StateChunk& chunk) {
  const testing::ExactText exact(text);
  return parseStateJson(exact.data(), exact.size(), chunk);
}

// Builds balanced brackets, so nestedArrays(2) is "[[]]". The tables use it on both sides of the
// depth limit: 32 levels pass and 33 are refused.
std::string nestedArrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// A wrong type can refuse the whole document, as with a null "params", a quoted variation or a
// numeric cc path. This differs from a null "bank" or an array "sampler", which the accepted table
// shows being passed over.
TEST(StateReader, RejectsMalformedDocuments) {
  const std::string rejected[] = {
      "",
      "[]",
      "{",
      "{\"params\":{}}x",
      "{\"params\":null}",
      "{\"params\":{\"master.level\":tru}}",
      "{\"params\":{\"master.level\":fals}}",
      "{\"params\":{\"master.level\":1,}}",
      "{\"variation\":1,}",
      "{\"variation\":\"2\"}",
      "{\"samplerAssetFault\":3}",
      "{\"samplerZoneProgram\":1}",
      "{\"ccMap\":{\"bindings\":[{\"cc\":1,\"path\":5}]}}",
      "{\"sampler\":{\"v\":\"1\"}}",
      "{\"sampler\":{\"v\":1,\"pads\":{\"a\":{},}}}",
      "{\"authoredState\":{\"v\":null}}",
      "{\"authoredState\":{\"bytes\":\"QUJD}}",
      "{\"bank\":{\"id\":\"abc}}",
      "{\"x\":" + nestedArrays(33) + "}",
      "{\"a\" 1}",
  };
  for (const std::string& text : rejected) {
    StateChunk chunk;
    EXPECT_FALSE(parse(text, chunk)) << text;
  }
}

// The check runs only after the text has parsed, so it judges the stored values and not the
// parser's return value.
struct AcceptedCase {
  const char* name;
  std::string text;
  std::function<void(const StateChunk&)> check;
};

TEST(StateReader, AcceptedDocumentsTable) {
  const AcceptedCase cases[] = {
      {"empty object", " {} \n",
       [](const StateChunk& c) {
         EXPECT_FALSE(c.variation);
         for (const auto& value : c.params) EXPECT_FALSE(value);
         EXPECT_FALSE(c.ccMap || c.padOverrides || c.authored || c.bank);
       }},
      {"params literals, null and unknown ids",
       "{\"params\":{\"master.level\":true,\"osc1.wave\":null,\"x\":5,\"osc1.octave\":+1,\"osc1.detune\":{\"a\":[]}}}",
       [](const StateChunk& c) {
         // Literals count as numbers here, true being 1. A null or an object leaves the parameter
         // absent, and "+1" is read although strict JSON has no leading plus.
         EXPECT_EQ(c.params[kLevel], 1.0);
         EXPECT_FALSE(c.params[kWave]);
         EXPECT_EQ(c.params[kParamOsc1Octave], 1.0);
         EXPECT_FALSE(c.params[kParamOsc1Detune]);
       }},
      {"false reads as zero", "{\"params\":{\"master.level\":false}}",
       [](const StateChunk& c) {
         // A stored zero is different from an absent value, so false must not leave the slot
         // empty.
         EXPECT_EQ(c.params[kLevel], 0.0);
       }},
      {"non-finite parameter values are ignored", "{\"params\":{\"master.level\":1e999,\"osc1.wave\":nan}}",
       [](const StateChunk& c) { EXPECT_FALSE(c.params[kLevel] || c.params[kWave]); }},
      {"null sub-documents store nothing", "{\"bank\":null,\"sampler\":[],\"authoredState\":1,\"ccMap\":7}",
       [](const StateChunk& c) {
         EXPECT_FALSE(c.bank || c.padOverrides || c.authored || c.ccMap);
       }},
      {"variation truncates toward zero", "{\"variation\":2.9}",
       [](const StateChunk& c) { EXPECT_EQ(c.variation, 2); }},
      {"negative variation truncates toward zero", "{\"variation\":-3.5}",
       [](const StateChunk& c) { EXPECT_EQ(c.variation, -3); }},
      {"huge variation saturates", "{\"variation\":1e300}",
       [](const StateChunk& c) { EXPECT_EQ(c.variation, 2147483647); }},
      {"later key wins", "{\"variation\":1,\"variation\":4}",
       [](const StateChunk& c) { EXPECT_EQ(c.variation, 4); }},
      {"unknown asset fault is absent", "{\"samplerAssetFault\":\"moved-in-memory-asset\",\"samplerAssetFault\":\"bogus\"}",
       [](const StateChunk& c) {
         // The unknown second name clears the fault set by the first. The zone program below
         // behaves the other way and keeps its earlier value.
         EXPECT_FALSE(c.samplerAssetFault);
       }},
      {"known asset fault", "{\"samplerAssetFault\":\"unsupported-stereo-source\"}",
       [](const StateChunk& c) {
         EXPECT_EQ(c.samplerAssetFault, SamplerAssetDiagnostic::UnsupportedStereoSource);
       }},
      {"unknown zone program is ignored", "{\"samplerZoneProgram\":\"key-zones-pitch\",\"samplerZoneProgram\":\"x\"}",
       [](const StateChunk& c) {
         EXPECT_EQ(c.samplerZoneProgram, SamplerZoneProgram::KeyZonesPitch);
       }},
      {"sampler version 2 stores no pads", "{\"sampler\":{\"v\":2,\"pads\":{\"k\":{\"gain\":2}}}}",
       [](const StateChunk& c) { EXPECT_FALSE(c.padOverrides); }},
      {"sampler without version stores no pads", "{\"sampler\":{\"pads\":{\"k\":{\"gain\":2}}}}",
       [](const StateChunk& c) { EXPECT_FALSE(c.padOverrides); }},
      {"sampler version 1 stores pads", "{\"sampler\":{\"pads\":{\"k\":{\"gain\":2}},\"v\":1,\"other\":[1]}}",
       [](const StateChunk& c) {
         // The version follows the pads in this text, so pads cannot be turned down just because
         // no version has been seen yet. The fatal assertion leaves only this lambda, and guards
         // the accesses after it.
         ASSERT_TRUE(c.padOverrides);
         ASSERT_EQ(c.padOverrides->size(), 1u);
         EXPECT_EQ((*c.padOverrides)[0].key, "k");
         EXPECT_EQ((*c.padOverrides)[0].values[kPadGain], 2);
       }},
      {"an empty cc map value keeps an earlier map",
       "{\"ccMap\":[{\"cc\":7,\"path\":\"master.level\"}],\"ccMap\":{\"version\":1}}",
       [](const StateChunk& c) {
         // The first map is a bare array and the second an object without bindings. The second
         // brings no map of its own, so the single earlier binding survives.
         EXPECT_TRUE(c.ccMap);
         EXPECT_EQ(c.ccMap->count, 1u);
       }},
      {"an empty bindings array is a map", "{\"ccMap\":{\"bindings\":[]}}",
       [](const StateChunk& c) {
         // A map with no bindings is present with a count of zero, which is not the same as having
         // no map.
         EXPECT_TRUE(c.ccMap);
         EXPECT_EQ(c.ccMap->count, 0u);
       }},
      {"authored bytes of bad length are ignored", "{\"authoredState\":{\"v\":3,\"bytes\":\"QUJDRA\"}}",
       [](const StateChunk& c) { EXPECT_FALSE(c.authored); }},
      {"authored bytes decoded", "{\"authoredState\":{\"v\":3.7,\"bytes\":\"QUJDRA==\",\"bytes\":7}}",
       [](const StateChunk& c) {
         ASSERT_TRUE(c.authored);
         // The version 3.7 is truncated to 3, and the later numeric "bytes" does not displace the
         // text already decoded.
         EXPECT_EQ(c.authored->version, 3);
         EXPECT_EQ(std::string(c.authored->bytes.begin(), c.authored->bytes.end()), "ABCD");
       }},
      {"unknown bank source leaves the source empty",
       "{\"bank\":{\"id\":\"b\",\"source\":\"elsewhere\",\"version\":1,\"instrument\":7}}",
       [](const StateChunk& c) {
         ASSERT_TRUE(c.bank);
         EXPECT_STREQ(c.bank->id, "b");
         EXPECT_STREQ(c.bank->source, "");
         // A number where the instrument text belongs leaves that field empty without refusing the
         // document or losing the reference.
         EXPECT_STREQ(c.bank->instrument, "");
       }},
      {"bank id of 127 bytes is stored", "{\"bank\":{\"id\":\"" + std::string(127, 'i') + "\"}}",
       [](const StateChunk& c) {
         ASSERT_TRUE(c.bank);
         EXPECT_EQ(std::strlen(c.bank->id), 127u);
       }},
      {"bank id of 128 bytes drops the reference",
       "{\"bank\":{\"id\":\"" + std::string(128, 'i') + "\",\"source\":\"hosted\",\"locator\":\"/x\"}}",
       [](const StateChunk& c) {
         // An id that does not fit costs the whole reference, even though its source and locator
         // would be valid by themselves.
         EXPECT_FALSE(c.bank);
       }},
      {"bank texts too long for their fields",
       "{\"bank\":{\"id\":\"b\",\"bankVersion\":\"" + std::string(32, 'v') + "\",\"sha256\":\"" + std::string(64, 'f') +
           "\",\"locator\":\"" + std::string(1024, 'l') + "\",\"presetId\":\"" + std::string(64, 'p') +
           "\",\"instrument\":\"" + std::string(63, 'n') + "\"}}",
       [](const StateChunk& c) {
         ASSERT_TRUE(c.bank);
         // Other overlong texts are emptied, not cut, and the reference stays. Here 32, 1024 and
         // 64 bytes are too long for version, locator and preset id, while 64 and 63 still fit the
         // hash and the instrument.
         EXPECT_STREQ(c.bank->bankVersion, "");
         EXPECT_EQ(std::strlen(c.bank->sha256), 64u);
         EXPECT_STREQ(c.bank->locator, "");
         EXPECT_FALSE(c.bank->locatorPresent());
         EXPECT_STREQ(c.bank->presetId, "");
         EXPECT_FALSE(c.bank->presetIdPresent());
         EXPECT_EQ(std::strlen(c.bank->instrument), 63u);
       }},
      {"an empty locator keeps an earlier one",
       "{\"bank\":{\"id\":\"a\",\"locator\":\"/banks/a\"},\"bank\":{\"id\":\"b\",\"locator\":\"\"}}",
       [](const StateChunk& c) {
         ASSERT_TRUE(c.bank);
         // A second "bank" is laid over the first: its id replaces the old one, but its empty
         // locator does not erase "/banks/a".
         EXPECT_STREQ(c.bank->id, "b");
         EXPECT_STREQ(c.bank->locator, "/banks/a");
         EXPECT_TRUE(c.bank->locatorPresent());
       }},
      {"a bank text ends at its first NUL byte", std::string("{\"bank\":{\"id\":\"\0abc\"}}", 22),
       [](const StateChunk& c) { EXPECT_FALSE(c.bank); }},
      {"32 nested arrays in an unknown member", "{\"x\":" + nestedArrays(32) + ",\"variation\":1}",
       [](const StateChunk& c) { EXPECT_EQ(c.variation, 1); }},
      {"written but unread zone members are skipped",
       "{\"samplerZoneAbi\":\"lirex-dual-stack-sampler/zone-layer/v1\",\"samplerZoneVersion\":1}",
       [](const StateChunk& c) { EXPECT_FALSE(c.samplerZoneProgram); }},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateChunk chunk;
    // A refused document ends the whole test here, so later rows do not run; a failed check inside
    // a row's lambda lets the loop go on.
    ASSERT_TRUE(parse(c.text, chunk));
    c.check(chunk);
  }
}

TEST(StateReader, EmbeddedStateObjectLeavesTheRestToTheCaller) {
  const testing::ExactText text("{\"variation\":2} ,\"more\":1}");
  Reader reader{text.data(), text.end()};
  StateChunk chunk;
  ASSERT_TRUE(parseStateObject(reader, chunk));
  EXPECT_EQ(chunk.variation, 2);
  // The cursor stops just past the closing brace, at offset 15, without skipping the space, so the
  // caller must deal with whatever follows.
  EXPECT_EQ(*reader.cursor, ' ');
}

TEST(StateReader, ResolveBankStateRefReportsAReferenceItCannotResolve) {
  StateChunk chunk;
  // The starting value 99 shows that the index is left untouched, both without a bank (result 0)
  // and with one that cannot be resolved (result 2).
  uint32_t index = 99;
  EXPECT_EQ(resolveBankStateRef(chunk, index), 0);
  ASSERT_TRUE(parse("{\"bank\":{\"id\":\"drums\"}}", chunk));
  EXPECT_EQ(resolveBankStateRef(chunk, index), 2);
  EXPECT_EQ(index, 99u);
}

}  // namespace
}  // namespace lirex
