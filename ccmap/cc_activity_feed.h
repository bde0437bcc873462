// The last value per MIDI controller, noted by the thread that receives
// controller events and drained by another thread at a bounded rate for
// display (one note per controller every 33 ms at most).
//
// One producer calls record(), one consumer calls drain(). A slot word is
// replaced whole by the producer and taken whole by the consumer's exchange,
// so a note is delivered at most once and never torn; a newer value simply
// replaces one still waiting. Neither side locks or allocates.
#pragma once

#include <atomic>
#include <cstdint>

namespace lirex {

struct CcActivityRecord {
  uint8_t cc;
  uint8_t channel;
  uint8_t value;
};

class CcActivityFeed {
 public:
  static constexpr int kControllers = 128;
  static constexpr int64_t kMinIntervalMs = 33;

  // [producer thread, lock-free, no allocation] Notes a controller value;
  // controller numbers outside 0..127 are ignored, channel and value are
  // masked to 8 and 7 bits.
  void record(int cc, int channel, int value) noexcept;

  // [consumer thread, lock-free, no allocation] Writes the waiting notes of
  // controllers not drained in the last 33 ms, lowest controller first, and
  // returns how many were written.
  uint32_t drain(int64_t nowMs, CcActivityRecord* out, uint32_t capacity) noexcept;

  // [consumer thread] A hint that some note may be waiting.
  bool pending() const noexcept { return pendingFlag.load(std::memory_order_acquire); }

  // Monotonic clock in whole milliseconds.
  static int64_t nowMs() noexcept;

 private:
  std::atomic<uint32_t> slots[kControllers] = {};  // bit 16 waiting, 8..15 channel, 0..6 value
  std::atomic<bool> pendingFlag{false};
  int64_t lastEmitMs[kControllers] = {};  // consumer only
};

}  // namespace lirex
