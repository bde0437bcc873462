// The pad override reader on arbitrary bytes (it reads the processor's
// unterminated message payloads): no read outside them, and every set it
// accepts keeps the limits the engine relies on.
#include "banks/sampler_pad_overrides_json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lirex::SamplerPadOverrides set;
  if (!lirex::parseSamplerPadOverridesJson(reinterpret_cast<const char*>(data), size, set)) return 0;
  if (set.size() > lirex::kMaxSamplerPadOverrides) std::abort();
  for (size_t i = 0; i < set.size(); ++i) {
    const lirex::SamplerPadOverride& entry = set[i];
    if (entry.setMask == 0 || entry.key.empty() || entry.key.size() > lirex::kMaxSamplerPadKeyBytes) std::abort();
    for (size_t j = 0; j < i; ++j)
      if (set[j].key == entry.key) std::abort();
    for (uint32_t field = 0; field < lirex::kSamplerPadFieldCount; ++field) {
      const auto f = static_cast<lirex::SamplerPadField>(field);
      if (entry.has(f) && !lirex::samplerPadValueAccepted(f, entry.values[field])) std::abort();
    }
  }
  return 0;
}
