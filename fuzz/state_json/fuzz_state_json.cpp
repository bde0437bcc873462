// The component state reader on arbitrary bytes: it must never read outside
// them, crash or misbehave, and whatever it accepts must be writable.
#include "state/state_reader.h"
#include "state/state_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lirex::StateChunk chunk;
  if (!lirex::parseStateJson(reinterpret_cast<const char*>(data), size, chunk)) return 0;
  uint32_t index = 0;
  lirex::resolveBankStateRef(chunk, index);
  if (chunk.ccMap.count > lirex::CcMap::kMaxBindings) std::abort();
  if (chunk.padOverrides.size() > lirex::kMaxSamplerPadOverrides) std::abort();
  lirex::writeStateJson(chunk.paramValues, chunk.variation, chunk.ccMapPresent ? &chunk.ccMap : nullptr,
                        chunk.samplerAssetFault, chunk.samplerZoneProgram, nullptr, &chunk.padOverrides, nullptr);
  return 0;
}
