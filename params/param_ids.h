// Parameter IDs by name. A parameter's ID is its index in the catalogue
// (param_catalogue.h); code that means one particular parameter (tests,
// benchmarks, tools) names it here instead of writing its number. A test ties
// every name to its catalogue path, so a reordered catalogue cannot leave a
// name pointing at the wrong parameter.
#pragma once

#include <cstdint>

namespace lirex {

enum ParamId : uint32_t {
  kParamOsc1Wave = 0,
  kParamOsc1Octave = 1,
  kParamOsc1Detune = 2,
  kParamOsc1Level = 3,
  kParamOsc2On = 4,
  kParamOsc2Wave = 5,
  kParamOsc2Interval = 6,
  kParamOsc2Detune = 7,
  kParamOsc2Level = 8,
  kParamLfoWave = 9,
  kParamLfoRate = 10,
  kParamLfoDepth = 11,
  kParamLfoTarget = 12,
  kParamAmpAttack = 13,
  kParamAmpRelease = 14,
  kParamTuningKey = 15,
  kParamTuningSystem = 16,
  kParamMasterLevel = 17,
  kParamScopePhase = 18,
  kParamScopeTrail = 19,
  kParamScopeGlow = 20,
};

// The factory program list's program-change parameter, which carries the
// list's own ID: not in the catalogue, the controller adds it after the
// catalogue's parameters, and hosts pick the factory presets with it.
inline constexpr uint32_t kParamFactoryProgram = 0x3F010001;

}  // namespace lirex
