// Instance handles: slot + 1 + MAX_INSTANCES * (generation - 1). The
// generation makes a handle of a destroyed instance, or of a slot reused
// since, invalid for good.
#pragma once

#include <cstdint>

namespace pendula::kernel {

inline constexpr uint32_t MAX_INSTANCES = 32;
// The highest generation whose handles still fit the ABI's 32 bits in every
// slot (slot 31 at this generation gives 4294967264).
inline constexpr uint32_t kMaxGeneration = 134217727;

inline uint32_t encodeHandle(uint32_t slot, uint32_t generation) {
  return slot + 1 + MAX_INSTANCES * (generation - 1);
}

// Slot and generation a handle names; 0 names none.
struct DecodedHandle {
  bool named;
  uint32_t slot;
  uint32_t generation;
};

inline DecodedHandle decodeHandle(uint32_t handle) {
  if (handle < 1) return {false, 0, 0};
  const uint32_t h = handle - 1;
  return {true, h % MAX_INSTANCES, h / MAX_INSTANCES + 1};
}

// The generation a slot takes at its next create. It starts again at 1
// rather than passing kMaxGeneration, where handles would no longer fit.
inline uint32_t nextGeneration(uint32_t generation) {
  return generation >= kMaxGeneration ? 1 : generation + 1;
}

}  // namespace pendula::kernel
