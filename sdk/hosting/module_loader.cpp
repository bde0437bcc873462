/*
 * Opens a plug-in module in stages: find the binary, load the library, run its entry function,
 * fetch the factory. Each stage records its result in the LoadedModule, and the destructor reads
 * those fields to undo what was reached, in reverse order. The platform functions supply the
 * folder, the names and the loading calls.
 */
#include "sdk/hosting/module_loader.h"

#include "sdk/hosting/module_loader_platform.h"

#include <sys/stat.h>

namespace pendula::hosting {

namespace {

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Drops the folders and the last extension: "/a/Foo.1.vst3/" gives "Foo.1", since only the text
// after the final dot goes.
std::string stemOf(const std::string& path) {
  const std::string base = withoutTrailingSlashes(path);
  size_t slash = base.find_last_of('/');
  std::string name = slash == std::string::npos ? base : base.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

using EntryFunction = bool (*)(void*);
using ExitFunction = bool (*)();
using FactoryFunction = Steinberg::IPluginFactory* (*)();

}  // namespace

std::string bundleLibraryPath(const std::string& bundlePath) {
  return withoutTrailingSlashes(bundlePath) + "/Contents/" + platform::bundleBinaryFolder() + "/" +
         platform::bundleBinaryName(stemOf(bundlePath));
}

// Each early return destroys the partly filled module, so the destructor does the cleanup for
// every failure.
std::unique_ptr<LoadedModule> LoadedModule::load(const std::string& path, std::string& error) {
  std::unique_ptr<LoadedModule> module(new LoadedModule());
  const bool bundle = isDirectory(path);
  module->libraryPath_ = bundle ? bundleLibraryPath(path) : path;

  struct stat info {};
  if (::stat(module->libraryPath_.c_str(), &info) != 0) {
    error = "no module at " + module->libraryPath_;
    return nullptr;
  }
  module->library_ = platform::openModule(bundle ? path : std::string(), module->libraryPath_, error);
  if (!module->library_) return nullptr;

  const std::string entryName = platform::kModuleEntryName;
  auto entry = reinterpret_cast<EntryFunction>(module->symbol(entryName.c_str()));
  if (!entry) {
    error = "the module exports no " + entryName;
    return nullptr;
  }
  if (!entry(module->library_)) {
    error = entryName + " failed";
    return nullptr;
  }
  // Set only after the entry succeeded, so a refused entry is not paired with an exit call.
  module->entered_ = true;

  auto getFactory = reinterpret_cast<FactoryFunction>(module->symbol("GetPluginFactory"));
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

void* LoadedModule::symbol(const char* name) const {
  return library_ ? platform::moduleSymbol(library_, name) : nullptr;
}

LoadedModule::~LoadedModule() {
  // The factory's code lives in the library, so it is released first; the exit function also needs
  // the library still open.
  if (factory_) factory_->release();
  if (entered_) {
    if (auto exit = reinterpret_cast<ExitFunction>(symbol(platform::kModuleExitName))) exit();
  }
  if (library_) platform::closeModule(library_);
}

}  // namespace pendula::hosting
