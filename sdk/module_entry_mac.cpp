// macOS bundle entry: keeps a reference on the bundle from the first entry
// to the last exit. Built only on macOS. The module registers no module
// initialisers or terminators, so there is nothing further to run here; it
// finds its own files through the dynamic loader (diagnostics/module_image.h).
#include "sdk/module_entry.h"

#if SMTG_OS_MACOS

#include "sdk/module_entry_count.h"

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>

namespace {
pendula::sdk::ModuleEntryCount entries;
std::atomic<CFBundleRef> storedBundle{nullptr};
}  // namespace

extern "C" {

SMTG_EXPORT_SYMBOL bool bundleEntry(CFBundleRef bundle) {
  if (!bundle) return false;
  if (entries.enter()) {
    CFRetain(bundle);
    storedBundle.store(bundle);
  }
  return true;
}

SMTG_EXPORT_SYMBOL bool bundleExit(void) {
  using Exit = pendula::sdk::ModuleEntryCount::Exit;
  const Exit exit = entries.exit();
  if (exit == Exit::last) {
    if (CFBundleRef bundle = storedBundle.exchange(nullptr)) CFRelease(bundle);
  }
  return exit != Exit::unbalanced;
}

}  // extern "C"

#endif
