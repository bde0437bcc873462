// Hooks run by the library reset of runtime_init, in registration order, so
// that a component holding process-wide caches can drop them when the kernel
// starts again. The product kernel registers none of its own.
#pragma once

namespace pendula::kernel::runtime {

using ResetHook = void (*)();
inline constexpr int kMaxResetHooks = 32;

// [main-thread] Registers a hook; one already present is left as it is. A
// hook beyond kMaxResetHooks distinct ones is a trap. Takes the kernel lock,
// so hooks must not register hooks.
void registerResetHook(ResetHook hook) noexcept;

// The library reset, called by runtime_init with the kernel lock held: runs
// every registered hook in registration order.
void libraryReset() noexcept;

}  // namespace pendula::kernel::runtime
