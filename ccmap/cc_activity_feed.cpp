#include "ccmap/cc_activity_feed.h"

#include <chrono>

namespace lirex {

namespace {

constexpr uint32_t kWaitingBit = 0x10000;
constexpr uint32_t kChannelShift = 8;
constexpr uint32_t kChannelMask = 0xFF;
constexpr uint32_t kValueMask = 0x7F;

}  // namespace

void CcActivityFeed::record(int cc, int channel, int value) noexcept {
  // Negative numbers are refused too: they would index outside the slots.
  if (cc < 0 || cc >= kControllers) return;
  const uint32_t word = kWaitingBit | (static_cast<uint32_t>(channel) & kChannelMask) << kChannelShift |
                        (static_cast<uint32_t>(value) & kValueMask);
  slots[cc].store(word, std::memory_order_relaxed);
  pendingFlag.store(true, std::memory_order_release);
}

uint32_t CcActivityFeed::drain(int64_t now, CcActivityRecord* out, uint32_t capacity) noexcept {
  if (!out || capacity == 0) return 0;
  bool more = false;
  uint32_t written = 0;
  for (int i = 0; i < kControllers; ++i) {
    if (!(slots[i].load(std::memory_order_relaxed) & kWaitingBit)) continue;
    if (written == capacity || now - lastEmitMs[i] < kMinIntervalMs) {
      more = true;
      continue;
    }
    const uint32_t word = slots[i].exchange(0, std::memory_order_acquire);
    if (!(word & kWaitingBit)) continue;
    out[written++] = CcActivityRecord{static_cast<uint8_t>(i), static_cast<uint8_t>(word >> kChannelShift),
                                      static_cast<uint8_t>(word & kValueMask)};
    lastEmitMs[i] = now;
  }
  pendingFlag.store(more, std::memory_order_release);
  if (!more) {
    // A note recorded while we walked the slots must not be left unsignalled.
    for (const auto& slot : slots) {
      if (slot.load(std::memory_order_acquire) & kWaitingBit) {
        pendingFlag.store(true, std::memory_order_release);
        break;
      }
    }
  }
  return written;
}

int64_t CcActivityFeed::nowMs() noexcept {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count() / 1000000;
}

}  // namespace lirex
