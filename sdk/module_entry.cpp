#include "sdk/module_entry.h"

#if !SMTG_OS_MACOS

#include <atomic>

namespace {
// Hosts may enter a module more than once (one scan, one load); the count
// keeps the handle until the matching last exit.
std::atomic<int> entryCount{0};
std::atomic<void*> storedHandle{nullptr};
}  // namespace

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle) {
  if (entryCount.fetch_add(1) == 0) storedHandle.store(sharedLibraryHandle);
  return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit(void) {
  int previous = entryCount.load();
  while (previous > 0 && !entryCount.compare_exchange_weak(previous, previous - 1)) {
  }
  if (previous <= 0) return false;  // an exit without an entry
  if (previous == 1) storedHandle.store(nullptr);
  return true;
}

}  // extern "C"

namespace pendula::sdk {
void* moduleHandle() { return storedHandle.load(); }
}  // namespace pendula::sdk

#endif
