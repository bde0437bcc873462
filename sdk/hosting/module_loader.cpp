/*
 * Turns a bundle folder or a plain shared object into a running module with a factory. Loading
 * goes step by step: find the library, open it, call ModuleEntry, then ask for the factory. Each
 * step records its result in the LoadedModule, so an early return destroys the half-built object
 * and its destructor undoes just the steps that succeeded.
 */
#include "sdk/hosting/module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace pendula::hosting {

namespace {

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string stemOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last extension is removed: "/plugins/My.Synth.vst3/" gives "My.Synth".
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

using EntryFunction = bool (*)(void*);
using ExitFunction = bool (*)();
using FactoryFunction = Steinberg::IPluginFactory* (*)();

}  // namespace

std::string bundleArchitectureFolder() {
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

std::string bundleLibraryPath(const std::string& bundlePath) {
  std::string base = bundlePath;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // On x86-64, "/plugins/Foo.vst3/" becomes "/plugins/Foo.vst3/Contents/x86_64-linux/Foo.so".
  return base + "/Contents/" + bundleArchitectureFolder() + "/" + stemOf(bundlePath) + ".so";
}

std::unique_ptr<LoadedModule> LoadedModule::load(const std::string& path, std::string& error) {
  // The constructor is private, which std::make_unique could not reach.
  std::unique_ptr<LoadedModule> module(new LoadedModule());
  module->libraryPath_ = isDirectory(path) ? bundleLibraryPath(path) : path;

  struct stat info {};
  if (::stat(module->libraryPath_.c_str(), &info) != 0) {
    error = "no module at " + module->libraryPath_;
    return nullptr;
  }
  // RTLD_LOCAL keeps each module's symbols to itself, as hosts load plug-ins.
  module->library_ = ::dlopen(module->libraryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module->library_) {
    const char* reason = ::dlerror();
    error = std::string("cannot load ") + module->libraryPath_ + ": " + (reason ? reason : "unknown error");
    return nullptr;
  }

  auto entry = reinterpret_cast<EntryFunction>(::dlsym(module->library_, "ModuleEntry"));
  if (!entry) {
    error = "the module exports no ModuleEntry";
    return nullptr;
  }
  if (!entry(module->library_)) {
    error = "ModuleEntry failed";
    return nullptr;
  }
  // Set only after the entry function succeeded, so that the destructor does not call ModuleExit
  // for a module that refused to start.
  module->entered_ = true;

  auto getFactory = reinterpret_cast<FactoryFunction>(::dlsym(module->library_, "GetPluginFactory"));
  if (!getFactory) {
    error = "the module exports no GetPluginFactory";
    return nullptr;
  }
  module->factory_ = getFactory();
  if (!module->factory_) {
    error = "GetPluginFactory returned no factory";
    return nullptr;
  }
  return module;
}

void* LoadedModule::symbol(const char* name) const { return library_ ? ::dlsym(library_, name) : nullptr; }

// The order matters: the factory's code lives in the library, so it is released first, then the
// module is told to exit, and the library is unmapped last. Objects created from the factory must
// be gone before this runs.
LoadedModule::~LoadedModule() {
  if (factory_) factory_->release();
  if (entered_) {
    if (auto exit = reinterpret_cast<ExitFunction>(::dlsym(library_, "ModuleExit"))) exit();
  }
  if (library_) ::dlclose(library_);
}

}  // namespace pendula::hosting
