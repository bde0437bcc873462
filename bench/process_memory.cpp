/*
 * Measures the calling process from Linux's /proc text and glibc's allocator statistics. The /proc
 * readers share one line parser that turns kB into bytes, and a file that cannot be opened yields
 * no lines rather than an error.
 */
#include "bench/process_memory.h"

#include <malloc.h>

#include <fstream>
#include <sstream>

namespace pendula::bench {

namespace {

constexpr uint64_t kKibibyte = 1024;

// "Rss:  1234 kB" -> 1234 * 1024 when line starts with field.
bool readKibField(const std::string& line, const std::string& field, uint64_t& bytes) {
  // The field carries its colon, so "Rss:" matches no longer name; bytes stays untouched on
  // failure.
  if (line.compare(0, field.size(), field) != 0) return false;
  std::istringstream rest(line.substr(field.size()));
  uint64_t kib = 0;
  if (!(rest >> kib)) return false;
  bytes = kib * kKibibyte;
  return true;
}

// A mapping's header line: "start-end perms offset dev inode   path".
bool mappingHeader(const std::string& line, std::string& path) {
  std::istringstream fields(line);
  std::string range, perms, offset, device;
  uint64_t inode = 0;
  // Field lines such as "Rss: 12 kB" run out of tokens here, which tells them from headers.
  if (!(fields >> range >> perms >> offset >> device >> inode)) return false;
  if (range.find('-') == std::string::npos) return false;
  path.clear();
  std::getline(fields >> std::ws, path);
  return true;
}

bool isSharedObject(const std::string& path) {
  return !path.empty() && path.front() == '/' && path.find(".so") != std::string::npos;
}

}  // namespace

ResidentMemory residentMemory() {
  ResidentMemory memory;
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  bool found = false;
  while (std::getline(rollup, line)) {
    found |= readKibField(line, "Rss:", memory.rssBytes);
    readKibField(line, "Pss:", memory.pssBytes);
  }
  // The fallback fills only the resident size; status has no proportional figure.
  if (found) return memory;
  std::ifstream status("/proc/self/status");
  while (std::getline(status, line)) readKibField(line, "VmRSS:", memory.rssBytes);
  return memory;
}

std::map<std::string, uint64_t> mappedSharedObjects() {
  std::map<std::string, uint64_t> objects;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::string current;
  while (std::getline(smaps, line)) {
    std::string path;
    if (mappingHeader(line, path)) {
      current = isSharedObject(path) ? path : std::string();
      // Creates the entry even if nothing is resident; an object's several mappings then add up, 4
      // kB and 8 kB giving 12288.
      if (!current.empty()) objects[current] += 0;
      continue;
    }
    uint64_t rss = 0;
    if (!current.empty() && readKibField(line, "Rss:", rss)) objects[current] += rss;
  }
  return objects;
}

uint64_t heapBytesInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  // Blocks served by mmap are counted in hblkhd, not in uordblks.
  return info.uordblks + info.hblkhd;
}

}  // namespace pendula::bench
