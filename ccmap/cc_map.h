// The MIDI CC map: which controllers drive which parameters, and how.
//
// A CcMap is a fixed-capacity plain value (no owned memory), so it can be
// copied into a message, a state record or a lock-free store and read on the
// audio thread. It travels as the JSON document of cc_map_json.h between the
// page, the controller and the processor, and inside both state documents.
// Resolution of controller values through a map is cc_resolve.h; handing maps
// to a real-time reader is cc_map_store.h.
#pragma once

#include <cstdint>

namespace lirex {

// Response curve applied to the controller position (JSON "curve").
enum class CcCurve : uint8_t {
  Linear = 0,  // no JSON name: absent or unrecognised
  Exp = 1,     // "exp"
  Log = 2,     // "log"
  SCurve = 3,  // "s-curve"
};

// How the controller's 7-bit value is read (JSON "valueMode").
enum class CcValueMode : uint8_t {
  Absolute = 0,
  RelativeSignedBit = 1,       // "relative-signed-bit"
  RelativeBinaryOffset = 2,    // "relative-binary-offset"
  RelativeTwosComplement = 3,  // "relative-twos-complement"
  Toggle = 4,                  // "toggle"
};

// How a jump between control and parameter is handled (JSON "takeover").
enum class CcTakeover : uint8_t {
  None = 0,
  Pickup = 1,  // "pickup"
  Scaled = 2,  // "scaled"
};

struct CcBinding {
  int32_t param = -1;   // catalogue index of the bound parameter, 0..20
  uint8_t cc = 0;       // controller number 0..127
  uint8_t channel = 0;  // MIDI channel 1..16, 0 = any channel
  CcCurve curve = CcCurve::Linear;
  CcValueMode valueMode = CcValueMode::Absolute;
  CcTakeover takeover = CcTakeover::None;
  bool enabled = true;  // a disabled binding stays in the map but never acts
  bool hasMin = false;
  bool hasMax = false;
  double min = 0;  // range ends in the parameter's plain units; min above
  double max = 0;  // max inverts the direction
};

struct CcMap {
  static constexpr uint32_t kMaxBindings = 64;

  uint32_t count = 0;  // the first count bindings are valid, in document order
  CcBinding bindings[kMaxBindings];
};

}  // namespace lirex
