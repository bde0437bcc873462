#include "kernel/runtime_services.h"

#include "kernel/trap_payload.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace pendula::kernel::runtime {

namespace {

// One thread's view of the library. On ELF systems initial-exec TLS keeps
// the module's per-thread data in the static TLS block: the default model
// for a dlopen'ed module allocates it lazily on the first access from each
// thread, which would be an allocation on the host's audio thread.
struct ThreadBookkeeping {
  const char* entrySymbol = nullptr;
  int callbackDepth = 0;
};
#if defined(__ELF__)
#define PENDULA_KERNEL_STATIC_TLS __attribute__((tls_model("initial-exec")))
#else
#define PENDULA_KERNEL_STATIC_TLS
#endif
thread_local ThreadBookkeeping bookkeeping PENDULA_KERNEL_STATIC_TLS;

std::atomic<bool> poisonedFlag{false};
// Set once before any instance exists; read by whichever thread traps.
std::atomic<pendula_kernel_panic_sink> panicSink{nullptr};
std::atomic<void*> panicContext{nullptr};

constexpr std::size_t kFormattedMessageCapacity = 512;
constexpr char kEntryFromCallback[] = "quarc: library entry '%s' invoked from a host callback\n";

// Only the first trap of the process gets this far, so one buffer serves.
std::array<uint8_t, kTrapPayloadCapacity> payloadBuffer;

[[noreturn]] void deliver(std::string_view message, uint64_t codeLocation) noexcept {
  // A second trap (another thread's, or one raised while the first is being
  // reported) must not overwrite the payload or call the sink again.
  if (poisonedFlag.exchange(true, std::memory_order_acq_rel)) std::abort();

  const uint8_t* payload = reinterpret_cast<const uint8_t*>(message.data());
  std::size_t length = message.size();
  if (!isFormattedPayload(message)) {
    length = buildTrapPayload(message, entrySymbol(), payloadBuffer);
    payload = payloadBuffer.data();
  }
  if (const pendula_kernel_panic_sink sink = panicSink.load(std::memory_order_acquire)) {
    HostCallbackScope callback;
    sink(panicContext.load(std::memory_order_relaxed), payload, length, codeLocation);
  }
  std::abort();
}

uint64_t callSite(void* returnAddress) { return reinterpret_cast<uintptr_t>(returnAddress); }

[[noreturn]] void trapVformatted(uint64_t codeLocation, const char* format, va_list arguments) noexcept {
  char message[kFormattedMessageCapacity];
  const int written = std::vsnprintf(message, sizeof message, format, arguments);
  const std::size_t kept = written < 0 ? 0 : std::min<std::size_t>(written, sizeof message - 1);
  deliver(std::string_view(message, kept), codeLocation);
}

[[noreturn]] void deliverFormatted(uint64_t codeLocation, const char* format, ...) noexcept {
  va_list arguments;
  va_start(arguments, format);
  trapVformatted(codeLocation, format, arguments);
}

[[noreturn]] void trapReentry(const char* symbol, uint64_t codeLocation) noexcept {
  bookkeeping.callbackDepth = 0;
  deliverFormatted(codeLocation, kEntryFromCallback, symbol);
}

}  // namespace

void enterLibrary(const char* symbol) noexcept {
  bookkeeping.entrySymbol = symbol;
  if (bookkeeping.callbackDepth > 0) trapReentry(symbol, callSite(__builtin_return_address(0)));
  if (poisonedFlag.load(std::memory_order_acquire)) std::abort();
}

std::string_view entrySymbol() noexcept {
  return bookkeeping.entrySymbol ? std::string_view(bookkeeping.entrySymbol) : std::string_view();
}

void setPanicSink(pendula_kernel_panic_sink sink, void* context, const char* symbol) noexcept {
  if (bookkeeping.callbackDepth > 0) trapReentry(symbol, callSite(__builtin_return_address(0)));
  panicContext.store(context, std::memory_order_relaxed);
  panicSink.store(sink, std::memory_order_release);
}

bool poisoned() noexcept { return poisonedFlag.load(std::memory_order_acquire); }

__attribute__((noinline)) void trap(std::string_view message) noexcept {
  deliver(message, callSite(__builtin_return_address(0)));
}

__attribute__((noinline)) void trapFormatted(const char* format, ...) noexcept {
  va_list arguments;
  va_start(arguments, format);
  trapVformatted(callSite(__builtin_return_address(0)), format, arguments);
}

__attribute__((noinline)) void trapOutOfMemory() noexcept {
  deliver("quarc: out of memory\n", callSite(__builtin_return_address(0)));
}

HostCallbackScope::HostCallbackScope() noexcept { ++bookkeeping.callbackDepth; }
HostCallbackScope::~HostCallbackScope() {
  if (bookkeeping.callbackDepth > 0) --bookkeeping.callbackDepth;
}

}  // namespace pendula::kernel::runtime
