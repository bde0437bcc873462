/*
 * Keeps the queue as a packed run of count_ events at the start of a fixed array, sorted in place
 * by either time key and shortened from the front by moving the rest down.
 */
#include "engine/event_queue.h"

#include <algorithm>

namespace lirex {

bool EventQueue::push(const EngineEvent& event) noexcept {
  if (count_ >= kCapacity) return false;
  events_[count_++] = event;
  return true;
}

// Insertion sort: stable, allocation-free, and linear for the usual queue
// that arrives already in order.
template <typename Key>
void EventQueue::insertionSort(Key key) noexcept {
  for (uint32_t i = 1; i < count_; ++i) {
    const EngineEvent moving = events_[i];
    uint32_t j = i;
    // The strict comparison stops at an equal key, which keeps queueing order.
    while (j > 0 && key(moving) < key(events_[j - 1])) {
      events_[j] = events_[j - 1];
      --j;
    }
    events_[j] = moving;
  }
}

void EventQueue::sortBySampleOffset() noexcept {
  insertionSort([](const EngineEvent& e) { return e.sampleOffset; });
}

void EventQueue::sortByAbsoluteFrame() noexcept {
  insertionSort([](const EngineEvent& e) { return e.absoluteFrame; });
}

void EventQueue::dropFront(uint32_t count) noexcept {
  count = count < count_ ? count : count_;
  // Dropping 2 of 5 events moves slots 2 to 4 down to 0 to 2.
  std::copy(events_.begin() + count, events_.begin() + count_, events_.begin());
  count_ -= count;
}

}  // namespace lirex
