// Process-wide kernel runtime state shared by every engine: the once-only
// installation of the trap sink and runtime initialisation, and the flag the
// trap sink raises.
#pragma once

#include "abi/kernel_abi.h"

namespace lirex {

// [main-thread] Calls the kernel's set_panic_sink with the engine's trap sink
// and then runtime_init, once per process for each kernel runtime (the product
// has one; tests put several fake kernels into one process). Thread-safe.
void initialiseKernelRuntimeOnce(const PendulaKernelApi& kernel);

// [any thread] Set for good once any kernel in the process has trapped.
bool kernelTrappedInProcess() noexcept;

}  // namespace lirex
