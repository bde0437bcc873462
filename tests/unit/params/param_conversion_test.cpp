/*
 * Checks the parameter catalogue, its text conversion and the factory presets against literal
 * tables. Each table-driven test walks its rows, finds the parameter by path through one lookup
 * helper, runs a conversion and compares the result without a tolerance. The catalogue checks come
 * first because the rest leans on them: a parameter's id serves as its array index, and the stored
 * default is the starting point of each expected preset. The preset values are then checked twice,
 * once against values recomputed from plain settings and once against fixed numbers.
 */
#include "params/factory_presets.h"
#include "params/param_catalogue.h"
#include "params/param_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <string>

namespace lirex {
namespace {

// An unknown path records a failure but does not stop the test: the first catalogue entry stands
// in, so callers can use the reference without a null check. A mistyped path in a table may
// therefore also cause a confusing second mismatch on its row.
const lirex_param_desc& param(const char* path) {
  const lirex_param_desc* desc = lirex_param_by_path(path);
  EXPECT_NE(desc, nullptr) << path;
  return desc ? *desc : LIREX_PARAMS[0];
}

TEST(ParamCatalogue, IdsArePositionsAndPathsAreUnique) {
  std::set<std::string> paths;
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) {
    EXPECT_EQ(LIREX_PARAMS[i].id, i);
    // insert().second is false when the path is already in the set, which is how a duplicate shows
    // up.
    EXPECT_TRUE(paths.insert(LIREX_PARAMS[i].path).second) << LIREX_PARAMS[i].path;
    if (LIREX_PARAMS[i].kind == LIREX_PARAM_LIST) {
      ASSERT_NE(LIREX_PARAMS[i].options, nullptr);
      // List values are indices from 0, so the largest index is one less than the number of
      // options: osc1.wave ends at 3 and needs four.
      EXPECT_EQ(LIREX_PARAMS[i].option_count, static_cast<int32_t>(LIREX_PARAMS[i].max) + 1);
    } else {
      EXPECT_EQ(LIREX_PARAMS[i].options, nullptr);
    }
  }
}

// Comparing the bits is stricter than ==, which would let 0.0 and -0.0 pass as equal. The preset
// tests mix stored defaults with freshly normalised values, so the two must agree to the last bit.
TEST(ParamCatalogue, DefaultNormalizedIsTheNormalizedDefaultBitForBit) {
  for (const lirex_param_desc& desc : LIREX_PARAMS)
    EXPECT_EQ(std::bit_cast<uint64_t>(desc.default_normalized),
              std::bit_cast<uint64_t>(lirex_param_normalize(desc, desc.default_plain)))
        << desc.path;
}

struct ToPlainCase {
  const char* path;
  double normalized;
  double plain;
};

// Stepped parameters are scaled to their range and then rounded, while continuous ones are only
// scaled: lfo1.rate at 0.5 gives 0.05 + 0.5 x 19.95 = 10.025. A switch turns on at exactly 0.5.
TEST(ParamCatalogue, NormalizedToPlain) {
  const ToPlainCase cases[] = {
      {"osc1.octave", 0.8, 1},       // -2 + 3.2 = 1.2, quantised to 1
      {"osc1.octave", 0.0, -2},      {"osc1.octave", 1.0, 2},
      {"osc2.on", 0.49, 0},          {"osc2.on", 0.5, 1},
      {"osc1.wave", 0.4, 1},         // floor(1.2 + 0.5)
      {"osc1.wave", 0.84, 3},        {"osc1.wave", 1.7, 3},  // clamped
      {"osc1.wave", -1.0, 0},        {"scope.trail", 0.3055555555555556, 450},
      {"osc1.level", 1.5, 1},        // continuous values clamp
      {"osc1.detune", -0.25, -100},  {"lfo1.rate", 0.5, 10.025},
      {"tuning.key", 0.5, 6},        // floor(5.5 + 0.5)
  };
  // EXPECT_EQ on doubles is exact, so even reordering the arithmetic inside the conversion can
  // fail a row through a different last bit.
  for (const ToPlainCase& c : cases)
    EXPECT_EQ(lirex_param_denormalize(param(c.path), c.normalized), c.plain) << c.path << " " << c.normalized;
}

struct ToNormalizedCase {
  const char* path;
  double plain;
  double normalized;
};

// Not a mirror of the other direction: any plain value but 0 switches osc2.on on, even 0.2 or -3,
// where the normalized side has its threshold at 0.5. For osc2.interval, which spans -12 to 12, 7
// becomes (7 + 12) / 24 = 0.7916666666666666.
TEST(ParamCatalogue, PlainToNormalized) {
  const ToNormalizedCase cases[] = {
      {"osc1.wave", 2.5, 2.5 / 3},  // list indices are not rounded
      {"osc1.wave", 7, 1},          {"osc1.wave", -1, 0},
      {"osc2.on", 0, 0},            {"osc2.on", 0.2, 1},
      {"osc2.on", -3, 1},           {"osc2.interval", 7, 0.7916666666666666},
      {"amp.release", 0.8, 0.1566265060240964},
      {"osc1.level", 2, 1},         {"osc1.detune", -200, 0},
  };
  for (const ToNormalizedCase& c : cases)
    EXPECT_EQ(lirex_param_normalize(param(c.path), c.plain), c.normalized) << c.path << " " << c.plain;
}

struct DisplayCase {
  const char* path;
  double normalized;
  const char* text;
};

// The text shows the plain value, after any quantising: osc1.detune at 0.535 is -100 + 0.535 x 200
// = 7. Continuous values print with enough digits to expose rounding, so the amp.attack row ends
// in ...02 rather than reading 0.01.
TEST(ParamText, DisplayTexts) {
  const DisplayCase cases[] = {
      {"osc1.octave", 0.8, "1"},
      {"osc2.on", 0.5, "on"},
      {"osc2.on", 0.49, "off"},
      {"osc1.wave", 0.4, "triangle"},
      {"lfo1.target", 1.0, "pan"},
      {"tuning.key", 1.0 / 11, "C#"},
      {"osc1.level", 0.8, "0.8"},
      {"scope.trail", 0.3055555555555556, "450"},
      {"osc1.octave", 0.25, "-1"},
      {"osc1.level", 0.00001, "1e-05"},
      {"amp.attack", 0.004502251125562782, "0.010000000000000002"},
      {"osc1.detune", 0.535, "7"},
  };
  for (const DisplayCase& c : cases)
    EXPECT_EQ(lirex_param_display_text(param(c.path), c.normalized), c.text) << c.path << " " << c.normalized;
}

struct EntryCase {
  const char* path;
  const char* text;
  bool accepted;
  // Read only when the text is accepted; the 0 in refused rows is a filler.
  double normalized;
};

TEST(ParamText, EntryTexts) {
  const EntryCase cases[] = {
      {"osc1.wave", "saw", true, 2.0 / 3},
      {"osc1.wave", "Saw", false, 0},  // case-sensitive, then no number
      {"osc1.wave", "1.5", true, 0.5},  // an index, not rounded
      {"scope.glow", "true", true, 1},
      {"scope.glow", "off", true, 0},
      {"scope.glow", "0", true, 0},
      {"scope.glow", "On", false, 0},
      {"scope.glow", "0.2", true, 1},
      {"scope.trail", "2000", true, 1},  // clamped
      {"osc1.octave", "-3", true, 0},
      {"lfo1.rate", "2.5 Hz", true, (2.5 - 0.05) / 19.95},
      {"lfo1.rate", "  20", true, 1},
      {"lfo1.rate", "fast", false, 0},
      {"lfo1.rate", "", false, 0},
      {"osc1.level", "+.5", true, 0.5},
  };
  for (const EntryCase& c : cases) {
    // A marker outside 0 to 1, so that a refused text which still wrote to the output is noticed.
    double normalized = -42.0;
    EXPECT_EQ(lirex_param_parse_text(param(c.path), c.text, normalized), c.accepted) << c.path << " '" << c.text << "'";
    EXPECT_EQ(normalized, c.accepted ? c.normalized : -42.0) << c.path << " '" << c.text << "'";
  }
}

// The plain values each preset was designed with; the stored normalized
// values must be exactly their normalisation.
struct PresetPlain {
  const char* path;
  double plain;
};

TEST(FactoryPresets, StoredValuesAreTheNormalizedDesignValues) {
  // One row per preset, in the order of the preset table, listing only what differs from the
  // defaults.
  const std::vector<std::vector<PresetPlain>> designs = {
      {{"lfo1.depth", 0.1}},
      {{"osc1.wave", 2}, {"osc2.interval", 4}, {"osc2.level", 0.5}, {"lfo1.depth", 0.08}},
      {{"osc2.interval", 12}, {"lfo1.rate", 0.7}, {"lfo1.depth", 0.3}, {"lfo1.target", 1}, {"amp.attack", 0.6},
       {"amp.release", 1.6}},
      {{"osc1.wave", 3}, {"osc1.level", 0.6}, {"osc2.wave", 3}, {"osc2.interval", 6}, {"osc2.level", 0.45},
       {"lfo1.rate", 1.1}, {"lfo1.depth", 0.6}, {"lfo1.target", 2}},
      {{"osc2.interval", 0}, {"osc2.detune", 7}, {"lfo1.depth", 0}, {"amp.release", 0.9}},
      {{"osc1.octave", -1}, {"lfo1.rate", 5.5}, {"lfo1.depth", 1}, {"amp.release", 0.8}},
      {{"osc1.wave", 1}, {"osc2.wave", 1}, {"osc2.interval", 5}, {"lfo1.rate", 0.4}, {"lfo1.depth", 0.25},
       {"lfo1.target", 2}, {"amp.attack", 0.35}, {"amp.release", 2.2}, {"tuning.system", 1}},
  };
  const char* ids[] = {"factory-1", "factory-2", "factory-3", "factory-4", "factory-5", "factory-6", "factory-7"};
  const char* names[] = {"Pure Fifth",   "Golden Third", "Octave Bloom",    "Tritone Web",
                         "Unison Drift", "Deep Siren",   "Cathedral Fourth"};
  // Fatal, because the loop below indexes designs by preset number. The ids and names arrays are
  // not covered by this check and must grow along with the presets.
  ASSERT_EQ(designs.size(), static_cast<size_t>(LIREX_FACTORY_PRESET_COUNT));
  for (int p = 0; p < LIREX_FACTORY_PRESET_COUNT; ++p) {
    const lirex_factory_preset& preset = LIREX_FACTORY_PRESETS[p];
    EXPECT_STREQ(preset.id, ids[p]);
    EXPECT_STREQ(preset.name, names[p]);
    double expected[LIREX_PARAM_COUNT];
    for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) expected[i] = LIREX_PARAMS[i].default_normalized;
    // Overlays the design on the defaults, so a stored value that strays in a parameter the design
    // does not mention fails as well.
    for (const PresetPlain& v : designs[static_cast<size_t>(p)])
      expected[param(v.path).id] = lirex_param_normalize(param(v.path), v.plain);
    for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i)
      EXPECT_EQ(std::bit_cast<uint64_t>(preset.normalized_values[i]), std::bit_cast<uint64_t>(expected[i]))
          << preset.name << " " << LIREX_PARAMS[i].path;
  }
  // Deep Siren's release of 0.8 as a literal, which does not depend on the normalising function
  // used above.
  EXPECT_EQ(LIREX_FACTORY_PRESETS[5].normalized_values[param("amp.release").id], 0.1566265060240964);
}

// Every factory preset's normalized values as they were when the presets were
// first written out number by number, to the last bit: the presets are now
// spelled as changes to the defaults, and must still load exactly these.
TEST(FactoryPresets, NormalizedValuesAreThoseFirstPublished) {
  // Columns follow parameter ids: Unison Drift has 0.535 in column 7, from (7 + 100) / 200.
  // Because nothing here is computed, a changed default or range fails this test even where the
  // previous one shifts along with it. A row with too few numbers still compiles and is filled
  // with 0.0, so a new parameter needs its column added by hand.
  const double published[LIREX_FACTORY_PRESET_COUNT][LIREX_PARAM_COUNT] = {
    {0.0, 0.5, 0.5, 0.8, 1.0, 0.0, 0.7916666666666666, 0.5, 0.6, 0.0, 0.12280701754385966, 0.1, 0.0,
      0.004502251125562782, 0.07630522088353413, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0,},
    {0.6666666666666666, 0.5, 0.5, 0.8, 1.0, 0.0, 0.6666666666666666, 0.5, 0.5, 0.0, 0.12280701754385966, 0.08, 0.0,
      0.004502251125562782, 0.07630522088353413, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0,},
    {0.0, 0.5, 0.5, 0.8, 1.0, 0.0, 1.0, 0.5, 0.6, 0.0, 0.03258145363408521, 0.3, 0.5, 0.2996498249124562,
      0.3172690763052209, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0,},
    {1.0, 0.5, 0.5, 0.6, 1.0, 1.0, 0.75, 0.5, 0.45, 0.0, 0.052631578947368425, 0.6, 1.0, 0.004502251125562782,
      0.07630522088353413, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0,},
    {0.0, 0.5, 0.5, 0.8, 1.0, 0.0, 0.5, 0.535, 0.6, 0.0, 0.12280701754385966, 0.0, 0.0, 0.004502251125562782,
      0.17670682730923692, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0,},
    {0.0, 0.25, 0.5, 0.8, 1.0, 0.0, 0.7916666666666666, 0.5, 0.6, 0.0, 0.27318295739348375, 1.0, 0.0,
      0.004502251125562782, 0.1566265060240964, 0.0, 0.0, 0.8, 0.69, 0.3055555555555556, 1.0,},
    {0.3333333333333333, 0.5, 0.5, 0.8, 1.0, 0.3333333333333333, 0.7083333333333334, 0.5, 0.6, 0.0,
      0.01754385964912281, 0.25, 1.0, 0.17458729364682338, 0.43775100401606426, 0.0, 1.0, 0.8, 0.69,
      0.3055555555555556, 1.0,},
  };
  for (int p = 0; p < LIREX_FACTORY_PRESET_COUNT; ++p)
    for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i)
      EXPECT_EQ(std::bit_cast<uint64_t>(LIREX_FACTORY_PRESETS[p].normalized_values[i]),
                std::bit_cast<uint64_t>(published[p][i]))
          << LIREX_FACTORY_PRESETS[p].name << " " << LIREX_PARAMS[i].path;
}

}  // namespace
}  // namespace lirex
