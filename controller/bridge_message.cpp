/*
 * Turns the JSON text of a page message into a typed record in two independent passes over the
 * same bytes. The first pass keeps only the type, yet reads the other members by the rule of their
 * key; the caller picks a record from that type, and the second pass fills it. Both passes share
 * one walk over the object, which hands each key to the readMember overload chosen by the record's
 * type; keys the record does not keep go to checkMember. A false from a member reader ends the
 * walk and refuses the message, while a skipped value leaves its field as it was. No state
 * outlives a call.
 */
#include "controller/bridge_message.h"

#include "banks/sampler_pad_overrides_json.h"
#include "ccmap/cc_map_json.h"
#include "diagnostics/diagnostic_feeds.h"
#include "json/json_reader.h"
#include "state/state_reader.h"

#include <string_view>
#include <type_traits>
#include <utility>

namespace lirex {

namespace {

// Depth of the members of the message object, and of the objects inside.
constexpr int kMemberDepth = 1;
constexpr int kNestedMemberDepth = 2;

// How the value of a member is read. The rule belongs to the key, not to the
// type: a member is checked by it even where the type does not use it.
enum class MemberKind : uint8_t { Text, Number, State, Map, Pads, Feeds, Stimulus, Other };

// Matches the key exactly, case included. A key outside the table gets Other, so its value is
// skipped rather than refused.
MemberKind memberKind(std::string_view key) {
  // A row must agree with the reader that readMember uses for the same key. Were "hz" missing
  // here, a text in it would be skipped in the type pass and refused only when the record is read.
  // The rule also reaches types that ignore the key: "lirex.ready" with "value": "x" is refused,
  // because "value" must be a number.
  static constexpr std::pair<std::string_view, MemberKind> kKinds[] = {
      {"type", MemberKind::Text},       {"path", MemberKind::Text},     {"id", MemberKind::Text},
      {"source", MemberKind::Text},     {"url", MemberKind::Text},      {"sha256", MemberKind::Text},
      {"instrument", MemberKind::Text}, {"bankPath", MemberKind::Text}, {"value", MemberKind::Number},
      {"note", MemberKind::Number},     {"velocity", MemberKind::Number}, {"hz", MemberKind::Number},
      {"state", MemberKind::State},     {"map", MemberKind::Map},       {"pads", MemberKind::Pads},
      {"feeds", MemberKind::Feeds},     {"stimulus", MemberKind::Stimulus},
  };
  for (const auto& [name, kind] : kKinds)
    if (key == name) return kind;
  return MemberKind::Other;
}

// ---- one reader per kind; each takes the member's value whole

bool readText(Reader& reader, std::string& text) {
  // Clearing first makes the last of several equal keys win, with nothing left over from the
  // earlier text.
  text.clear();
  return parseString(reader, &text);
}

bool readNumber(Reader& reader, double& number) { return parseNumber(reader, &number); }

// Keeps a missing number apart from a sent 0: the optional is set only after a successful parse.
// The handler of "lirex.setParam" relies on this to ignore a message without a value.
bool readNumber(Reader& reader, std::optional<double>& number) {
  double parsed = 0;
  if (!parseNumber(reader, &parsed)) return false;
  number = parsed;
  return true;
}

// A value that is not an object is skipped.
bool readState(Reader& reader, std::optional<StateChunk>& state) {
  if (!nextByteIs(reader, '{')) return skipValue(reader, kMemberDepth);
  // The chunk is created once and then reused, so a second "state" object is read into the same
  // chunk instead of starting a fresh one. With "state": null the code never gets here and the
  // field stays absent, which the handler takes as nothing to apply.
  if (!state) state.emplace();
  return parseStateObject(reader, *state);
}

// A value that is neither an object nor an array is skipped.
bool readMap(Reader& reader, std::optional<CcMap>& map) {
  if (!nextByteIs(reader, '{') && !nextByteIs(reader, '[')) return skipValue(reader, kMemberDepth);
  // Parsed into a local first, so a map that fails halfway never reaches the record.
  CcMap parsed;
  bool bindingsSeen = false;
  if (!parseCcMapValue(reader, parsed, bindingsSeen)) return false;
  // An object or array in which the parser saw no bindings counts as no map, and even drops one
  // read from an earlier "map" key. A skipped value, such as a number, leaves that earlier map in
  // place.
  if (bindingsSeen)
    map = parsed;
  else
    map.reset();
  return true;
}

// A value that is not an object is skipped.
bool readPads(Reader& reader, std::optional<SamplerPadOverrides>& pads) {
  if (!nextByteIs(reader, '{')) return skipValue(reader, kMemberDepth);
  // Created before parsing, so even an object without entries leaves the field present. The record
  // can thus tell an empty set from a message that carried no pad map.
  if (!pads) pads.emplace();
  return parsePadOverrideMap(reader, *pads);
}

// An array of names, every one a string; a value that is not an array is
// skipped.
bool readFeeds(Reader& reader, uint32_t& feeds) {
  if (!nextByteIs(reader, '[')) return skipValue(reader, kMemberDepth);
  std::string name;
  // Bits are added to what feeds already holds: an empty array changes nothing, and a repeated
  // "feeds" key joins its names to the earlier ones. An element that is not a string, as in ["a",
  // 3], refuses the whole message.
  return readArray(reader, [&] {
    name.clear();
    if (!parseString(reader, &name)) return false;
    feeds |= diagnosticFeedBit(name.c_str());
    return true;
  });
}

// An object whose "kind" is kept; a value that is not an object is skipped.
bool readStimulus(Reader& reader, std::string& kind) {
  if (!nextByteIs(reader, '{')) return skipValue(reader, kMemberDepth);
  std::string key;
  return readObject(reader, &key, [&] {
    // The test for a quote makes "kind" lenient: "kind": 3 is skipped and the kind stays as it
    // was, whereas a top-level text member such as "path" would refuse the message.
    if (key == "kind" && nextByteIs(reader, '"')) return readText(reader, kind);
    return skipValue(reader, kNestedMemberDepth);
  });
}

// A member the record does not keep: read by its kind's rule and dropped.
bool checkMember(Reader& reader, std::string_view key) {
  // Goes through the same readers as the kept members, with a throwaway target, so a value is
  // accepted or refused alike whether or not the record wants it.
  switch (memberKind(key)) {
    case MemberKind::Text:
      return parseString(reader, nullptr);
    case MemberKind::Number:
      return parseNumber(reader, nullptr);
    case MemberKind::State: {
      std::optional<StateChunk> dropped;
      return readState(reader, dropped);
    }
    case MemberKind::Map: {
      std::optional<CcMap> dropped;
      return readMap(reader, dropped);
    }
    case MemberKind::Pads: {
      std::optional<SamplerPadOverrides> dropped;
      return readPads(reader, dropped);
    }
    case MemberKind::Feeds: {
      uint32_t dropped = 0;
      return readFeeds(reader, dropped);
    }
    case MemberKind::Stimulus: {
      std::string dropped;
      return readStimulus(reader, dropped);
    }
    case MemberKind::Other:
      break;
  }
  return skipValue(reader, kMemberDepth);
}

// ---- the members each record keeps; every other member is checked

struct TypeOnly {
  // Refers to the caller's string, so the type is written straight into it.
  std::string& type;
};

bool readMember(Reader& reader, std::string_view key, TypeOnly& message) {
  if (key == "type") return readText(reader, message.type);
  return checkMember(reader, key);
}

bool readMember(Reader& reader, std::string_view key, ParamPathMessage& message) {
  if (key == "path") return readText(reader, message.path);
  return checkMember(reader, key);
}

bool readMember(Reader& reader, std::string_view key, SetParamMessage& message) {
  if (key == "path") return readText(reader, message.path);
  if (key == "value") return readNumber(reader, message.value);
  return checkMember(reader, key);
}

bool readMember(Reader& reader, std::string_view key, ZoomMessage& message) {
  if (key == "value") return readNumber(reader, message.value);
  return checkMember(reader, key);
}

bool readMember(Reader& reader, std::string_view key, FactoryPresetMessage& message) {
  if (key == "id") return readText(reader, message.id);
  return checkMember(reader, key);
}

bool readMember(Reader& reader, std::string_view key, FeedSubscribeMessage& message) {
  if (key == "feeds") return readFeeds(reader, message.feeds);
  if (key == "hz") return readNumber(reader, message.hz);
  return checkMember(reader, key);
}

bool readMember(Reader& reader, std::string_view key, StimulusMessage& message) {
  if (key == "stimulus") return readStimulus(reader, message.kind);
  return checkMember(reader, key);
}

// Both numbers are plain doubles, so a missing one simply leaves the record's initial value and
// cannot be told apart from a sent one.
bool readMember(Reader& reader, std::string_view key, NoteMessage& message) {
  if (key == "note") return readNumber(reader, message.note);
  if (key == "velocity") return readNumber(reader, message.velocity);
  return checkMember(reader, key);
}

bool readMember(Reader& reader, std::string_view key, CcMapMessage& message) {
  if (key == "map") return readMap(reader, message.map);
  return checkMember(reader, key);
}

// The state is parsed in full here for the second time; the type pass has already read it into a
// chunk it threw away.
bool readMember(Reader& reader, std::string_view key, StateMessage& message) {
  if (key == "state") return readState(reader, message.state);
  return checkMember(reader, key);
}

// The texts are independent and none is required here. Which of them a load needs is left to the
// code that receives the request.
bool readMember(Reader& reader, std::string_view key, BankLoadRequest& request) {
  if (key == "source") return readText(reader, request.source);
  if (key == "bankPath") return readText(reader, request.bankPath);
  if (key == "url") return readText(reader, request.url);
  if (key == "sha256") return readText(reader, request.sha256);
  if (key == "instrument") return readText(reader, request.instrument);
  if (key == "id") return readText(reader, request.id);
  return checkMember(reader, key);
}

bool readMember(Reader& reader, std::string_view key, BankPresetRequest& request) {
  if (key == "id") return readText(reader, request.id);
  return checkMember(reader, key);
}

bool readMember(Reader& reader, std::string_view key, PadOverridesRequest& request) {
  if (key == "pads") return readPads(reader, request.pads);
  return checkMember(reader, key);
}

// The message object, each member read into the record, then only
// whitespace.
template <class Record>
bool parseRecord(const char* text, size_t length, Record& record) {
  if (!text) return false;
  Reader reader{text, text + length};
  if (!nextByteIs(reader, '{')) return false;

  Reader probe = reader;
  if (consumeByte(probe, '{') && consumeByte(probe, '}')) return true;

  // readObject puts each key here before it calls the lambda, which reads it by reference and must
  // consume the value whole.
  std::string key;
  if (!readObject(reader, &key, [&] { return readMember(reader, key, record); })) return false;
  skipWhitespace(reader);
  // Anything but whitespace after the closing brace refuses the message: in {"type":"lirex.ready"}
  // x the cursor stops at the x, short of the end.
  return reader.cursor == reader.end;
}

}  // namespace

// True means the text was readable, not that it named a type. Without a "type" member the string
// stays empty, matches no route in the dispatcher, and the message is ignored rather than reported
// as malformed.
bool parseBridgeMessageType(const char* text, size_t length, std::string& type) {
  type.clear();
  TypeOnly message{type};
  return parseRecord(text, length, message);
}

template <class Record>
bool parseBridgeMessage(const char* text, size_t length, Record& record) {
  // The count covers the whole message, not just its state object, and is set before parsing, so
  // it is there even when the parse fails. The controller reports it as "stateBytes" after a
  // restore.
  if constexpr (std::is_same_v<Record, StateMessage>) record.textBytes = length;
  return parseRecord(text, length, record);
}

// The template's body is visible only in this source file, so each record type that callers parse
// needs its own instantiation here. A new record also needs a readMember overload above; without
// the instantiation its callers would not link.
template bool parseBridgeMessage(const char*, size_t, ParamPathMessage&);
template bool parseBridgeMessage(const char*, size_t, SetParamMessage&);
template bool parseBridgeMessage(const char*, size_t, ZoomMessage&);
template bool parseBridgeMessage(const char*, size_t, FactoryPresetMessage&);
template bool parseBridgeMessage(const char*, size_t, FeedSubscribeMessage&);
template bool parseBridgeMessage(const char*, size_t, StimulusMessage&);
template bool parseBridgeMessage(const char*, size_t, NoteMessage&);
template bool parseBridgeMessage(const char*, size_t, CcMapMessage&);
template bool parseBridgeMessage(const char*, size_t, StateMessage&);
template bool parseBridgeMessage(const char*, size_t, BankLoadRequest&);
template bool parseBridgeMessage(const char*, size_t, BankPresetRequest&);
template bool parseBridgeMessage(const char*, size_t, PadOverridesRequest&);

}  // namespace lirex
