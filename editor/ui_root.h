// The editor page's files: the folder "ui" in the bundle's Resources folder,
// a sibling of the folder that holds the module's executable
// (Pendula.vst3/Contents/Resources/ui beside Contents/x86_64-linux/).
#pragma once

#include <optional>
#include <string>

// The UI root of the module image that contains address, as an absolute,
// standardised path (redundant separators and "." removed, ".." resolved),
// or null when the image has no UI folder. On Linux the text is kept per
// calling thread and stays valid until that thread's next call.
extern "C" __attribute__((visibility("default"))) const char* lirexUiRootForImageAddress(const void* address);

namespace lirex {

// The same for C++ callers: the UI root, or nothing.
std::optional<std::string> uiRootForImageAddress(const void* address);

// The UI root beside an image file (an absolute path): the image's path
// without its file and folder, then Resources/ui, if that is a folder.
std::optional<std::string> uiRootForImagePath(const std::string& imagePath);

// The UI root of this module; empty when it has none.
std::string pluginUiRoot();

}  // namespace lirex
