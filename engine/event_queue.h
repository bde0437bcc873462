// The engine's event queue: parameter changes and notes the processor queues
// during one process call, at most 2048 of them. The direct render path
// empties it every block; the sample-rate adapter keeps the events whose
// kernel time has not come yet, stamped with their absolute host frame.
//
// [audio-thread] Fixed storage, no allocation; setup empties it on the main
// thread while no block runs.
#pragma once

#include "abi/kernel_abi.h"

#include <array>
#include <cstdint>

namespace lirex {

// The queue numbers its records' kinds from 0; the kernel's push_event numbers
// the same kinds from 1 (kernel_abi.h). kernelEventKind is the one translation.
enum EngineEventKind : uint32_t {
  kEngineEventParameter = 0,
  kEngineEventNoteOn = 1,
  kEngineEventNoteOff = 2,
};

constexpr uint32_t kernelEventKind(uint32_t engineKind) noexcept { return engineKind + 1; }
static_assert(kernelEventKind(kEngineEventParameter) == PENDULA_KERNEL_EVENT_PARAMETER);
static_assert(kernelEventKind(kEngineEventNoteOn) == PENDULA_KERNEL_EVENT_NOTE_ON);
static_assert(kernelEventKind(kEngineEventNoteOff) == PENDULA_KERNEL_EVENT_NOTE_OFF);

// Every engine holds 2048 of these, so the members are ordered and sized to
// leave no padding but the tail: 40 bytes.
struct EngineEvent {
  double value = 0.0;          // plain value, velocity, or 0 for note offs
  uint64_t absoluteFrame = 0;  // host-rate time assigned by the adapter
  int32_t sampleOffset = 0;    // frame within the host block
  uint32_t index = 0;          // parameter ID for parameter changes
  int32_t note = 0;
  uint32_t route = 0;
  uint8_t kind = kEngineEventParameter;  // an EngineEventKind
  uint8_t channel = 0;                   // 0..15
  // Timed by an earlier block and waiting: on the adapter path absoluteFrame
  // holds its time; on the direct path it did not fit the kernel's queue in
  // its block and plays at the next block's first frame.
  bool stamped = false;
};
static_assert(sizeof(EngineEvent) == 40);

class EventQueue {
 public:
  static constexpr uint32_t kCapacity = 2048;

  // False, queueing nothing, when the queue is full.
  bool push(const EngineEvent& event) noexcept;
  void clear() noexcept { count_ = 0; }

  uint32_t size() const noexcept { return count_; }
  EngineEvent& operator[](uint32_t i) noexcept { return events_[i]; }
  const EngineEvent& operator[](uint32_t i) const noexcept { return events_[i]; }

  // Stable sorts: events with equal keys keep their queueing order.
  void sortBySampleOffset() noexcept;
  void sortByAbsoluteFrame() noexcept;

  // Drops the first count events, keeping the others in order.
  void dropFront(uint32_t count) noexcept;
  // Keeps the first count events, dropping the others.
  void keepFront(uint32_t count) noexcept { count_ = count < count_ ? count : count_; }

 private:
  template <typename Key>
  void insertionSort(Key key) noexcept;

  std::array<EngineEvent, kCapacity> events_{};
  uint32_t count_ = 0;
};

}  // namespace lirex
