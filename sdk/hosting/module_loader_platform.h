// The platform's half of LoadedModule (module_loader.cpp): opening a module,
// finding its exported symbols and closing it, and where a bundle keeps its
// binary. module_loader_linux.cpp uses the dynamic loader, module_loader_mac.cpp
// CoreFoundation's bundles.
#pragma once

#include <string>

namespace pendula::hosting::platform {

// The folder below a bundle's Contents/ that holds the binary, and the
// binary's file name for a bundle named <stem>.vst3.
std::string bundleBinaryFolder();
std::string bundleBinaryName(const std::string& stem);

// The entry and exit functions the module exports on this platform; the
// entry takes the handle openModule returns.
extern const char* const kModuleEntryName;
extern const char* const kModuleExitName;

// Opens the module whose binary is binaryPath, inside the bundle folder
// bundlePath (empty when a bare binary is loaded). Returns the module's
// handle, or null with the reason in error.
void* openModule(const std::string& bundlePath, const std::string& binaryPath, std::string& error);
void* moduleSymbol(void* module, const char* name);
void closeModule(void* module);

}  // namespace pendula::hosting::platform
