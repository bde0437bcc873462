/*
 * Resolves a note-on velocity in a chain: limit it to 0..1, perhaps replace it with the fixed
 * value, blend it by the note's sensitivity, spread it at random, then limit the result to
 * 0.01..1. The per-note sensitivities are rebuilt from the pad overrides and read back by resolve.
 * They and the random state are relaxed atomics, since each value stands alone and orders no other
 * data.
 */
#include "engine/sampler_velocity.h"

#include <algorithm>
#include <cmath>

namespace lirex {

namespace {
constexpr uint32_t kRandomSeed = 0x6D2B79F5u;
constexpr uint32_t kRandomIncrement = 0x9E3779B9u;
constexpr double kMinVelocity = 0.01;
constexpr double kMaxVariation = 0.25;
constexpr double kRandomScale = 16777216.0;  // 2^24
constexpr uint32_t kFixedMode = 1;

// A value in [0, 1) from one step of the shared sequence.
double nextRandom(std::atomic<uint32_t>& state) noexcept {
  // fetch_add returns the state before the step, so the first value after a reset comes from the
  // seed itself. The increment is odd, so all 2^32 states are visited before one repeats.
  uint32_t x = state.fetch_add(kRandomIncrement, std::memory_order_relaxed);
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  // x >> 8 has 24 bits and x >> 24 has 8, so their XOR stays below 2^24 and the quotient below 1.
  return static_cast<double>((x >> 8) ^ (x >> 24)) / kRandomScale;
}

// At most 1; negative values and values that are not finite count as 0.
double unitOrZero(double value) { return std::isfinite(value) && value > 0.0 ? std::min(value, 1.0) : 0.0; }

int32_t catalogueIndex(const char* path) {
  const lirex_param_desc* desc = lirex_param_by_path(path);
  return desc ? static_cast<int32_t>(desc->id) : -1;
}
}  // namespace

SamplerVelocityControls SamplerVelocityControls::fromCatalogue() {
  return {catalogueIndex("velocity.mode"), catalogueIndex("velocity.fixed"), catalogueIndex("velocity.variation")};
}

SamplerVelocity::SamplerVelocity(SamplerVelocityControls controls) : controls_(controls), random_(kRandomSeed) {
  for (std::atomic<float>& s : sensitivity_) s.store(1.0f, std::memory_order_relaxed);
}

void SamplerVelocity::resetRandom() noexcept { random_.store(kRandomSeed, std::memory_order_relaxed); }

float SamplerVelocity::sensitivity(int32_t note) const noexcept {
  if (note < 0 || note >= static_cast<int32_t>(kNotes)) return 1.0f;
  return sensitivity_[static_cast<uint32_t>(note)].load(std::memory_order_relaxed);
}

double SamplerVelocity::resolve(const ParamTargets& targets, int32_t note, double velocity) noexcept {
  if (!controls_.complete()) return velocity;
  double v = unitOrZero(velocity);
  // Rounds to the nearest mode: targets from 0.5 up to but not including 1.5 select the fixed
  // velocity.
  if (std::floor(targets.target(static_cast<uint32_t>(controls_.mode)) + 0.5) == kFixedMode) {
    const double fixed = targets.target(static_cast<uint32_t>(controls_.fixed));
    // std::clamp would pass NaN through, hence the test first.
    v = std::isfinite(fixed) ? std::clamp(fixed, kMinVelocity, 1.0) : kMinVelocity;
  }
  const double s = unitOrZero(sensitivity(note));
  // Sensitivity 0 gives full velocity however the note is played; 0.5 turns 0.4 into 0.5 + 0.2 =
  // 0.7.
  if (s != 1.0) v = (1.0 - s) + v * s;
  const double variation = targets.target(static_cast<uint32_t>(controls_.variation));
  const double d = std::isfinite(variation) && variation > 0.0 ? std::min(variation, kMaxVariation) : 0.0;
  // With d = 0.25 the factor runs from 0.75 to just under 1.25, so 0.8 lands between 0.6 and 1.
  // Without variation the sequence does not advance.
  if (d > 0.0) v *= 1.0 + d * (2.0 * nextRandom(random_) - 1.0);
  return std::clamp(v, kMinVelocity, 1.0);
}

void SamplerVelocity::refreshSensitivity(const SamplerPadOverrides& overrides, const StagedBank* bank) noexcept {
  for (std::atomic<float>& s : sensitivity_) s.store(1.0f, std::memory_order_relaxed);
  if (overrides.empty() || !bank) return;
  for (const StagedZone& zone : bank->zones) {
    // The bound on lowKey keeps the store below inside sensitivity_.
    const bool singlePad = !zone.id.empty() && zone.lowKey == zone.highKey && zone.lowKey < kNotes;
    if (!singlePad || zone.chokeGroup != 0) continue;
    const auto match = std::find_if(overrides.begin(), overrides.end(), [&](const SamplerPadOverride& o) {
      return o.key == zone.id && o.has(kPadVelocitySensitivity);
    });
    // If several zones share a key, the last one with a match wins. The value is stored as given;
    // resolve limits it to 0..1.
    if (match != overrides.end())
      sensitivity_[zone.lowKey].store(static_cast<float>(match->values[kPadVelocitySensitivity]),
                                      std::memory_order_relaxed);
  }
}

}  // namespace lirex
