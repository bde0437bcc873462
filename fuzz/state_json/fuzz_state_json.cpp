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
  if (chunk.ccMap && chunk.ccMap->count > lirex::CcMap::kMaxBindings) std::abort();
  if (chunk.padOverrides && chunk.padOverrides->size() > lirex::kMaxSamplerPadOverrides) std::abort();
  lirex::writeStateJson(chunk);
  return 0;
}
