// What this process holds in memory, as the kernel reports it: resident and
// proportional set sizes (/proc/self/smaps_rollup, or /proc/self/status for
// the resident size on kernels without the rollup), the shared objects
// mapped and how much of each is resident (/proc/self/smaps), and the bytes
// the C library's heap has handed out (mallinfo2).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace pendula::bench {

struct ResidentMemory {
  uint64_t rssBytes = 0;
  uint64_t pssBytes = 0;  // 0 where the kernel does not report it
};

// The process's resident and proportional set sizes now.
ResidentMemory residentMemory();

// Every shared object mapped now, by path, with the resident bytes of all
// its mappings.
std::map<std::string, uint64_t> mappedSharedObjects();

// Heap bytes in use (small blocks and mmapped large ones).
uint64_t heapBytesInUse();

}  // namespace pendula::bench
