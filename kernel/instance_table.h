// The instance table: up to 32 synthesizer instances addressed by handles,
// each with a queue of timed events and a planar stereo output buffer, and
// the process loop that cuts each block at event frames (parameters before
// notes at the same frame) and hands the segments to the processor.
//
// Product-neutral: it reaches the processor only through the Processor
// interface. Threads: initialise, create and destroy are serialised by the
// kernel lock; the calls that take a handle touch only that handle's slot
// and take no lock, so different instances run on different threads at once.
#pragma once

#include "kernel/processor.h"

#include <cstdint>
#include <memory>

namespace pendula::kernel {

inline constexpr uint32_t MAX_FRAMES = 128;
inline constexpr uint32_t OUT_CHANNELS = 2;
inline constexpr uint32_t MAX_EVENTS = 64;
inline constexpr uint32_t EVENT_PARAMETER = 1;
inline constexpr uint32_t EVENT_NOTE_ON = 2;
inline constexpr uint32_t EVENT_NOTE_OFF = 3;
inline constexpr uint32_t EVENT_CONTROL_CHANGE = 4;

// Floats in one slot's output buffer: OUT_CHANNELS x MAX_FRAMES, planar.
inline constexpr uint32_t kSlotOutputFloats = OUT_CHANNELS * MAX_FRAMES;

namespace table {

using ProcessorFactory = std::unique_ptr<Processor> (*)();

// [main-thread, may allocate] Tears down every instance, performs the
// library reset and builds the processor (null: out of memory) and the
// tables afresh; returns 0.
double initialise(ProcessorFactory buildProcessor) noexcept;
// [main-thread, may allocate] A new instance's handle, or 0.
double create(uint32_t maxFrames, uint32_t inputChannels, uint32_t outputChannels, double sampleRate) noexcept;
// [main-thread] 0 destroyed, 1 bad handle.
double destroy(uint32_t handle) noexcept;
// The empty input view: a valid pointer, count 0.
void inputView(uint32_t handle, float** data, uint64_t* count) noexcept;
// The slot's output buffer for a valid handle, else the empty view.
void outputView(uint32_t handle, float** data, uint64_t* count) noexcept;
// [audio-thread] 0 queued; 1 bad handle or frame; 2 bad kind, index, note
// or range; 3 value not finite (also once rounded to single precision) or
// queue full; 4 frame earlier than the previous event's.
double pushEvent(uint32_t handle, uint32_t kind, uint32_t frame, uint32_t a, double value) noexcept;
// [audio-thread] 0 rendered; 1 bad handle or too many frames; 2 refused by
// the processor (the queue is kept).
double process(uint32_t handle, uint32_t frames) noexcept;
// 0 reset to defaults; 1 bad handle; 2 a default refused.
double reset(uint32_t handle) noexcept;

}  // namespace table
}  // namespace pendula::kernel
