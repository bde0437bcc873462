// BridgeMessage: one message from the editor page, parsed from its JSON text.
// Every message is one object whose member "type" names it; the other
// members fill the fields below when present. Built fresh for each message
// and discarded after dispatch.
#pragma once

#include "banks/sampler_pad_overrides.h"
#include "ccmap/cc_map.h"
#include "state/state_chunk.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace lirex {

enum BridgeDiagOp : uint8_t {
  kDiagOpNone = 0,
  kDiagOpSubscribe = 1,    // "lirex.diag.subscribe"
  kDiagOpUnsubscribe = 2,  // "lirex.diag.unsubscribe"
  kDiagOpStimulus = 3,     // "lirex.diag.stimulus"
};

struct BridgeMessage {
  std::string type;
  std::string path;
  std::string id;
  std::string source;
  std::string bankPath;
  std::string url;
  std::string sha256;
  std::string instrument;
  double value = 0;
  bool hasValue = false;
  double note = 0;
  double velocity = 0;
  StateChunk state;
  bool hasState = false;
  CcMap map;
  bool hasMap = false;  // the map member really was a CC map
  SamplerPadOverrides pads;
  bool hasPads = false;
  uint8_t diagOp = kDiagOpNone;
  uint32_t feeds = 0;  // diagnostic feed bits
  double hz = 0;
  std::string stimulusKind;
};

// True when the text is one acceptable message; fills message (which must
// be freshly constructed). A member of the wrong kind, a malformed nested
// document or anything but whitespace after the object refuses the whole
// text. Never reads past text + length.
bool parseBridgeMessage(const char* text, size_t length, BridgeMessage& message);

}  // namespace lirex
