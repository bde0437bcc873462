#include "sdk/module_entry.h"

#if !SMTG_OS_MACOS

#include "sdk/module_entry_count.h"

#include <atomic>

namespace {
pendula::sdk::ModuleEntryCount entries;
std::atomic<void*> storedHandle{nullptr};
}  // namespace

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle) {
  if (entries.enter()) storedHandle.store(sharedLibraryHandle);
  return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit(void) {
  using Exit = pendula::sdk::ModuleEntryCount::Exit;
  const Exit exit = entries.exit();
  if (exit == Exit::last) storedHandle.store(nullptr);
  return exit != Exit::unbalanced;
}

}  // extern "C"

namespace pendula::sdk {
void* moduleHandle() { return storedHandle.load(); }
}  // namespace pendula::sdk

#endif
