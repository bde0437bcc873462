// Pad overrides: per-zone adjustments of a loaded sound pack (transpose,
// tuning, level, pan, sample window, envelope, filter, direction, mute,
// groups, velocity sensitivity), keyed by the zone's id.
//
// The page edits a set, the controller keeps a copy and forwards it as JSON,
// the processor publishes it to the engine, and both state documents carry it.
// A set is a plain value (an ordered vector); once handed to the audio thread
// it is immutable and released on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lirex {

// The overridable fields; a field's value is the bit number in the set mask
// and the index into SamplerPadOverride::values.
enum SamplerPadField : uint32_t {
  kPadTranspose = 0,
  kPadFineTune = 1,
  kPadGain = 2,
  kPadPan = 3,
  kPadStart = 4,
  kPadEnd = 5,
  kPadAttack = 6,
  kPadRelease = 7,
  kPadFilterHz = 8,
  kPadResonance = 9,
  kPadReverse = 10,
  kPadMuted = 11,
  kPadChokeGroup = 12,
  kPadRoundRobinGroup = 13,
  kPadVelocitySensitivity = 14,
};

constexpr size_t kSamplerPadFieldCount = 15;
// Limits the reader enforces and the engine checks again before accepting.
constexpr size_t kMaxSamplerPadOverrides = 256;
constexpr size_t kMaxSamplerPadKeyBytes = 160;

// How a field's value is checked: any number in range, a whole number in
// range, or exactly 0 or 1.
enum class SamplerPadValueRule : uint8_t { Range, Whole, Flag };

struct SamplerPadFieldDesc {
  const char* key;  // the member name in the JSON map
  double min;       // inclusive
  double max;       // inclusive
  double defaultValue;
  SamplerPadValueRule rule;
};

// Indexed by SamplerPadField.
extern const SamplerPadFieldDesc SAMPLER_PAD_FIELDS[kSamplerPadFieldCount];

// True when the value is acceptable for the field (range, wholeness, flag).
bool samplerPadValueAccepted(SamplerPadField field, double value);

struct SamplerPadOverride {
  SamplerPadOverride();

  bool has(SamplerPadField field) const { return (setMask >> field) & 1u; }

  std::string key;       // the zone id the override applies to
  uint32_t setMask = 0;  // bit n set when field n was given
  double values[kSamplerPadFieldCount];  // defaults where the bit is clear
};

using SamplerPadOverrides = std::vector<SamplerPadOverride>;

}  // namespace lirex
