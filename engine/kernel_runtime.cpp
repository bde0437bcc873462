#include "engine/kernel_runtime.h"

#include "ids/log_prefix.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace lirex {

namespace {
std::atomic<bool> trapped{false};

// The kernel calls this on any thread just before it gives up; the line is
// flushed before it returns, so it survives the process ending right after.
void kernelTrapSink(void* /*context*/, const uint8_t* payload, uint64_t length, uint64_t /*codeLocation*/) {
  trapped.store(true, std::memory_order_release);
  static constexpr char kTrap[] = "quarc trap: ";
  std::fwrite(kLogPrefix, 1, sizeof kLogPrefix - 1, stderr);
  std::fwrite(kTrap, 1, sizeof kTrap - 1, stderr);
  if (payload && length) std::fwrite(payload, 1, static_cast<size_t>(length), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}
}  // namespace

void initialiseKernelRuntimeOnce(const PendulaKernelApi& kernel) {
  static std::mutex guard;
  static std::vector<double (*)()> initialised;
  const std::lock_guard<std::mutex> lock(guard);
  if (std::find(initialised.begin(), initialised.end(), kernel.runtime_init) != initialised.end()) return;
  kernel.set_panic_sink(&kernelTrapSink, nullptr);
  kernel.runtime_init();
  initialised.push_back(kernel.runtime_init);
}

bool kernelTrappedInProcess() noexcept { return trapped.load(std::memory_order_acquire); }

}  // namespace lirex
