// What the page asks of the bank control, one record per request. The
// controller reads them from the page's messages and hands them over, so the
// bank control knows nothing of the message format. Empty texts stand for
// members the page left out.
#pragma once

#include "records/sampler_pad_overrides.h"

#include <optional>
#include <string>

namespace lirex {

// "lirex.loadBank": a runtime pack named by source and folder (or address),
// or a compiled bank named by id.
struct BankLoadRequest {
  std::string source;  // "user-folder", "hosted"...; empty or "embedded" for a compiled bank
  std::string bankPath;
  std::string url;     // the pack's address when hosted
  std::string sha256;  // the pinned digest of a hosted pack
  std::string instrument;
  std::string id;  // the compiled bank's id
};

// "lirex.loadBankPreset": one of the active bank's presets.
struct BankPresetRequest {
  std::string id;
};

// "lirex.setPadOverrides": the set the page edited; absent when the message
// carried no pad map.
struct PadOverridesRequest {
  std::optional<SamplerPadOverrides> pads;
};

}  // namespace lirex
