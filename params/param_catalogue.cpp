/*
 * Holds the constant parameter table and the two conversions between plain values and the host's 0
 * to 1 range. Both conversions choose their rule by the descriptor's kind, with continuous as the
 * default case. Rounding to an option or a step happens only on the way back to plain, so a
 * normalized value may lie between two options until it is denormalized. The table is constant, so
 * a descriptor found by path stays valid for the life of the program.
 */
#include "params/param_catalogue.h"

#include <algorithm>
#include <cmath>

namespace lirex {

// A text's position is its plain value: "saw" is 2 and is stored as 2/3, so reordering the texts
// would change what existing presets select. The descriptor's option_count must equal the array
// length, because the pointer carries no size, and list conversions use that count rather than min
// and max.
const char* const lirex_param_0_options[4] = {"sine", "triangle", "saw", "square"};
const char* const lirex_param_5_options[4] = {"sine", "triangle", "saw", "square"};
const char* const lirex_param_9_options[4] = {"sine", "triangle", "saw", "square"};
const char* const lirex_param_12_options[3] = {"pitch", "level", "pan"};
const char* const lirex_param_15_options[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const lirex_param_16_options[2] = {"just", "equal"};

// Default normalized values are the normalisation of the plain defaults
// (checked by a test); they are spelled out because hosts read them directly.
const lirex_param_desc LIREX_PARAMS[LIREX_PARAM_COUNT] = {
    {0, "osc1.wave", "Osc 1 Wave", "Oscillator 1", LIREX_PARAM_LIST, 0, 3, 0, 0, 0, "", 4, lirex_param_0_options},
    {1, "osc1.octave", "Osc 1 Octave", "Oscillator 1", LIREX_PARAM_CONTINUOUS, -2, 2, 1, 0, 0.5, "", 0, nullptr},
    {2, "osc1.detune", "Osc 1 Detune", "Oscillator 1", LIREX_PARAM_CONTINUOUS, -100, 100, 0, 0, 0.5, "ct", 0,
     nullptr},
    {3, "osc1.level", "Osc 1 Level", "Oscillator 1", LIREX_PARAM_CONTINUOUS, 0, 1, 0, 0.8, 0.8, "", 0, nullptr},
    {4, "osc2.on", "Osc 2 On", "Oscillator 2", LIREX_PARAM_TOGGLE, 0, 1, 0, 1, 1, "", 0, nullptr},
    {5, "osc2.wave", "Osc 2 Wave", "Oscillator 2", LIREX_PARAM_LIST, 0, 3, 0, 0, 0, "", 4, lirex_param_5_options},
    {6, "osc2.interval", "Interval", "Oscillator 2", LIREX_PARAM_CONTINUOUS, -12, 12, 1, 7, 0.7916666666666666, "st",
     0, nullptr},
    {7, "osc2.detune", "Osc 2 Detune", "Oscillator 2", LIREX_PARAM_CONTINUOUS, -100, 100, 0, 0, 0.5, "ct", 0,
     nullptr},
    {8, "osc2.level", "Osc 2 Level", "Oscillator 2", LIREX_PARAM_CONTINUOUS, 0, 1, 0, 0.6, 0.6, "", 0, nullptr},
    {9, "lfo1.wave", "LFO Wave", "LFO", LIREX_PARAM_LIST, 0, 3, 0, 0, 0, "", 4, lirex_param_9_options},
    {10, "lfo1.rate", "LFO Rate", "LFO", LIREX_PARAM_CONTINUOUS, 0.05, 20, 0, 2.5, 0.12280701754385966, "Hz", 0,
     nullptr},
    {11, "lfo1.depth", "LFO Depth", "LFO", LIREX_PARAM_CONTINUOUS, 0, 1, 0, 0.12, 0.12, "", 0, nullptr},
    {12, "lfo1.target", "LFO Target", "LFO", LIREX_PARAM_LIST, 0, 2, 0, 0, 0, "", 3, lirex_param_12_options},
    {13, "amp.attack", "Attack", "Amp", LIREX_PARAM_CONTINUOUS, 0.001, 2, 0, 0.01, 0.004502251125562782, "s", 0,
     nullptr},
    {14, "amp.release", "Release", "Amp", LIREX_PARAM_CONTINUOUS, 0.02, 5, 0, 0.4, 0.07630522088353413, "s", 0,
     nullptr},
    {15, "tuning.key", "Key", "Tuning", LIREX_PARAM_LIST, 0, 11, 0, 0, 0, "", 12, lirex_param_15_options},
    {16, "tuning.system", "System", "Tuning", LIREX_PARAM_LIST, 0, 1, 0, 0, 0, "", 2, lirex_param_16_options},
    {17, "master.level", "Level", "Master", LIREX_PARAM_CONTINUOUS, 0, 1, 0, 0.8, 0.8, "", 0, nullptr},
    {18, "scope.phase", "Scope Phase", "Scope", LIREX_PARAM_CONTINUOUS, 0, 1, 0, 0.69, 0.69, "", 0, nullptr},
    {19, "scope.trail", "Scope Trail", "Scope", LIREX_PARAM_CONTINUOUS, 120, 1200, 1, 450, 0.3055555555555556, "", 0,
     nullptr},
    {20, "scope.glow", "Scope Glow", "Scope", LIREX_PARAM_TOGGLE, 0, 1, 0, 1, 1, "", 0, nullptr},
};

double lirex_param_normalize(const lirex_param_desc& desc, double plain) {
  switch (desc.kind) {
    case LIREX_PARAM_LIST: {
      const int32_t n = desc.option_count;
      // With one option the divisor below would be 0, so such a list has the single normalized
      // value 0.
      if (n <= 1) return 0.0;
      const double last = static_cast<double>(n - 1);
      // An index between options keeps its fraction: 1.5 of four options gives 0.5, which
      // denormalizes to 2 because halves round up.
      return std::clamp(plain, 0.0, last) / last;
    }
    case LIREX_PARAM_TOGGLE:
      // Any value other than zero counts as on, negative ones included.
      return plain == 0.0 ? 0.0 : 1.0;
    default:
      if (desc.max == desc.min) return 0.0;
      // For lfo1.rate, 2.5 gives (2.5 - 0.05) / (20 - 0.05), about 0.1228. A plain value beyond
      // the range, such as 30, ends at 1.
      return std::clamp((plain - desc.min) / (desc.max - desc.min), 0.0, 1.0);
  }
}

double lirex_param_denormalize(const lirex_param_desc& desc, double normalized) {
  switch (desc.kind) {
    case LIREX_PARAM_LIST: {
      if (desc.option_count < 1) return 0.0;
      const double last = static_cast<double>(desc.option_count - 1);
      // The clamp comes after rounding, so an input above 1 still lands on the last option: 1.2
      // with four options rounds to 4 and is held at 3.
      return std::clamp(std::floor(last * normalized + 0.5), 0.0, last);
    }
    case LIREX_PARAM_TOGGLE:
      return normalized >= 0.5 ? 1.0 : 0.0;
    default: {
      double plain = desc.min + std::clamp(normalized, 0.0, 1.0) * (desc.max - desc.min);
      // Steps are counted from zero, not from min: osc2.interval at 0.8 gives 7.2 and rounds to 7.
      // There is no clamp after rounding, so min and max must be multiples of step to keep the
      // result in range, as they are in the table.
      if (desc.step != 0.0) plain = desc.step * std::floor(plain / desc.step + 0.5);
      return plain;
    }
  }
}

const lirex_param_desc* lirex_param_by_path(std::string_view path) {
  for (const lirex_param_desc& desc : LIREX_PARAMS)
    if (path == desc.path) return &desc;
  return nullptr;
}

}  // namespace lirex
