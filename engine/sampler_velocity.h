// Velocity resolution for sampler products of the family: fixed or played
// velocity, per-pad sensitivity from the pad overrides, and a small random
// variation. It shapes every note-on velocity before it is queued. The
// controls are parameters looked up in the catalogue by path; this
// instrument's catalogue has none, so its velocities pass unchanged.
//
// resolve runs on the audio thread (atomic reads and one atomic add); the
// sensitivities are refreshed on the main thread when pad overrides change.
#pragma once

#include "records/sampler_pad_overrides.h"
#include "records/staged_bank.h"
#include "engine/param_targets.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace lirex {

// Catalogue indices of "velocity.mode", "velocity.fixed" and
// "velocity.variation"; -1 where the catalogue has no such parameter.
struct SamplerVelocityControls {
  int32_t mode = -1;
  int32_t fixed = -1;
  int32_t variation = -1;

  static SamplerVelocityControls fromCatalogue();
  bool complete() const { return mode >= 0 && fixed >= 0 && variation >= 0; }
};

class SamplerVelocity {
 public:
  static constexpr uint32_t kNotes = 128;

  explicit SamplerVelocity(SamplerVelocityControls controls = SamplerVelocityControls::fromCatalogue());

  // [main-thread] Restarts the variation's random sequence (construction and every setup).
  void resetRandom() noexcept;

  // [audio-thread] The velocity to queue for a note-on.
  double resolve(const ParamTargets& targets, int32_t note, double velocity) noexcept;

  // [main-thread] All sensitivities back to 1, then, with a bank, each
  // single-note pad zone outside any choke group takes the velocity
  // sensitivity of the first override for its zone id that sets one.
  void refreshSensitivity(const SamplerPadOverrides& overrides, const StagedBank* bank) noexcept;

  // 1 for notes outside 0..127.
  float sensitivity(int32_t note) const noexcept;

 private:
  SamplerVelocityControls controls_;
  std::array<std::atomic<float>, kNotes> sensitivity_;
  std::atomic<uint32_t> random_;
};

}  // namespace lirex
