#include "ccmap/cc_map_store.h"

#include <algorithm>
#include <new>

namespace lirex {

namespace {

// A map retired at epoch e may still be held until the reader has advanced
// twice: once past the block that may have loaded it, once more for a load
// that raced with the replacement.
constexpr uint64_t kEpochsUntilFree = 2;

}  // namespace

CcMapStore::~CcMapStore() {
  for (const Retired& entry : retired) delete entry.map;
  CcMap* last = current.load(std::memory_order_acquire);
  if (last != &initialMap) delete last;
}

bool CcMapStore::publish(const CcMap& map) {
  CcMap* fresh = new (std::nothrow) CcMap(map);
  if (!fresh) return false;
  // Room for the replaced map first, so nothing can fail after the exchange.
  try {
    retired.reserve(retired.size() + 1);
  } catch (const std::bad_alloc&) {
    delete fresh;
    return false;
  }
  CcMap* old = current.exchange(fresh, std::memory_order_seq_cst);
  if (old != &initialMap) retired.push_back(Retired{old, readerEpoch.load(std::memory_order_acquire)});
  sweep();
  changed.store(true, std::memory_order_release);
  return true;
}

void CcMapStore::collect() { sweep(); }

void CcMapStore::sweep() {
  const uint64_t epoch = readerEpoch.load(std::memory_order_acquire);
  std::erase_if(retired, [&](const Retired& entry) {
    if (entry.epoch + kEpochsUntilFree > epoch) return false;
    delete entry.map;
    return true;
  });
}

}  // namespace lirex
