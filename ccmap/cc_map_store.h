// Hands CC maps from the thread that edits them to one real-time reader
// without locks, and frees a replaced map only once the reader can no longer
// hold it.
//
// Writer thread: publish() and collect(); the retired list is the writer's
// alone. Reader thread: load_rt(), takeChanged_rt() and advanceEpoch_rt(),
// which only load and store atomics. The reader must advance its epoch only
// at moments when it holds no pointer to a map older than the one it loaded
// before its previous advance (typically: load at the start of a block,
// advance at its end); a map retired at epoch e is then unused once the epoch
// reaches e + 2, and the writer frees it then.
#pragma once

#include "ccmap/cc_map.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirex {

class CcMapStore {
 public:
  CcMapStore() = default;
  ~CcMapStore();
  CcMapStore(const CcMapStore&) = delete;
  CcMapStore& operator=(const CcMapStore&) = delete;

  // [writer thread, allocates] Publishes a copy of `map`. False when no memory
  // could be obtained; the previous map then stays published.
  bool publish(const CcMap& map);

  // [writer thread] Frees the retired maps the reader can no longer hold.
  void collect();

  // [writer thread] Maps replaced but not yet freed.
  size_t retiredCount() const { return retired.size(); }

  // [reader thread, lock-free] The published map (an empty map before the
  // first publish). Valid until two epoch advances later.
  const CcMap* load_rt() const noexcept { return current.load(std::memory_order_acquire); }

  // [reader thread, lock-free] True once after each publish.
  bool takeChanged_rt() noexcept { return changed.exchange(false, std::memory_order_acquire); }

  // [reader thread, lock-free] Declares that the reader holds no map loaded
  // before its previous advance.
  void advanceEpoch_rt() noexcept {
    readerEpoch.store(readerEpoch.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
  }

 private:
  struct Retired {
    CcMap* map;      // owned
    uint64_t epoch;  // readerEpoch when the map was replaced
  };

  void sweep();

  CcMap initialMap;
  std::atomic<CcMap*> current{&initialMap};
  std::atomic<uint64_t> readerEpoch{0};
  std::atomic<bool> changed{false};
  std::vector<Retired> retired;  // oldest first
};

}  // namespace lirex
