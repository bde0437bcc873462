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

std::array<double, LIREX_PARAM_COUNT> defaultPlainValues() {
  std::array<double, LIREX_PARAM_COUNT> values{};
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) values[i] = LIREX_PARAMS[i].default_plain;
  return values;
}

TEST(StateWriter, MinimalProcessorState) {
  const auto values = defaultPlainValues();
  const std::string text = writeStateJson(values, 0, nullptr, SamplerAssetDiagnostic::None,
                                          SamplerZoneProgram::LegacySingleZone, nullptr, nullptr, nullptr);
  EXPECT_EQ(text,
            "{\"params\":{\"osc1.wave\":0,\"osc1.octave\":0,\"osc1.detune\":0,\"osc1.level\":0.8,\"osc2.on\":1,"
            "\"osc2.wave\":0,\"osc2.interval\":7,\"osc2.detune\":0,\"osc2.level\":0.6,\"lfo1.wave\":0,"
            "\"lfo1.rate\":2.5,\"lfo1.depth\":0.12,\"lfo1.target\":0,\"amp.attack\":0.01,\"amp.release\":0.4,"
            "\"tuning.key\":0,\"tuning.system\":0,\"master.level\":0.8,\"scope.phase\":0.69,"
            "\"scope.trail\":450,\"scope.glow\":1},\"variation\":0}");
  StateChunk chunk;
  ASSERT_TRUE(parseStateJson(text.data(), text.size(), chunk));
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
    EXPECT_TRUE(chunk.paramPresent[i]);
    EXPECT_EQ(chunk.paramValues[i], values[i]) << LIREX_PARAMS[i].path;
  }
}

TEST(StateWriter, EveryMemberInItsPlace) {
  auto values = defaultPlainValues();
  CcMap map;
  map.count = 1;
  map.bindings[0].param = kParamLfoRate;
  map.bindings[0].cc = 74;
  map.bindings[0].curve = CcCurve::Exp;
  SamplerPadOverrides pads(1);
  pads[0].key = "kick";
  pads[0].setMask = 1u << kPadGain;
  pads[0].values[kPadGain] = 0.5;
  BankStateRefOut bank;
  bank.id = "drums";
  bank.bankVersion = "1.2";
  bank.sha256 = "ab";
  bank.locator = "/banks/drums";
  bank.instrument = "kit";
  bank.presetId = "p1";
  const uint8_t bytes[] = {'A', 'B', 'C'};
  AuthoredStateOut authored{bytes, sizeof bytes, -2};

  const std::string text =
      writeStateJson(values, 3, &map, SamplerAssetDiagnostic::CorruptInMemoryAsset, SamplerZoneProgram::StereoMultiMic,
                     &bank, &pads, &authored);
  ASSERT_EQ(text.rfind("{\"params\":{", 0), 0u);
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
  values[3] = std::numeric_limits<double>::quiet_NaN();
  BankStateRefOut noId;
  noId.source = "hosted";
  SamplerPadOverrides noPads;
  AuthoredStateOut noBytes{nullptr, 4, 1};
  const std::string text = writeStateJson(values, -1, nullptr, static_cast<SamplerAssetDiagnostic>(7),
                                          static_cast<SamplerZoneProgram>(9), &noId, &noPads, &noBytes);
  EXPECT_NE(text.find("\"osc1.level\":null"), std::string::npos);
  for (const char* absent : {"variation", "ccMap", "sampler\"", "bank", "authoredState"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  // Values outside the name tables are written under their fallback names.
  EXPECT_NE(text.find("\"samplerAssetFault\":\"none\""), std::string::npos);
  EXPECT_NE(text.find("\"samplerZoneProgram\":\"legacy-single-zone\""), std::string::npos);

  StateChunk chunk;
  ASSERT_TRUE(parseStateJson(text.data(), text.size(), chunk));
  EXPECT_FALSE(chunk.paramPresent[kParamOsc1Level]);
  EXPECT_TRUE(chunk.paramPresent[kParamOsc2On]);
}

TEST(StateWriter, FullStateReadsBackExactly) {
  std::array<double, LIREX_PARAM_COUNT> values{};
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) values[i] = 0.1 * i + 1e-9 / (i + 1);  // many digits each
  CcMap map;
  map.count = 2;
  map.bindings[0] = CcBinding{
      kParamOsc2On,         1,     16, CcCurve::SCurve, CcValueMode::Toggle, CcTakeover::Scaled, false, true, true,
      -0.30000000000000004, 1e-300};
  map.bindings[1] =
      CcBinding{kParamScopeGlow, 127,  0, CcCurve::Log, CcValueMode::RelativeTwosComplement, CcTakeover::Pickup, true,
                false,           true, 0, 5e-324};
  SamplerPadOverrides pads(2);
  pads[0].key = "snare \"top\"";
  pads[0].setMask = (1u << kPadTranspose) | (1u << kPadResonance);
  pads[0].values[kPadTranspose] = -24;
  pads[0].values[kPadResonance] = 0.1 + 0.2;
  pads[1].key = "hat";
  pads[1].setMask = 1u << kPadMuted;
  pads[1].values[kPadMuted] = 1;
  BankStateRefOut bank;
  bank.id = "drums";
  bank.source = "user-folder";
  bank.locator = "/u/b";
  bank.presetId = "p";
  std::vector<uint8_t> authoredBytes(1000);
  for (size_t i = 0; i < authoredBytes.size(); ++i) authoredBytes[i] = static_cast<uint8_t>(i * 7);
  AuthoredStateOut authored{authoredBytes.data(), authoredBytes.size(), 12};

  const std::string text = writeStateJson(values, 5, &map, SamplerAssetDiagnostic::MissingInMemoryAsset,
                                          SamplerZoneProgram::VoiceLimitSteal, &bank, &pads, &authored);
  StateChunk chunk;
  ASSERT_TRUE(parseStateJson(text.data(), text.size(), chunk)) << text;
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
    ASSERT_TRUE(chunk.paramPresent[i]);
    EXPECT_EQ(std::memcmp(&chunk.paramValues[i], &values[i], sizeof(double)), 0) << i;
  }
  EXPECT_EQ(chunk.variation, 5);
  ASSERT_TRUE(chunk.ccMapPresent);
  ASSERT_EQ(chunk.ccMap.count, 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const CcBinding& a = map.bindings[i];
    const CcBinding& b = chunk.ccMap.bindings[i];
    EXPECT_EQ(std::tie(a.param, a.cc, a.channel, a.curve, a.valueMode, a.takeover, a.enabled, a.hasMin, a.hasMax),
              std::tie(b.param, b.cc, b.channel, b.curve, b.valueMode, b.takeover, b.enabled, b.hasMin, b.hasMax));
    EXPECT_EQ(std::memcmp(&a.min, &b.min, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&a.max, &b.max, sizeof(double)), 0);
  }
  EXPECT_EQ(chunk.samplerAssetFault, SamplerAssetDiagnostic::MissingInMemoryAsset);
  EXPECT_EQ(chunk.samplerZoneProgram, SamplerZoneProgram::VoiceLimitSteal);
  ASSERT_TRUE(chunk.padOverridesPresent);
  ASSERT_EQ(chunk.padOverrides.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(chunk.padOverrides[i].key, pads[i].key);
    EXPECT_EQ(chunk.padOverrides[i].setMask, pads[i].setMask);
    EXPECT_EQ(std::memcmp(chunk.padOverrides[i].values, pads[i].values, sizeof pads[i].values), 0);
  }
  EXPECT_TRUE(chunk.bank.present);
  EXPECT_STREQ(chunk.bank.id, "drums");
  EXPECT_STREQ(chunk.bank.source, "user-folder");
  EXPECT_STREQ(chunk.bank.locator, "/u/b");
  EXPECT_TRUE(chunk.bank.locatorPresent);
  EXPECT_STREQ(chunk.bank.presetId, "p");
  EXPECT_TRUE(chunk.bank.presetIdPresent);
  ASSERT_TRUE(chunk.authoredPresent);
  EXPECT_EQ(chunk.authoredVersion, 12u);
  EXPECT_EQ(chunk.authoredBytes, authoredBytes);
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

  EXPECT_EQ(writeControllerStateJson(nullptr, nullptr), "{}");
  EXPECT_EQ(writeControllerStateJson(nullptr, &pads), "{\"sampler\":{\"v\":1,\"pads\":{\"k\":{\"pan\":-1}}}}");
  const std::string both = writeControllerStateJson(&map, &pads);
  EXPECT_EQ(both,
            "{\"ccMap\":{\"version\":1,\"bindings\":[{\"cc\":7,\"path\":\"master.level\"}]},"
            "\"sampler\":{\"v\":1,\"pads\":{\"k\":{\"pan\":-1}}}}");
  StateChunk chunk;
  ASSERT_TRUE(parseStateJson(both.data(), both.size(), chunk));
  EXPECT_TRUE(chunk.ccMapPresent);
  EXPECT_TRUE(chunk.padOverridesPresent);
}

}  // namespace
}  // namespace lirex
