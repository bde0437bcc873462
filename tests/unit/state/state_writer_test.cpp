/*
 * Builds state documents, writes them as JSON and checks the text against literals, by reading it
 * back with parseStateJson, or both. A plain array with one number per parameter is turned into a
 * document, to which a test then adds or from which it takes optional members. The literals pin
 * member names, order and number spelling, so a change in the written format shows up there. The
 * round trips pin what the reader gets back, in the full state down to the last bit of each
 * double. No test shares data with another, so their order does not matter.
 */
#include "params/param_ids.h"
#include "state/state_reader.h"
#include "state/state_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

namespace lirex {
namespace {

// The array index is the parameter id, the same index LIREX_PARAMS and StateChunk::params use, so
// values[i] can later be compared directly with the i-th parameter read back.
std::array<double, LIREX_PARAM_COUNT> defaultPlainValues() {
  std::array<double, LIREX_PARAM_COUNT> values{};
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) values[i] = LIREX_PARAMS[i].default_plain;
  return values;
}

// Gives every parameter a value. A test that needs a missing parameter has to reset it afterwards,
// as LeavesOutWhatIsAbsent does with index 5.
StateChunk documentOf(const std::array<double, LIREX_PARAM_COUNT>& values) {
  StateChunk document;
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) document.params[i] = values[i];
  return document;
}

TEST(StateWriter, MinimalProcessorState) {
  const auto values = defaultPlainValues();
  StateChunk document = documentOf(values);
  // Zero is a real variation and must be written; -1 is the value that keeps the member out of the
  // text.
  document.variation = 0;
  const std::string text = writeStateJson(document);
  EXPECT_EQ(text,
            "{\"params\":{\"osc1.wave\":0,\"osc1.octave\":0,\"osc1.detune\":0,\"osc1.level\":0.8,\"osc2.on\":1,"
            "\"osc2.wave\":0,\"osc2.interval\":7,\"osc2.detune\":0,\"osc2.level\":0.6,\"lfo1.wave\":0,"
            "\"lfo1.rate\":2.5,\"lfo1.depth\":0.12,\"lfo1.target\":0,\"amp.attack\":0.01,\"amp.release\":0.4,"
            "\"tuning.key\":0,\"tuning.system\":0,\"master.level\":0.8,\"scope.phase\":0.69,"
            "\"scope.trail\":450,\"scope.glow\":1},\"variation\":0}");
  StateChunk chunk;
  ASSERT_TRUE(parseStateJson(text.data(), text.size(), chunk));
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) EXPECT_EQ(chunk.params[i], values[i]) << LIREX_PARAMS[i].path;
}

TEST(StateWriter, EveryMemberInItsPlace) {
  StateChunk document = documentOf(defaultPlainValues());
  CcMap map;
  map.count = 1;
  map.bindings[0].param = kParamLfoRate;
  map.bindings[0].cc = 74;
  map.bindings[0].curve = CcCurve::Exp;
  SamplerPadOverrides pads(1);
  pads[0].key = "kick";
  // setMask decides which entries of values count: bit kPadGain is set, so only "gain" appears
  // under "kick" and the other pad values stay out of the text.
  pads[0].setMask = 1u << kPadGain;
  pads[0].values[kPadGain] = 0.5;
  // No source is copied in below, yet the expected text has "source":"embedded": that is what a
  // bank reference without an explicit source is written as.
  StateBankRef& bank = document.bank.emplace();
  std::strcpy(bank.id, "drums");
  std::strcpy(bank.bankVersion, "1.2");
  std::strcpy(bank.sha256, "ab");
  std::strcpy(bank.locator, "/banks/drums");
  std::strcpy(bank.instrument, "kit");
  std::strcpy(bank.presetId, "p1");
  document.variation = 3;
  document.ccMap = map;
  document.samplerAssetFault = SamplerAssetDiagnostic::CorruptInMemoryAsset;
  document.samplerZoneProgram = SamplerZoneProgram::StereoMultiMic;
  document.padOverrides = pads;
  // The bytes are written as base64: 0x41 0x42 0x43 splits into the six-bit groups 16, 20, 9 and
  // 3, which spell "QUJD". The negative version has to keep its sign.
  document.authored = AuthoredState{{'A', 'B', 'C'}, -2};

  const std::string text = writeStateJson(document);
  ASSERT_EQ(text.rfind("{\"params\":{", 0), 0u);
  // Cuts the text just behind the brace that closes "params", so the tail starts with the comma
  // before "variation". If that spot is not found, npos + 1 wraps to 0 and the comparison fails
  // with the whole text in its message.
  const std::string tail = text.substr(text.find("},\"variation\"") + 1);
  EXPECT_EQ(tail,
            ",\"variation\":3"
            ",\"ccMap\":{\"version\":1,\"bindings\":[{\"cc\":74,\"path\":\"lfo1.rate\",\"curve\":\"exp\"}]}"
            ",\"samplerAssetFault\":\"corrupt-in-memory-asset\""
            ",\"samplerZoneAbi\":\"lirex-dual-stack-sampler/zone-layer/v1\",\"samplerZoneVersion\":1"
            ",\"samplerZoneProgram\":\"stereo-multi-mic\""
            ",\"sampler\":{\"v\":1,\"pads\":{\"kick\":{\"gain\":0.5}}}"
            ",\"bank\":{\"version\":1,\"id\":\"drums\",\"bankVersion\":\"1.2\",\"sha256\":\"ab\","
            "\"locator\":\"/banks/drums\",\"source\":\"embedded\",\"instrument\":\"kit\",\"presetId\":\"p1\"}"
            ",\"authoredState\":{\"v\":-2,\"bytes\":\"QUJD\"}}");
}

TEST(StateWriter, LeavesOutWhatIsAbsent) {
  auto values = defaultPlainValues();
  // Index 3 is osc1.level. JSON has no spelling for NaN, so the writer puts null there, the same
  // as for the parameter at index 5 that has no value at all.
  values[3] = std::numeric_limits<double>::quiet_NaN();
  StateChunk document = documentOf(values);
  document.params[5].reset();
  document.variation = -1;
  // Neither this number nor the 9 below has a name to be written under. Both members must still
  // come out with a name, not be dropped.
  document.samplerAssetFault = static_cast<SamplerAssetDiagnostic>(7);
  document.samplerZoneProgram = static_cast<SamplerZoneProgram>(9);
  std::strcpy(document.bank.emplace().source, "hosted");  // no id
  // Present but empty: overrides without a pad, like authored state without bytes, are left out
  // just as if they had never been set.
  document.padOverrides.emplace();
  document.authored = AuthoredState{{}, 1};
  const std::string text = writeStateJson(document);
  EXPECT_NE(text.find("\"osc1.level\":null"), std::string::npos);
  EXPECT_NE(text.find("\"osc2.wave\":null"), std::string::npos);
  // "sampler" is searched with its closing quote because samplerAssetFault and samplerZoneProgram,
  // which are in the text, begin with the same letters.
  for (const char* absent : {"variation", "ccMap", "sampler\"", "bank", "authoredState"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  // Values outside the name tables are written under their fallback names.
  EXPECT_NE(text.find("\"samplerAssetFault\":\"none\""), std::string::npos);
  EXPECT_NE(text.find("\"samplerZoneProgram\":\"legacy-single-zone\""), std::string::npos);

  StateChunk chunk;
  ASSERT_TRUE(parseStateJson(text.data(), text.size(), chunk));
  // These checks ask whether a value is present, not whether it is nonzero. A null reads back as
  // no value, while its neighbour osc2.on between the two keeps its own.
  EXPECT_FALSE(chunk.params[kParamOsc1Level]);
  EXPECT_TRUE(chunk.params[kParamOsc2On]);
  EXPECT_FALSE(chunk.params[kParamOsc2Wave]);
}

TEST(StateWriter, FullStateReadsBackExactly) {
  std::array<double, LIREX_PARAM_COUNT> values{};
  // For i = 3 this is about 0.30000000025. Some values do not suit their parameter, such as
  // roughly 0.4 for osc2.on, so the exact comparison below also fails if writing or reading rounds
  // or clamps them.
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) values[i] = 0.1 * i + 1e-9 / (i + 1);  // many digits each
  CcMap map;
  map.count = 2;
  // -0.30000000000000004 needs all 17 significant digits to read back as the same double, and
  // 1e-300 needs an exponent. The 5e-324 in the next binding is the smallest positive double.
  map.bindings[0] = CcBinding{
      kParamOsc2On,         1,     16, CcCurve::SCurve, CcValueMode::Toggle, CcTakeover::Scaled, false, true, true,
      -0.30000000000000004, 1e-300};
  map.bindings[1] =
      CcBinding{kParamScopeGlow, 127,  0, CcCurve::Log, CcValueMode::RelativeTwosComplement, CcTakeover::Pickup, true,
                false,           true, 0, 5e-324};
  SamplerPadOverrides pads(2);
  // The quotes inside the key must be escaped in the JSON and restored by the reader.
  pads[0].key = "snare \"top\"";
  pads[0].setMask = (1u << kPadTranspose) | (1u << kPadResonance);
  pads[0].values[kPadTranspose] = -24;
  pads[0].values[kPadResonance] = 0.1 + 0.2;
  pads[1].key = "hat";
  pads[1].setMask = 1u << kPadMuted;
  pads[1].values[kPadMuted] = 1;
  StateChunk document = documentOf(values);
  StateBankRef& bank = document.bank.emplace();
  std::strcpy(bank.id, "drums");
  std::strcpy(bank.source, "user-folder");
  std::strcpy(bank.locator, "/u/b");
  std::strcpy(bank.presetId, "p");
  std::vector<uint8_t> authoredBytes(1000);
  // 7 is odd, so the products modulo 256 run through all byte values. 1000 is 3 * 333 + 1, which
  // leaves base64 a last group of a single byte.
  for (size_t i = 0; i < authoredBytes.size(); ++i) authoredBytes[i] = static_cast<uint8_t>(i * 7);
  document.variation = 5;
  document.ccMap = map;
  document.samplerAssetFault = SamplerAssetDiagnostic::MissingInMemoryAsset;
  document.samplerZoneProgram = SamplerZoneProgram::VoiceLimitSteal;
  document.padOverrides = pads;
  document.authored = AuthoredState{authoredBytes, 12};

  const std::string text = writeStateJson(document);
  StateChunk chunk;
  ASSERT_TRUE(parseStateJson(text.data(), text.size(), chunk)) << text;
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
    ASSERT_TRUE(chunk.params[i]);
    // Compares bits, since == would take 0.0 and -0.0 for equal.
    EXPECT_EQ(std::memcmp(&*chunk.params[i], &values[i], sizeof(double)), 0) << i;
  }
  EXPECT_EQ(chunk.variation, 5);
  ASSERT_TRUE(chunk.ccMap);
  ASSERT_EQ(chunk.ccMap->count, 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const CcBinding& a = map.bindings[i];
    const CcBinding& b = chunk.ccMap->bindings[i];
    EXPECT_EQ(std::tie(a.param, a.cc, a.channel, a.curve, a.valueMode, a.takeover, a.enabled, a.hasMin, a.hasMax),
              std::tie(b.param, b.cc, b.channel, b.curve, b.valueMode, b.takeover, b.enabled, b.hasMin, b.hasMax));
    EXPECT_EQ(std::memcmp(&a.min, &b.min, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&a.max, &b.max, sizeof(double)), 0);
  }
  EXPECT_EQ(chunk.samplerAssetFault, SamplerAssetDiagnostic::MissingInMemoryAsset);
  EXPECT_EQ(chunk.samplerZoneProgram, SamplerZoneProgram::VoiceLimitSteal);
  ASSERT_TRUE(chunk.padOverrides);
  const SamplerPadOverrides& readPads = *chunk.padOverrides;
  ASSERT_EQ(readPads.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(readPads[i].key, pads[i].key);
    EXPECT_EQ(readPads[i].setMask, pads[i].setMask);
    // Covers the whole array, so pad values outside the mask have to match as well, not just the
    // ones that were written.
    EXPECT_EQ(std::memcmp(readPads[i].values, pads[i].values, sizeof pads[i].values), 0);
  }
  ASSERT_TRUE(chunk.bank);
  EXPECT_STREQ(chunk.bank->id, "drums");
  EXPECT_STREQ(chunk.bank->source, "user-folder");
  EXPECT_STREQ(chunk.bank->locator, "/u/b");
  EXPECT_TRUE(chunk.bank->locatorPresent());
  EXPECT_STREQ(chunk.bank->presetId, "p");
  EXPECT_TRUE(chunk.bank->presetIdPresent());
  ASSERT_TRUE(chunk.authored);
  EXPECT_EQ(chunk.authored->version, 12);
  EXPECT_EQ(chunk.authored->bytes, authoredBytes);
}

TEST(StateWriter, ControllerStateReadsBack) {
  CcMap map;
  map.count = 1;
  map.bindings[0].param = kParamMasterLevel;
  map.bindings[0].cc = 7;
  SamplerPadOverrides pads(1);
  pads[0].key = "k";
  pads[0].setMask = 1u << kPadPan;
  pads[0].values[kPadPan] = -1;

  // A null pointer leaves its member out; with both null an empty object remains.
  EXPECT_EQ(writeControllerStateJson(nullptr, nullptr), "{}");
  EXPECT_EQ(writeControllerStateJson(nullptr, &pads), "{\"sampler\":{\"v\":1,\"pads\":{\"k\":{\"pan\":-1}}}}");
  const std::string both = writeControllerStateJson(&map, &pads);
  EXPECT_EQ(both,
            "{\"ccMap\":{\"version\":1,\"bindings\":[{\"cc\":7,\"path\":\"master.level\"}]},"
            "\"sampler\":{\"v\":1,\"pads\":{\"k\":{\"pan\":-1}}}}");
  StateChunk chunk;
  // The text has no "params" member, and the reader must accept it all the same.
  ASSERT_TRUE(parseStateJson(both.data(), both.size(), chunk));
  EXPECT_TRUE(chunk.ccMap);
  EXPECT_TRUE(chunk.padOverrides);
}

}  // namespace
}  // namespace lirex
