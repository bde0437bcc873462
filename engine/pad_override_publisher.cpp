/*
 * Keeps replaced sets alive while a reader may still use them: publish moves the old set to a
 * retired list, and releaseRetired empties that list except for the set announced as in use.
 */
#include "engine/pad_override_publisher.h"

#include <algorithm>

namespace lirex {

bool PadOverridePublisher::acceptable(const SamplerPadOverrides& set) {
  if (set.size() > kMaxSamplerPadOverrides) return false;
  return std::all_of(set.begin(), set.end(), [](const SamplerPadOverride& entry) {
    return !entry.key.empty() && entry.key.size() <= kMaxSamplerPadKeyBytes && entry.setMask != 0;
  });
}

void PadOverridePublisher::publish(const SamplerPadOverrides& set) {
  auto next = std::make_shared<const SamplerPadOverrides>(set);
  if (current_) retired_.push_back(std::move(current_));
  current_ = std::move(next);
  // The old set already sits in retired_, so a reader still holding its pointer keeps valid
  // memory.
  published_.store(current_.get(), std::memory_order_seq_cst);
}

void PadOverridePublisher::releaseRetired() {
  const SamplerPadOverrides* inUse = inUse_.load(std::memory_order_seq_cst);
  std::erase_if(retired_, [inUse](const std::shared_ptr<const SamplerPadOverrides>& set) {
    return set.get() != inUse;
  });
}

void PadOverridePublisher::advanceGeneration() noexcept {
  const uint32_t next = generation_.load(std::memory_order_relaxed) + 1;
  // The count after 4294967295 wraps to 0 and becomes 1.
  generation_.store(next == 0 ? 1 : next, std::memory_order_release);
}

}  // namespace lirex
