// Parameter indices and event kinds by name, for readable test scenarios.
#pragma once

#include <cstdint>

namespace pendula::kernel::testing {

enum Param : uint32_t {
  kOsc1Wave = 0,
  kOsc1Octave,
  kOsc1Detune,
  kOsc1Level,
  kOsc2On,
  kOsc2Wave,
  kOsc2Interval,
  kOsc2Detune,
  kOsc2Level,
  kLfoWave,
  kLfoRate,
  kLfoDepth,
  kLfoTarget,
  kAmpAttack,
  kAmpRelease,
  kTuningKey,
  kTuningSystem,
  kMasterLevel,
  kScopePhase,
  kScopeTrail,
  kScopeGlow,
};

enum Kind : uint32_t { kParameter = 1, kNoteOn = 2, kNoteOff = 3, kControlChange = 4 };

enum Wave : int { kSine = 0, kTriangle = 1, kSaw = 2, kSquare = 3 };

}  // namespace pendula::kernel::testing
