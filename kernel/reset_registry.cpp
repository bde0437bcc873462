/*
 * Keeps a fixed-size list of distinct hooks and runs them in registration order at a library
 * reset.
 */
#include "kernel/reset_registry.h"

#include "kernel/kernel_lock.h"
#include "kernel/runtime_services.h"

#include <algorithm>
#include <array>

namespace pendula::kernel::runtime {

namespace {
std::array<ResetHook, kMaxResetHooks> hooks{};
int hookCount = 0;
}  // namespace

void registerResetHook(ResetHook hook) noexcept {
  const std::lock_guard<std::mutex> guard(kernelLock());
  // Duplicates return before the capacity check, so registering a known hook again is harmless
  // even when the list is full.
  if (std::find(hooks.begin(), hooks.begin() + hookCount, hook) != hooks.begin() + hookCount) return;
  if (hookCount == kMaxResetHooks) trap("quarc: internal error: library reset registry overflow\n");
  hooks[hookCount++] = hook;
}

void libraryReset() noexcept {
  for (int i = 0; i < hookCount; ++i) hooks[i]();
}

}  // namespace pendula::kernel::runtime
