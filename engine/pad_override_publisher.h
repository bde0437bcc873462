// Pad-override sets on their way to a real-time reader. Each accepted set is
// copied into a new immutable shared set and published by atomic pointer; a
// replaced set is retired and released on the main thread once the reader no
// longer announces it as in use. This instrument's render path reads none of
// them; the current set is what the component state writes back.
//
// A reader loads the published set, announces it, and uses it only if it is
// still the published one after the announcement (otherwise it starts over).
// Publication, the announcement and the main thread's look at it are all
// sequentially consistent, so a set is either seen as announced or was
// already replaced when the reader checked.
#pragma once

#include "records/sampler_pad_overrides.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace lirex {

class PadOverridePublisher {
 public:
  // At most 256 entries, each with a key of 1 to 160 bytes and some field set.
  static bool acceptable(const SamplerPadOverrides& set);

  // [main-thread] Makes a copy of the set current and publishes it (the
  // previous current set is retired).
  void publish(const SamplerPadOverrides& set);
  // [main-thread] Releases every retired set the reader does not announce.
  void releaseRetired();
  // [main-thread] Counts an accepted publication; never 0.
  void advanceGeneration() noexcept;

  std::shared_ptr<const SamplerPadOverrides> current() const { return current_; }
  uint32_t generation() const noexcept { return generation_.load(std::memory_order_acquire); }

  // [audio-thread] The reader's side: the published set, and the set it uses.
  const SamplerPadOverrides* published_rt() const noexcept { return published_.load(std::memory_order_seq_cst); }
  void announceInUse_rt(const SamplerPadOverrides* set) noexcept { inUse_.store(set, std::memory_order_seq_cst); }

 private:
  std::shared_ptr<const SamplerPadOverrides> current_;
  std::vector<std::shared_ptr<const SamplerPadOverrides>> retired_;
  std::atomic<const SamplerPadOverrides*> published_{nullptr};
  std::atomic<const SamplerPadOverrides*> inUse_{nullptr};
  std::atomic<uint32_t> generation_{1};
};

}  // namespace lirex
