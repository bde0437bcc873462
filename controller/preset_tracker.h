// PresetTracker: the controller's picture of presets for the page's hello
// and the diagnostics: which preset was loaded last (factory or bank), the
// size of the last state document, and the dirty rule, which compares the
// current parameter values with the factory preset applied last. Values are
// compared at single precision: many hosts keep parameters as floats and
// echo a preset's values rounded, which must not count as an edit. Main
// thread only.
#pragma once

#include "diagnostics/preset_state_facts.h"
#include "params/factory_presets.h"
#include "params/param_catalogue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lirex {

class PresetTracker {
 public:
  // Normalized values of the parameters, in catalogue order.
  using Values = std::span<const double, LIREX_PARAM_COUNT>;

  PresetTracker();

  // A factory preset was applied: it is the current preset and the baseline
  // of the dirty rule.
  void noteFactoryPreset(const lirex_factory_preset& preset);
  // A bank preset was applied: it is the current preset; the dirty rule
  // keeps its baseline.
  void noteBankPreset(const std::string& id, const std::string& name);
  void noteStateBytes(int64_t bytes);
  // Restored values that are those of a factory preset make it the current
  // preset, as if it had been applied; other values leave the facts alone
  // (the preset applied last then shows as modified). The index of the
  // preset that matched, if one did.
  std::optional<uint32_t> recognizeFactoryPreset(Values normalized);

  // True once any value differs from the factory preset applied last; false
  // while none has been applied.
  bool dirty(Values normalized) const;
  // The facts brought up to date with the current values.
  const PresetStateFacts& refresh(Values normalized);
  const PresetStateFacts& facts() const { return presetState; }

 private:
  PresetStateFacts presetState;
  double appliedValues[LIREX_PARAM_COUNT] = {};
  bool applied = false;
};

}  // namespace lirex
