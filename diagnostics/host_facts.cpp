#include "diagnostics/host_facts.h"

#include <cstring>

namespace lirex {

namespace {
void copyBounded(char* destination, size_t capacity, const char* text) {
  std::memset(destination, 0, capacity);
  if (!text) return;
  const size_t length = strnlen(text, capacity - 1);
  std::memcpy(destination, text, length);
}
}  // namespace

void HostFacts::addBus(const char* busId, bool isInput, int32_t channelCount, bool isActive, const char* busLayout) {
  if (busCount >= kMaxBuses) return;
  HostBusFacts& bus = buses[busCount++];
  std::memset(&bus, 0, sizeof bus);
  copyBounded(bus.id, sizeof bus.id, busId);
  bus.input = isInput ? 1 : 0;
  bus.channels = channelCount;
  bus.active = isActive ? 1 : 0;
  copyBounded(bus.layout, sizeof bus.layout, busLayout);
}

HostFacts emptyHostFacts() {
  HostFacts facts;
  std::memset(&facts, 0, sizeof facts);
  facts.lastBlockFrames = -1;
  facts.sampleSize = 32;
  return facts;
}

}  // namespace lirex
