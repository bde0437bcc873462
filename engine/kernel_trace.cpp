/*
 * Writes one text line per kernel setup, quantum or pushed event to a shared file, which every
 * call fetches through the same accessor. Setup lines are flushed at once, while B and E lines
 * wait in the buffer until a flush, a full buffer or normal exit. E lines carry the block number
 * current when they are written, so events pushed before a block's offset 0 quantum line show the
 * previous number.
 */
#include "engine/kernel_trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "abi/kernel_abi.h"

namespace lirex::trace {

namespace {
// A buffer of our own so the first write on the audio thread does not make
// the C library allocate one.
constexpr size_t kTraceBufferBytes = 1 << 16;
// Static because the stream keeps using it until it closes, and nothing here closes it.
char traceBuffer[kTraceBufferBytes];

std::atomic<unsigned long long> blockCounter{0};

FILE* openTraceFile() {
  const char* path = std::getenv("LIREX_KERNEL_TRACE");
  if (!path || !path[0]) return nullptr;
  FILE* file = std::fopen(path, "a");
  // Must precede any other operation on the stream.
  if (file) std::setvbuf(file, traceBuffer, _IOFBF, sizeof traceBuffer);
  return file;
}

FILE* traceFile() noexcept {
  // Initialised once, even with concurrent callers; a failed open is kept as null and not retried.
  static FILE* const file = openTraceFile();
  return file;
}
}  // namespace

bool enabled() noexcept { return traceFile() != nullptr; }

void setup(const void* engine, double rate, uint32_t handle) noexcept {
  FILE* file = traceFile();
  if (!file) return;
  // The engine reports its host rate for both: the kernel's own is not known.
  std::fprintf(file, "S this=%p rate=%.17g kernelRate=%.17g handle=%u\n", engine, rate, rate, handle);
  std::fflush(file);
}

void quantum(const void* engine, int32_t offset, int32_t length, int32_t frames, uint32_t events) noexcept {
  FILE* file = traceFile();
  if (!file) return;
  // Quanta at offsets 0, 128 and 256 share one number, because only the first advances it.
  if (offset == 0) blockCounter.fetch_add(1, std::memory_order_relaxed);
  std::fprintf(file, "B this=%p blk=%llu off=%d chunk=%d frames=%d events=%d\n", engine,
               blockCounter.load(std::memory_order_relaxed), offset, length, frames, static_cast<int>(events));
}

void parameterPush(const void* engine, uint32_t frame, uint32_t index, double value, const char* source,
                   double status) noexcept {
  FILE* file = traceFile();
  if (!file) return;
  std::fprintf(file, "E this=%p blk=%llu frame=%u kind=%u a=%u value=%.17g src=%s status=%g\n", engine,
               blockCounter.load(std::memory_order_relaxed), frame, PENDULA_KERNEL_EVENT_PARAMETER, index, value,
               source, status);
}

void notePush(const void* engine, uint32_t frame, uint32_t kind, int32_t note, double value, double status) noexcept {
  FILE* file = traceFile();
  if (!file) return;
  // The note is printed unsigned, so -1 appears as 4294967295.
  std::fprintf(file, "E this=%p blk=%llu frame=%u kind=%d a=%u value=%.17g src=queue status=%g\n", engine,
               blockCounter.load(std::memory_order_relaxed), frame, static_cast<int>(kind),
               static_cast<uint32_t>(note), value, status);
}

void flush() noexcept {
  if (FILE* file = traceFile()) std::fflush(file);
}

}  // namespace lirex::trace
