// Runtime services every kernel entry point passes through: the library
// entry step, fatal traps reported to the host's panic sink, and the
// poisoned flag that ends the process once a trap has begun.
//
// Threads: the bookkeeping of an entry (its symbol, the host-callback depth)
// is kept per thread, because calls for different instances run on different
// threads at the same time. The panic sink and the poisoned flag are
// process-wide atomics.
//
// Nothing here has a pending exception or an out-value list to maintain: the
// kernel throws nothing across its entry points, and the views it hands out
// point into static table storage, so the exit check and the release of the
// previous entry's views have nothing to do.
#pragma once

#include "abi/kernel_abi.h"

#include <cstdint>
#include <string_view>

namespace pendula::kernel::runtime {

// The library entry step: records `symbol` as this thread's entry symbol,
// refuses re-entry from a host callback with a trap, and terminates the
// process at once when a trap has already begun. Never allocates or locks.
void enterLibrary(const char* symbol) noexcept;

// The exported name of the entry point that ran last on this thread, or
// empty before the first.
std::string_view entrySymbol() noexcept;

// [main-thread] Installs the sink a trap reports to (null: traps end the
// process silently). Refused with a trap while a host callback is running.
void setPanicSink(pendula_kernel_panic_sink sink, void* context, const char* symbol) noexcept;

// True once a trap has begun; never cleared.
bool poisoned() noexcept;

// Delivers `message` to the panic sink as a trap payload (a message whose
// first byte is 0x01 is a payload already and goes out unchanged), then
// aborts. Never returns, whether or not the sink returns.
[[noreturn]] void trap(std::string_view message) noexcept;
// Formats the message into 512 bytes (at most 511 kept), then traps.
[[noreturn]] void trapFormatted(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
// Allocation failure anywhere in the kernel.
[[noreturn]] void trapOutOfMemory() noexcept;

// Marks a call out to the host for its lifetime: any kernel entry made
// meanwhile on this thread is re-entry and traps. The panic sink is called
// inside one, so an entry from the sink ends the process without a second
// sink call.
class HostCallbackScope {
 public:
  HostCallbackScope() noexcept;
  ~HostCallbackScope();
  HostCallbackScope(const HostCallbackScope&) = delete;
  HostCallbackScope& operator=(const HostCallbackScope&) = delete;
};

}  // namespace pendula::kernel::runtime
