// Loads a VST 3 module from disk the way a Linux host does: the shared object
// inside the bundle (Contents/<arch>-linux/<name>.so), its ModuleEntry, then
// GetPluginFactory. Debian's SDK copy lacks the SDK's hosting module class;
// this is our small equivalent for test and tool hosts.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <memory>
#include <string>

namespace pendula::hosting {

class LoadedModule {
 public:
  // Loads a bundle folder (Foo.vst3) or a bare shared object. On failure
  // returns null and describes the reason in error.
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

  void* library_ = nullptr;
  bool entered_ = false;
  Steinberg::IPluginFactory* factory_ = nullptr;
  std::string libraryPath_;
};

// The architecture folder of a Linux bundle for the machine we run on.
std::string bundleArchitectureFolder();

// Path of the shared object inside a bundle folder: Contents/<arch>/<stem>.so.
std::string bundleLibraryPath(const std::string& bundlePath);

}  // namespace pendula::hosting
