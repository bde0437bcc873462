/*
 * Goes from an address inside a loaded module to that module's image path, and from there to its
 * Resources/ui folder, giving a result only when that folder exists.
 */
#include "editor/ui_root.h"

#include "diagnostics/module_image.h"

#include <filesystem>

namespace lirex {

std::optional<std::string> uiRootForImagePath(const std::string& imagePath) {
  const std::string contents = imageContentsFolder(imagePath);
  if (contents.empty()) return std::nullopt;
  const std::filesystem::path root = (std::filesystem::path(contents) / "Resources" / "ui").lexically_normal();
  // With an error code passed in, a failed check counts as no folder instead of throwing.
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) return std::nullopt;
  return root.string();
}

std::optional<std::string> uiRootForImageAddress(const void* address) {
  return uiRootForImagePath(moduleImagePath(address));
}

std::string pluginUiRoot() {
  // The function's own address lies in this module, so the lookup finds this module and not the
  // host's executable.
  return uiRootForImageAddress(reinterpret_cast<const void*>(&pluginUiRoot)).value_or(std::string());
}

}  // namespace lirex

extern "C" const char* lirexUiRootForImageAddress(const void* address) {
  thread_local std::string root;
  const std::optional<std::string> found = lirex::uiRootForImageAddress(address);
  if (!found) return nullptr;
  root = *found;
  return root.c_str();
}
