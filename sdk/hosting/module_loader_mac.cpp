// macOS modules: the bundle opened through CoreFoundation, its executable
// (Contents/MacOS/<name>) loaded by CFBundle, and bundleEntry given the
// CFBundleRef, as macOS hosts do.
#include "sdk/hosting/module_loader_platform.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstring>

namespace pendula::hosting::platform {

namespace {

// Converts to UTF-8 through a buffer of worst-case size; a null or unconvertible text gives an
// empty string.
std::string utf8Of(CFStringRef text) {
  if (!text) return std::string();
  const CFIndex capacity =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
  std::string buffer(static_cast<size_t>(capacity), '\0');
  if (!CFStringGetCString(text, buffer.data(), capacity, kCFStringEncodingUTF8)) return std::string();
  // The capacity is an upper bound, so the unused tail is cut at the NUL: "abc" ends up 3 bytes
  // long.
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::string descriptionOf(CFErrorRef failure) {
  if (!failure) return "unknown error";
  CFStringRef description = CFErrorCopyDescription(failure);
  std::string text = utf8Of(description);
  // The Copy function hands over a reference, which is dropped once the text has been copied out.
  if (description) CFRelease(description);
  return text.empty() ? "unknown error" : text;
}

}  // namespace

std::string bundleBinaryFolder() { return "MacOS"; }

std::string bundleBinaryName(const std::string& stem) { return stem; }

const char* const kModuleEntryName = "bundleEntry";
const char* const kModuleExitName = "bundleExit";

void* openModule(const std::string& bundlePath, const std::string& binaryPath, std::string& error) {
  // CFBundle needs the folder, so a bare binary, which arrives with an empty bundlePath, is
  // refused here.
  if (bundlePath.empty()) {
    error = "cannot load " + binaryPath + ": a macOS module is loaded from its bundle folder";
    return nullptr;
  }
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bundlePath.data()),
      static_cast<CFIndex>(bundlePath.size()), true);
  if (!url) {
    error = "cannot load " + bundlePath + ": not a file-system path";
    return nullptr;
  }
  CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
  // Our reference to the URL is no longer needed whether or not the bundle was created, so
  // releasing it before the check covers both paths.
  CFRelease(url);
  if (!bundle) {
    error = "cannot load " + bundlePath + ": not a bundle";
    return nullptr;
  }
  CFErrorRef failure = nullptr;
  if (!CFBundleLoadExecutableAndReturnError(bundle, &failure)) {
    error = "cannot load " + bundlePath + ": " + descriptionOf(failure);
    // The error object belongs to the caller, and its description must be read before this
    // release.
    if (failure) CFRelease(failure);
    CFRelease(bundle);
    return nullptr;
  }
  // The reference from CFBundleCreate passes to the caller as the module handle; closeModule gives
  // it back.
  return bundle;
}

void* moduleSymbol(void* module, const char* name) {
  CFStringRef symbolName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
  if (!symbolName) return nullptr;
  void* address = CFBundleGetFunctionPointerForName(static_cast<CFBundleRef>(module), symbolName);
  // The string serves only the lookup; the address found does not depend on it.
  CFRelease(symbolName);
  return address;
}

// The executable stays loaded: macOS does not unload an image that holds
// Objective-C classes, and hosts do not try. Only our reference goes.
void closeModule(void* module) { CFRelease(static_cast<CFBundleRef>(module)); }

}  // namespace pendula::hosting::platform
