// Compact diagnostics made on the audio thread, waiting for the main thread
// to turn them into full records: a single-producer, single-consumer ring of
// 32 entries. Only the free-running counters are atomic: the producer writes
// an entry and then publishes its write counter with release ordering; the
// consumer reads entries up to the write counter it loaded with acquire
// ordering and hands the slots back by publishing its read counter.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace lirex {

struct RealtimeDiagnosticEntry {
  uint32_t code = 0;
  uint8_t severity = 0;
  uint8_t phase = 0;
  uint8_t reserved[2] = {};
};

class RealtimeDiagnosticQueue {
 public:
  static constexpr uint32_t kCapacity = 32;

  // [audio-thread] Never blocks or allocates; a full queue counts the entry as dropped.
  void push_rt(uint32_t code, uint8_t severity, uint8_t phase) noexcept {
    const uint32_t write = write_.load(std::memory_order_relaxed);
    if (write - read_.load(std::memory_order_acquire) >= kCapacity) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    RealtimeDiagnosticEntry& entry = entries_[write % kCapacity];
    entry.code = code;
    entry.severity = severity;
    entry.phase = phase;
    write_.store(write + 1, std::memory_order_release);
  }

  // [main-thread] Hands every waiting entry to take, in order, then frees their slots.
  template <typename Take>
  void drain_main(Take&& take) {
    const uint32_t write = write_.load(std::memory_order_acquire);
    uint32_t read = read_.load(std::memory_order_relaxed);
    for (; read != write; ++read) take(entries_[read % kCapacity]);
    read_.store(read, std::memory_order_release);
  }

  // [main-thread] The entries lost since the last call; resets the count.
  uint32_t takeDropped_main() noexcept { return dropped_.exchange(0, std::memory_order_acq_rel); }

  // [main-thread] Entries waiting or dropped since the last drain.
  bool pending_main() const noexcept {
    return write_.load(std::memory_order_acquire) != read_.load(std::memory_order_relaxed) ||
           dropped_.load(std::memory_order_relaxed) != 0;
  }

 private:
  std::array<RealtimeDiagnosticEntry, kCapacity> entries_{};
  std::atomic<uint32_t> write_{0};
  std::atomic<uint32_t> read_{0};
  std::atomic<uint32_t> dropped_{0};
};

}  // namespace lirex
