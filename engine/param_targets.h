// The 21 parameter values the kernel should hold (targets) and those it is
// known to hold (shadow), in catalogue order.
//
// Targets are written by the main thread (state restore) and by the audio
// thread (delivered changes) and read by both, always as whole 64-bit atomic
// values. The dirty flag is raised with release ordering after a target is
// written and taken by the audio thread with an acquire exchange, so a target
// written before the flag is visible once the flag is seen. The shadow
// belongs to the audio thread (setup resets it while no block runs).
#pragma once

#include "params/param_catalogue.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace lirex {

class ParamTargets {
 public:
  // Targets and shadow at the catalogue defaults, dirty raised.
  ParamTargets();

  static bool valid(uint32_t index) noexcept { return index < LIREX_PARAM_COUNT; }

  // [any thread] index must be valid.
  double target(uint32_t index) const noexcept { return targets_[index].load(std::memory_order_relaxed); }
  void setTarget(uint32_t index, double plain) noexcept { targets_[index].store(plain, std::memory_order_relaxed); }
  void raiseDirty() noexcept { dirty_.store(true, std::memory_order_release); }
  bool dirty() const noexcept { return dirty_.load(std::memory_order_acquire); }

  // [audio-thread] Takes the dirty flag, lowering it.
  bool takeDirty() noexcept { return dirty_.exchange(false, std::memory_order_acquire); }

  // [audio-thread] Whether the kernel may not hold the target; NaN always differs.
  bool differsFromShadow(uint32_t index) const noexcept { return !(target(index) == shadow_[index]); }
  double shadow(uint32_t index) const noexcept { return shadow_[index]; }
  void setShadow(uint32_t index, double plain) noexcept { shadow_[index] = plain; }

  // [main-thread, no block running] A new kernel instance holds the defaults.
  void resetShadowToDefaults() noexcept;

 private:
  std::array<std::atomic<double>, LIREX_PARAM_COUNT> targets_;
  std::atomic<bool> dirty_{true};
  std::array<double, LIREX_PARAM_COUNT> shadow_{};
};

static_assert(std::atomic<double>::is_always_lock_free, "targets are shared with the audio thread");

}  // namespace lirex
