// macOS bundle entry: keeps a reference on the bundle between the first entry
// and the last exit. Built only on macOS.
#include "sdk/module_entry.h"

#if SMTG_OS_MACOS

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>

namespace {
std::atomic<int> entryCount{0};
CFBundleRef storedBundle = nullptr;
}  // namespace

extern "C" {

SMTG_EXPORT_SYMBOL bool bundleEntry(CFBundleRef bundle) {
  if (!bundle) return false;
  if (entryCount.fetch_add(1) == 0) {
    CFRetain(bundle);
    storedBundle = bundle;
  }
  return true;
}

SMTG_EXPORT_SYMBOL bool bundleExit(void) {
  int previous = entryCount.load();
  while (previous > 0 && !entryCount.compare_exchange_weak(previous, previous - 1)) {
  }
  if (previous <= 0) return false;
  if (previous == 1 && storedBundle) {
    CFRelease(storedBundle);
    storedBundle = nullptr;
  }
  return true;
}

}  // extern "C"

namespace pendula::sdk {
void* moduleHandle() { return storedBundle; }
}  // namespace pendula::sdk

#endif
