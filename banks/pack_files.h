// Paths and whole-file reads inside a sound-pack folder.
//
// Every file a pack names is a path relative to the pack folder. The
// lexical test (pathIsContained) refuses what would leave the folder on its
// face; fileLeavesFolder also follows symbolic links, so a link inside the
// pack cannot lead the loader to read a file elsewhere on the disk.
//
// [main-thread, may allocate, reads files]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lirex {

enum class FileRead {
  kRead,
  kUnreadable,  // missing, not a regular file, or failed part-way
  kTooLarge,    // larger than the caller's limit; nothing was read
};

// Reads a whole regular file, byte for byte (an empty file gives no bytes).
// Anything else is refused before a byte is read: a FIFO would block the
// caller, a device can be endless, and a file above maxBytes would let a pack
// exhaust memory.
FileRead readWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes);

// base joined with relative: an empty relative gives base, an absolute one is
// returned unchanged, an empty base gives relative, a base ending in "/" is
// concatenated directly, otherwise base + "/" + relative.
std::string joinPath(const std::string& base, const std::string& relative);

// False for an empty path, one starting with "/", one with a backslash
// anywhere and one with a component exactly ".."; "." and empty components
// are allowed.
bool pathIsContained(const std::string& relative);

// True when `path` exists and, with every symbolic link resolved, lies
// outside `folder` (itself resolved). A path that does not resolve is not
// judged here: reading it fails on its own.
bool fileLeavesFolder(const std::string& folder, const std::string& path);

}  // namespace lirex
