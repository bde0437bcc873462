// Linux modules: the shared object inside the bundle's architecture folder,
// opened by the dynamic loader, with ModuleEntry given its handle.
#include "sdk/hosting/module_loader_platform.h"

#include <dlfcn.h>

namespace pendula::hosting::platform {

std::string bundleBinaryFolder() {
#if defined(__x86_64__)
  return "x86_64-linux";
#elif defined(__aarch64__)
  return "aarch64-linux";
#elif defined(__i386__)
  return "i386-linux";
#else
  return "unknown-linux";
#endif
}

std::string bundleBinaryName(const std::string& stem) { return stem + ".so"; }

const char* const kModuleEntryName = "ModuleEntry";
const char* const kModuleExitName = "ModuleExit";

void* openModule(const std::string& /*bundlePath*/, const std::string& binaryPath, std::string& error) {
  // RTLD_LOCAL keeps each module's symbols to itself, as hosts load plug-ins.
  void* library = ::dlopen(binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = ::dlerror();
    error = "cannot load " + binaryPath + ": " + (reason ? reason : "unknown error");
  }
  return library;
}

void* moduleSymbol(void* module, const char* name) { return ::dlsym(module, name); }

void closeModule(void* module) { ::dlclose(module); }

}  // namespace pendula::hosting::platform
