/*
 * Keeps the facts about the current preset and a copy of the values of the factory preset applied
 * last. Restored values are matched against the factory table, and a match goes through the same
 * path as an applied preset, which resets the baseline that dirty compares with.
 */
#include "controller/preset_tracker.h"

#include "diagnostics/bounded_text.h"

namespace lirex {

namespace {

// Both sides are rounded to float first: 0.1 and its float echo 0.100000001490116 differ as
// doubles but match here.
bool sameAtSinglePrecision(const double* a, const double* b) {
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i)
    if (static_cast<float>(a[i]) != static_cast<float>(b[i])) return false;
  return true;
}

}  // namespace

PresetTracker::PresetTracker() : presetState(emptyPresetStateFacts()) {}

void PresetTracker::noteFactoryPreset(const lirex_factory_preset& preset) {
  setFieldText(presetState.currentId, preset.id);
  setFieldText(presetState.currentName, preset.name);
  for (uint32_t i = 0; i < LIREX_PARAM_COUNT; ++i) appliedValues[i] = preset.normalized_values[i];
  applied = true;
}

void PresetTracker::noteBankPreset(const std::string& id, const std::string& name) {
  setFieldText(presetState.currentId, id.c_str());
  setFieldText(presetState.currentName, name.c_str());
}

void PresetTracker::noteStateBytes(int64_t bytes) { presetState.lastStateBytes = bytes; }

std::optional<uint32_t> PresetTracker::recognizeFactoryPreset(Values normalized) {
  for (uint32_t index = 0; index < LIREX_FACTORY_PRESET_COUNT; ++index) {
    const lirex_factory_preset& preset = LIREX_FACTORY_PRESETS[index];
    // Presets without values are skipped, and the first match in table order wins.
    if (!preset.normalized_values || !sameAtSinglePrecision(normalized.data(), preset.normalized_values)) continue;
    noteFactoryPreset(preset);
    return index;
  }
  return std::nullopt;
}

bool PresetTracker::dirty(Values normalized) const {
  // Without the applied flag, the zero-filled baseline would make a fresh instance look modified.
  return applied && !sameAtSinglePrecision(normalized.data(), appliedValues);
}

const PresetStateFacts& PresetTracker::refresh(Values normalized) {
  presetState.factoryCount = LIREX_FACTORY_PRESET_COUNT;
  presetState.dirty = dirty(normalized);
  presetState.userPresetsSupported = false;
  // Reset first, so no earlier bank facts remain when no bank is compiled in.
  presetState.bank = emptyBankFacts();
  if (compiledBankCount() > 0) describeCompiledBank(0, presetState.bank);
  return presetState;
}

}  // namespace lirex
