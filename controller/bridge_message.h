// The page's messages: one JSON object each, whose member "type" names it.
//
// A text is read in two steps. parseBridgeMessageType finds the type
// wherever it stands in the object and checks every member against the one
// rule for its key, whatever the type: a member of the wrong kind, a
// malformed nested document or anything but whitespace after the object
// refuses the whole text. The controller then reads the small record the
// type carries with the matching parseBridgeMessage; the records below name
// the types that carry them. Every reader stops at text + length: the text
// handed over is not terminated. Main thread only.
#pragma once

#include "controller/bank_requests.h"
#include "ccmap/cc_map.h"
#include "state/state_chunk.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace lirex {

// The longest page message the controller reads: the largest, "lirex.setState",
// carries a state document of a few KiB. A longer text is malformed.
constexpr std::size_t kMaxBridgeMessageBytes = std::size_t{1} << 20;

// "lirex.beginEdit", "lirex.endEdit": the parameter's path.
struct ParamPathMessage {
  std::string path;
};

// "lirex.setParam": a plain value for the parameter at path.
struct SetParamMessage {
  std::string path;
  std::optional<double> value;
};

// "lirex.setZoom": the musician's zoom of the editor.
struct ZoomMessage {
  std::optional<double> value;
};

// "lirex.loadFactoryPreset"
struct FactoryPresetMessage {
  std::string id;
};

// "lirex.diag.subscribe": the feed bits of every name in "feeds" (unknown
// names add none) and the rate asked for.
struct FeedSubscribeMessage {
  uint32_t feeds = 0;
  double hz = 0;
};

// "lirex.diag.stimulus": the member "kind" of "stimulus".
struct StimulusMessage {
  std::string kind;
};

// "lirex.noteOn", "lirex.noteOff"
struct NoteMessage {
  double note = 0;
  double velocity = 0;
};

// "lirex.setCcMap": present only when "map" really was a CC map (an array, or
// an object with a "bindings" array).
struct CcMapMessage {
  std::optional<CcMap> map;
};

// "lirex.setState": the state document, and the size of the whole message
// text, which the restore reports.
struct StateMessage {
  std::optional<StateChunk> state;
  size_t textBytes = 0;
};

// True when the text is one acceptable message; type is its last "type"
// member, empty when it has none (an empty object "{}" is accepted as it
// stands, and what follows it is not read).
bool parseBridgeMessageType(const char* text, size_t length, std::string& type);

// The record of a message, for each record above; true when the text is
// acceptable, so exactly when parseBridgeMessageType accepts it. The record
// must be freshly constructed. A member that occurs twice is read twice:
// texts and numbers take the later value, feed names add up, the later map
// or pad set replaces the earlier, and a second state document is applied
// over the first.
template <class Record>
bool parseBridgeMessage(const char* text, size_t length, Record& record);

}  // namespace lirex
