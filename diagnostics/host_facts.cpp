/*
 * Prepares host records that are sent raw: each is zeroed as a whole before its fields are filled,
 * so the reserved bytes are 0 as well.
 */
#include "diagnostics/host_facts.h"

#include "diagnostics/bounded_text.h"

#include <cstring>

namespace lirex {

void HostFacts::addBus(const char* busId, bool isInput, int32_t channelCount, bool isActive, const char* busLayout) {
  // A ninth bus is dropped without a report and busCount stays 8.
  if (busCount >= kMaxBuses) return;
  HostBusFacts& bus = buses[busCount++];
  std::memset(&bus, 0, sizeof bus);
  setFieldText(bus.id, busId);
  bus.input = isInput ? 1 : 0;
  bus.channels = channelCount;
  bus.active = isActive ? 1 : 0;
  setFieldText(bus.layout, busLayout);
}

HostFacts emptyHostFacts() {
  HostFacts facts;
  std::memset(&facts, 0, sizeof facts);
  facts.lastBlockFrames = -1;
  facts.sampleSize = 32;
  return facts;
}

}  // namespace lirex
