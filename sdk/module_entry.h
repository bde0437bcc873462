// The entry and exit functions every VST 3 module exports, in their Linux form
// (ModuleEntry/ModuleExit) and, on macOS, their bundle form. Hosts call the
// entry once per load before GetPluginFactory and the exit before unloading;
// the calls nest, so only the first entry and the last exit do anything.
#pragma once

#include "pluginterfaces/base/fplatform.h"

extern "C" {
#if SMTG_OS_MACOS
typedef struct __CFBundle* CFBundleRef;
SMTG_EXPORT_SYMBOL bool bundleEntry(CFBundleRef bundle);
SMTG_EXPORT_SYMBOL bool bundleExit(void);
#else
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit(void);
#endif
}
