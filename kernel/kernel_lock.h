// The one process-wide lock of the kernel. It serialises what changes the
// slot table or the runtime as a whole (runtime_init, create, destroy, reset
// hook registration); the audio path (push_event, process) never takes it.
#pragma once

#include <mutex>

namespace pendula::kernel {

inline std::mutex& kernelLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace pendula::kernel
