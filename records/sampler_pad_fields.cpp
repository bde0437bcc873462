/*
 * Keeps the limits, default and check rule of the pad fields in one table, which both the value
 * check and the constructor of an override read. Editing a row therefore changes what is accepted
 * and what an unset field holds at the same time.
 */
#include "records/sampler_pad_overrides.h"

#include <cmath>

namespace lirex {

// Rows stand in SamplerPadField order because the enum value is the index; a swapped pair would be
// checked against each other's limits.
const SamplerPadFieldDesc SAMPLER_PAD_FIELDS[kSamplerPadFieldCount] = {
    {"transpose", -24, 24, 0, SamplerPadValueRule::Whole},  // semitones
    {"fineTune", -100, 100, 0, SamplerPadValueRule::Range},  // cents
    {"gain", 0, 4, 1, SamplerPadValueRule::Range},
    {"pan", -1, 1, 0, SamplerPadValueRule::Range},
    {"start", 0, 1, 0, SamplerPadValueRule::Range},
    {"end", 0, 1, 1, SamplerPadValueRule::Range},
    {"attack", 0, 2, 0, SamplerPadValueRule::Range},         // seconds
    {"release", 0.001, 4, 0.025, SamplerPadValueRule::Range},  // seconds
    {"filterHz", 20, 20000, 20000, SamplerPadValueRule::Range},
    {"resonance", 0.1, 18, 0.7, SamplerPadValueRule::Range},
    {"reverse", 0, 1, 0, SamplerPadValueRule::Flag},
    {"muted", 0, 1, 0, SamplerPadValueRule::Flag},
    {"chokeGroup", 0, 8, 0, SamplerPadValueRule::Whole},
    {"roundRobinGroup", 0, 8, 0, SamplerPadValueRule::Whole},
    {"velocitySensitivity", 0, 1, 1, SamplerPadValueRule::Range},
};

bool samplerPadValueAccepted(SamplerPadField field, double value) {
  const SamplerPadFieldDesc& desc = SAMPLER_PAD_FIELDS[field];
  // Written this way round so NaN fails every comparison and is refused.
  if (!(value >= desc.min && value <= desc.max)) return false;
  // For transpose, 7 passes, 7.5 fails because its floor is 7, and 25 never gets here.
  switch (desc.rule) {
    case SamplerPadValueRule::Whole: return std::floor(value) == value;
    case SamplerPadValueRule::Flag: return value == 0 || value == 1;
    case SamplerPadValueRule::Range: return true;
  }
  return false;
}

// Only the values are filled; setMask stays 0, so has() is false for each field although its
// default can be read.
SamplerPadOverride::SamplerPadOverride() {
  for (size_t i = 0; i < kSamplerPadFieldCount; ++i) values[i] = SAMPLER_PAD_FIELDS[i].defaultValue;
}

}  // namespace lirex
