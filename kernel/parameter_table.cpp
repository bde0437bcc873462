/*
 * Maps parameter indices to identifiers and default values, and passes each setting on to the
 * processor by identifier; the two arrays are parallel, so their order must change together.
 */
#include "kernel/parameter_table.h"

namespace pendula::kernel {

const std::array<std::string_view, PARAMETER_COUNT> kParameterIdentifiers = {
    "osc1.wave",   "osc1.octave", "osc1.detune",  "osc1.level",  "osc2.on",     "osc2.wave",     "osc2.interval",
    "osc2.detune", "osc2.level",  "lfo1.wave",    "lfo1.rate",   "lfo1.depth",  "lfo1.target",   "amp.attack",
    "amp.release", "tuning.key",  "tuning.system", "master.level", "scope.phase", "scope.trail", "scope.glow"};

const std::array<double, PARAMETER_COUNT> kParameterDefaults = {
    0, 0, 0, 0.8, 1, 0, 7, 0, 0.6, 0, 2.5, 0.12, 0, 0.01, 0.4, 0, 0, 0.8, 0.69, 450, 1};

int parameterIndex(std::string_view identifier) noexcept {
  for (int i = 0; i < PARAMETER_COUNT; ++i)
    if (kParameterIdentifiers[i] == identifier) return i;
  return -1;
}

bool applyParameter(const Processor& processor, ProcessorState& state, double index, double value) noexcept {
  // The range test comes first because it stops NaN and huge values before the cast to int. The
  // second test refuses fractions: 2.5 casts to 2, which differs.
  if (!(index >= 0 && index < PARAMETER_COUNT) || index != static_cast<int>(index)) return false;
  return processor.setParameter(state, kParameterIdentifiers[static_cast<int>(index)], value);
}

bool applyParameterDefaults(const Processor& processor, ProcessorState& state) noexcept {
  // Defaults set before a refusal stay set in the state.
  for (int i = 0; i < PARAMETER_COUNT; ++i)
    if (!applyParameter(processor, state, i, kParameterDefaults[i])) return false;
  return true;
}

}  // namespace pendula::kernel
