#include "sdk/module_entry.h"

#if !SMTG_OS_MACOS

#include "sdk/module_entry_count.h"

namespace {
pendula::sdk::ModuleEntryCount entries;
}  // namespace

extern "C" {

// The module finds its own files through the dynamic loader
// (diagnostics/module_image.h), so the handle is not kept.
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* /*sharedLibraryHandle*/) {
  entries.enter();
  return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit(void) { return entries.exit() != pendula::sdk::ModuleEntryCount::Exit::unbalanced; }

}  // extern "C"

#endif
