#include "diagnostics/transport_ring.h"

namespace lirex {

void DiagnosticTransportRing::push(const TransportFact& fact) noexcept {
  const uint32_t write = write_.load(std::memory_order_relaxed);
  uint32_t read = read_.load(std::memory_order_acquire);
  if (write - read >= kCapacity) {
    // Advance past the oldest fact unless the consumer has just drained: its
    // newer read counter must not be moved back.
    if (read_.compare_exchange_strong(read, read + 1, std::memory_order_release, std::memory_order_relaxed))
      overwritten_.fetch_add(1, std::memory_order_relaxed);
  }
  slots_[write % kCapacity] = fact;
  write_.store(write + 1, std::memory_order_release);
}

bool DiagnosticTransportRing::drainLatest(TransportFact& fact) noexcept {
  const uint32_t write = write_.load(std::memory_order_acquire);
  if (write == read_.load(std::memory_order_relaxed)) return false;
  fact = slots_[(write - 1) % kCapacity];
  read_.store(write, std::memory_order_release);
  return true;
}

}  // namespace lirex
