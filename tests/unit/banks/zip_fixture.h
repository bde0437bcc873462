// Zip archives for the hosted-bank tests, written with libarchive's writer,
// which stores names, kinds and modes as given: hostile archives included.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace lirex::testing {

struct ZipEntry {
  std::string name;
  std::string content;      // a file's bytes, or a link's target
  mode_t type = S_IFREG;    // S_IFREG, S_IFDIR or S_IFLNK
  mode_t permissions = 0644;
};

// The archive's bytes; empty when libarchive refuses to write it.
std::string zipArchive(const std::vector<ZipEntry>& entries);

}  // namespace lirex::testing
