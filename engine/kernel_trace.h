// The kernel trace: a diagnosis aid that logs every setup, quantum and event
// the engines hand to the kernel. The environment variable LIREX_KERNEL_TRACE
// names the file; it is read the first time any engine asks, and the file
// stays open (appending) for the life of the process. With the variable unset
// or empty, tracing is off and every call here returns at once.
//
// The file and the block counter are process-wide and not synchronised
// between engines beyond keeping the counter itself race-free; the writes are
// system calls on the audio thread and not meant for production use.
#pragma once

#include <cstdint>

namespace lirex::trace {

// [main-thread first, then any] Whether tracing is on; opens the file on first use.
bool enabled() noexcept;

// "S this=%p rate=%.17g kernelRate=%.17g handle=%u", flushed.
void setup(const void* engine, double rate, uint32_t handle) noexcept;
// "B this=%p blk=%llu off=%d chunk=%d frames=%d events=%d"; a block's first
// quantum (off 0) advances the block counter first.
void quantum(const void* engine, int32_t offset, int32_t length, int32_t frames, uint32_t events) noexcept;
// "E ... kind=1 a=%u value=%.17g src=%s status=%g".
void parameterPush(const void* engine, uint32_t frame, uint32_t index, double value, const char* source,
                   double status) noexcept;
// "E ... kind=%d a=%u value=%.17g src=queue status=%g" for kinds 2 and 3.
void notePush(const void* engine, uint32_t frame, uint32_t kind, int32_t note, double value, double status) noexcept;
void flush() noexcept;

}  // namespace lirex::trace
