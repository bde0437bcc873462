// Loads a VST 3 module from disk the way a host does: the binary inside the
// bundle (Linux: Contents/<arch>-linux/<name>.so through the dynamic loader,
// entered with ModuleEntry; macOS: Contents/MacOS/<name> through CFBundle,
// entered with bundleEntry), then GetPluginFactory. Debian's SDK copy lacks
// the SDK's hosting module class; this is our small equivalent for test and
// tool hosts.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <memory>
#include <string>

namespace pendula::hosting {

class LoadedModule {
 public:
  // Loads a bundle folder (Foo.vst3) or, on Linux, a bare shared object. On
  // failure returns null and describes the reason in error.
  static std::unique_ptr<LoadedModule> load(const std::string& path, std::string& error);

  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  Steinberg::IPluginFactory* factory() const { return factory_; }
  const std::string& libraryPath() const { return libraryPath_; }
  // Looks up any exported symbol of the module (null when it has none).
  void* symbol(const char* name) const;

 private:
  LoadedModule() = default;

  void* library_ = nullptr;  // the dynamic loader's handle, or the CFBundleRef
  bool entered_ = false;
  Steinberg::IPluginFactory* factory_ = nullptr;
  std::string libraryPath_;
};

// Path of the binary inside a bundle folder named <stem>.vst3:
// Contents/<arch>-linux/<stem>.so, or Contents/MacOS/<stem> on macOS.
std::string bundleLibraryPath(const std::string& bundlePath);

}  // namespace pendula::hosting
