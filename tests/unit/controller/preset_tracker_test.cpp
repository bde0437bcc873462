// The preset facts and the dirty rule, against the factory presets.
#include "controller/preset_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace lirex {
namespace {

// Checks which preset the tracker names as current and when it calls a set of parameter values
// changed. Each test copies a factory preset's values, alters single entries and hands the bare
// array to the tracker. A noted or recognised factory preset becomes the baseline for dirty();
// before that nothing counts as dirty.
struct Values {
  double normalized[LIREX_PARAM_COUNT];
};

// Returns a copy, so the tests can alter entries without touching the shared preset table.
Values valuesOf(const lirex_factory_preset& preset) {
  Values values;
  std::copy(preset.normalized_values, preset.normalized_values + LIREX_PARAM_COUNT, std::begin(values.normalized));
  return values;
}

TEST(PresetTracker, DirtyAgainstTheFactoryPresetAppliedLast) {
  PresetTracker presets;
  Values values = valuesOf(LIREX_FACTORY_PRESETS[0]);
  EXPECT_FALSE(presets.dirty(values.normalized)) << "no preset applied yet";

  presets.noteFactoryPreset(LIREX_FACTORY_PRESETS[1]);
  EXPECT_TRUE(presets.dirty(values.normalized)) << "the values of another preset";
  values = valuesOf(LIREX_FACTORY_PRESETS[1]);
  EXPECT_FALSE(presets.dirty(values.normalized));
  // 0.125 is far larger than float rounding, and the last index catches a comparison loop that
  // ends one entry early.
  values.normalized[LIREX_PARAM_COUNT - 1] += 0.125;
  EXPECT_TRUE(presets.dirty(values.normalized)) << "the last parameter counts too";

  // A bank preset names the current preset but keeps the factory baseline.
  values = valuesOf(LIREX_FACTORY_PRESETS[1]);
  presets.noteBankPreset("bright", "Bright");
  EXPECT_FALSE(presets.dirty(values.normalized));
  EXPECT_STREQ(presets.facts().currentId, "bright");
  EXPECT_STREQ(presets.facts().currentName, "Bright");
}

// Hosts that keep floats echo a preset's values rounded: no edit. A change
// a float can hold is one.
TEST(PresetTracker, ValuesCompareAtSinglePrecision) {
  PresetTracker presets;
  presets.noteFactoryPreset(LIREX_FACTORY_PRESETS[3]);
  Values values = valuesOf(LIREX_FACTORY_PRESETS[3]);
  // Each value goes from double to float and back, losing the digits a float cannot hold.
  for (double& value : values.normalized) value = static_cast<float>(value);
  EXPECT_FALSE(presets.dirty(values.normalized));
  // One float step up, the smallest difference that survives single precision.
  values.normalized[10] = std::nextafter(static_cast<float>(values.normalized[10]), 1.0f);
  EXPECT_TRUE(presets.dirty(values.normalized));
}

TEST(PresetTracker, RecognisesRestoredFactoryValues) {
  PresetTracker presets;
  Values values = valuesOf(LIREX_FACTORY_PRESETS[4]);
  values.normalized[2] = std::nextafter(values.normalized[2], 0.0);  // lost in a float
  // A match also sets the baseline, which is why dirty() is false below without a call to
  // noteFactoryPreset.
  EXPECT_TRUE(presets.recognizeFactoryPreset(values.normalized).has_value());
  EXPECT_STREQ(presets.facts().currentId, LIREX_FACTORY_PRESETS[4].id);
  EXPECT_FALSE(presets.dirty(values.normalized));

  // Now no factory preset fits. The failed search keeps preset 4 as the baseline, so the altered
  // value shows as dirty.
  values.normalized[2] = 0.25;
  EXPECT_FALSE(presets.recognizeFactoryPreset(values.normalized).has_value());
  EXPECT_STREQ(presets.facts().currentId, LIREX_FACTORY_PRESETS[4].id) << "the facts stay";
  EXPECT_TRUE(presets.dirty(values.normalized));
}

TEST(PresetTracker, RefreshBringsTheFactsUpToDate) {
  PresetTracker presets;
  // -1 means that no state size was noted yet, which keeps it apart from a state of 0 bytes.
  EXPECT_EQ(presets.facts().lastStateBytes, -1);
  presets.noteFactoryPreset(LIREX_FACTORY_PRESETS[2]);
  presets.noteStateBytes(321);
  Values values = valuesOf(LIREX_FACTORY_PRESETS[2]);
  // Mirroring changes any value except 0.5, so this relies on preset 2 not holding 0.5 at index 3.
  values.normalized[3] = 1 - values.normalized[3];
  const PresetStateFacts& facts = presets.refresh(values.normalized);
  EXPECT_TRUE(facts.dirty);
  EXPECT_EQ(facts.factoryCount, static_cast<uint32_t>(LIREX_FACTORY_PRESET_COUNT));
  EXPECT_STREQ(facts.currentId, LIREX_FACTORY_PRESETS[2].id);
  EXPECT_EQ(facts.lastStateBytes, 321);
  EXPECT_FALSE(facts.userPresetsSupported);
  values = valuesOf(LIREX_FACTORY_PRESETS[2]);
  EXPECT_FALSE(presets.refresh(values.normalized).dirty);
}

}  // namespace
}  // namespace lirex
