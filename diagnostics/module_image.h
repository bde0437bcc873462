// Where this module lives on disk. The dynamic loader knows the file of
// every loaded image; asking it about an address inside our own code finds
// our own bundle even when several plug-ins share one host process.
#pragma once

#include <string>

namespace lirex {

// Absolute path of the loaded image that contains address; empty when the
// loader does not know the address or reports no path.
std::string moduleImagePath(const void* address);

// The image path without its last two components (the file and the folder
// that holds it): a bundle's Contents folder.
std::string imageContentsFolder(const std::string& imagePath);

// The Contents folder of this module's own bundle; empty when unknown.
std::string moduleContentsFolder();

}  // namespace lirex
