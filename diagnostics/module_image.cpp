/*
 * Asks dladdr which image holds an address, makes that path absolute and strips two components
 * from it. A failed step yields an empty string, which the next step passes on.
 */
#include "diagnostics/module_image.h"

#include <dlfcn.h>

#include <filesystem>

namespace lirex {

std::string moduleImagePath(const void* address) {
  if (!address) return {};
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(info.dli_fname, error);
  return error ? std::string() : absolute.string();
}

std::string imageContentsFolder(const std::string& imagePath) {
  if (imagePath.empty()) return {};
  // For example, /p/Contents/MacOS/x becomes /p/Contents.
  return std::filesystem::path(imagePath).parent_path().parent_path().string();
}

std::string moduleContentsFolder() {
  return imageContentsFolder(moduleImagePath(reinterpret_cast<const void*>(&moduleContentsFolder)));
}

}  // namespace lirex
