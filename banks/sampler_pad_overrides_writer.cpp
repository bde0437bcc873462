/*
 * Writes a pad override set as one compact JSON object, in the order of the set, giving each entry
 * only the fields its mask marks.
 */
#include "banks/sampler_pad_overrides_json.h"
#include "json/json_writer.h"

namespace lirex {

void writeSamplerPadOverridesJson(std::string& out, const SamplerPadOverrides& overrides) {
  out += '{';
  bool firstEntry = true;
  for (const SamplerPadOverride& entry : overrides) {
    if (entry.key.empty() || entry.setMask == 0) continue;
    if (!firstEntry) out += ',';
    // Cleared only after the skip above, so left-out entries at the front cause no leading comma.
    firstEntry = false;
    jsonAppendQuoted(out, std::string_view(entry.key));
    out += ":{";
    bool firstField = true;
    for (uint32_t field = 0; field < kSamplerPadFieldCount; ++field) {
      if (!entry.has(static_cast<SamplerPadField>(field))) continue;
      if (!firstField) out += ',';
      firstField = false;
      jsonAppendQuoted(out, SAMPLER_PAD_FIELDS[field].key);
      out += ':';
      jsonAppendNumber(out, entry.values[field]);
    }
    out += '}';
  }
  out += '}';
}

}  // namespace lirex
