// The CC map reader on arbitrary bytes: no read outside them, and every map it
// accepts holds only complete, in-range bindings.
#include "ccmap/cc_map_json.h"
#include "params/param_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lirex::CcMap map;
  if (!lirex::parseCcMapJson(reinterpret_cast<const char*>(data), size, map)) return 0;
  if (map.count > lirex::CcMap::kMaxBindings) std::abort();
  for (uint32_t i = 0; i < map.count; ++i) {
    const lirex::CcBinding& b = map.bindings[i];
    if (b.param < 0 || b.param >= static_cast<int32_t>(lirex::LIREX_PARAM_COUNT)) std::abort();
    if (b.cc > 127 || b.channel > 16) std::abort();
  }
  std::string text;
  lirex::writeCcMapJson(text, map);
  return 0;
}
