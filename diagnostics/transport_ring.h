// DiagnosticTransportRing: transport facts on their way from the thread that
// captures them (a processor's audio thread) to the one that reports them
// (its main thread, when the controller polls). One producer, one consumer;
// the three counters are the only synchronisation.
//
// The consumer wants only the newest fact, so a full ring drops its oldest
// fact rather than the new one: the producer then advances the read counter
// itself and counts the fact as overwritten. This instrument's processor
// holds a ring but captures no transport, so its ring stays empty.
#pragma once

#include "diagnostics/transport_fact.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace lirex {

class DiagnosticTransportRing {
 public:
  static constexpr uint32_t kCapacity = 32;

  // [producer] Stores the fact, dropping the oldest one when the ring is full.
  void push(const TransportFact& fact) noexcept;

  // [consumer] True and the newest fact when something arrived since the last
  // call; the facts in between are skipped.
  bool drainLatest(TransportFact& fact) noexcept;

  // Facts dropped because the ring was full.
  uint32_t overwritten() const noexcept { return overwritten_.load(std::memory_order_relaxed); }

 private:
  std::array<TransportFact, kCapacity> slots_{};
  std::atomic<uint32_t> write_{0};
  std::atomic<uint32_t> read_{0};
  std::atomic<uint32_t> overwritten_{0};
};

}  // namespace lirex
