#include "ccmap/cc_map_store.h"

#include "tests/rt/allocation_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace lirex {
namespace {

// A map whose every binding carries its generation, so a reader can tell a
// torn or freed map from a whole one.
CcMap generation(uint32_t g) {
  CcMap map;
  map.count = 1 + g % CcMap::kMaxBindings;
  for (uint32_t i = 0; i < map.count; ++i) {
    map.bindings[i].param = static_cast<int32_t>(g % 21);
    map.bindings[i].cc = static_cast<uint8_t>(g & 0x7F);
    map.bindings[i].min = g;
  }
  return map;
}

TEST(CcMapStore, RetiresAndFreesByReaderEpoch) {
  CcMapStore store;
  EXPECT_EQ(store.load_rt()->count, 0u) << "an empty map before the first publish";
  EXPECT_FALSE(store.takeChanged_rt());

  ASSERT_TRUE(store.publish(generation(1)));
  EXPECT_EQ(store.retiredCount(), 0u) << "the initial map is never retired";
  EXPECT_TRUE(store.takeChanged_rt());
  EXPECT_FALSE(store.takeChanged_rt());
  EXPECT_EQ(store.load_rt()->bindings[0].min, 1);

  ASSERT_TRUE(store.publish(generation(2)));  // retires map 1 at epoch 0
  EXPECT_EQ(store.retiredCount(), 1u);
  store.advanceEpoch_rt();                    // epoch 1
  ASSERT_TRUE(store.publish(generation(3)));  // retires map 2 at epoch 1
  EXPECT_EQ(store.retiredCount(), 2u);
  store.advanceEpoch_rt();  // epoch 2
  store.collect();
  EXPECT_EQ(store.retiredCount(), 1u) << "map 1 freed, map 2 kept";
  store.advanceEpoch_rt();  // epoch 3
  store.collect();
  EXPECT_EQ(store.retiredCount(), 0u);
  EXPECT_EQ(store.load_rt()->bindings[0].min, 3);
}

// One writer publishing and collecting, one reader loading, reading every
// binding and advancing its epoch between blocks. ThreadSanitizer and
// AddressSanitizer builds catch a map freed while the reader holds it.
TEST(CcMapStore, ConcurrentWriterAndReader) {
  CcMapStore store;
  std::atomic<bool> done{false};
  std::atomic<uint64_t> readerAllocations{0};
  std::atomic<int> tornMaps{0};
  std::thread reader([&] {
    const uint64_t before = pendula::rt::allocationsInAudioScope();
    {
      pendula::rt::AudioThreadScope audio;
      while (!done.load(std::memory_order_acquire)) {
        store.takeChanged_rt();
        const CcMap* map = store.load_rt();
        for (uint32_t i = 0; i < map->count; ++i)
          if (map->bindings[i].min != map->bindings[0].min || map->bindings[i].cc != map->bindings[0].cc) ++tornMaps;
        store.advanceEpoch_rt();
      }
    }
    readerAllocations = pendula::rt::allocationsInAudioScope() - before;
  });
  constexpr uint32_t kPublishes = 20000;
  for (uint32_t g = 1; g <= kPublishes; ++g) {
    ASSERT_TRUE(store.publish(generation(g)));
    if (g % 16 == 0) std::this_thread::yield();
  }
  done.store(true, std::memory_order_release);
  reader.join();
  store.collect();
  EXPECT_EQ(tornMaps.load(), 0);
  EXPECT_EQ(readerAllocations.load(), 0u);
  EXPECT_EQ(store.load_rt()->bindings[0].min, kPublishes);
}

}  // namespace
}  // namespace lirex
