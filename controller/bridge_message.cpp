#include "controller/bridge_message.h"

#include "banks/sampler_pad_overrides_json.h"
#include "ccmap/cc_map_json.h"
#include "diagnostics/diagnostic_feeds.h"
#include "state/json_reader.h"
#include "state/state_reader.h"

#include <cstring>

namespace lirex {

namespace {

// Depth of the members of the message object, and of the objects inside.
constexpr int kMemberDepth = 1;
constexpr int kNestedMemberDepth = 2;

std::string* textField(BridgeMessage& message, const std::string& key) {
  if (key == "type") return &message.type;
  if (key == "path") return &message.path;
  if (key == "id") return &message.id;
  if (key == "source") return &message.source;
  if (key == "url") return &message.url;
  if (key == "sha256") return &message.sha256;
  if (key == "instrument") return &message.instrument;
  if (key == "bankPath") return &message.bankPath;
  return nullptr;
}

double* numberField(BridgeMessage& message, const std::string& key) {
  if (key == "value") return &message.value;
  if (key == "note") return &message.note;
  if (key == "velocity") return &message.velocity;
  if (key == "hz") return &message.hz;
  return nullptr;
}

bool readFeeds(Reader& reader, uint32_t& feeds) {
  std::string name;
  return readArray(reader, [&] {
    name.clear();
    if (!parseString(reader, &name)) return false;
    feeds |= diagnosticFeedBit(name.c_str());
    return true;
  });
}

bool readStimulus(Reader& reader, std::string& kind) {
  std::string key;
  return readObject(reader, &key, [&] {
    if (key == "kind" && nextByteIs(reader, '"')) {
      kind.clear();
      return parseString(reader, &kind);
    }
    return skipValue(reader, kNestedMemberDepth);
  });
}

bool readMember(Reader& reader, const std::string& key, BridgeMessage& message) {
  if (std::string* text = textField(message, key)) {
    text->clear();
    return parseString(reader, text);
  }
  if (double* number = numberField(message, key)) {
    if (!parseNumber(reader, number)) return false;
    if (number == &message.value) message.hasValue = true;
    return true;
  }
  if (key == "state" && nextByteIs(reader, '{')) {
    message.hasState = true;
    return parseStateObject(reader, message.state);
  }
  if (key == "map" && (nextByteIs(reader, '{') || nextByteIs(reader, '['))) {
    bool bindingsSeen = false;
    if (!parseCcMapValue(reader, message.map, bindingsSeen)) return false;
    message.hasMap = bindingsSeen;
    return true;
  }
  if (key == "pads" && nextByteIs(reader, '{')) {
    message.hasPads = true;
    return parsePadOverrideMap(reader, message.pads);
  }
  if (key == "feeds" && nextByteIs(reader, '[')) return readFeeds(reader, message.feeds);
  if (key == "stimulus" && nextByteIs(reader, '{')) return readStimulus(reader, message.stimulusKind);
  return skipValue(reader, kMemberDepth);
}

uint8_t diagOpForType(const std::string& type) {
  if (type == "lirex.diag.subscribe") return kDiagOpSubscribe;
  if (type == "lirex.diag.unsubscribe") return kDiagOpUnsubscribe;
  if (type == "lirex.diag.stimulus") return kDiagOpStimulus;
  return kDiagOpNone;
}

}  // namespace

bool parseBridgeMessage(const char* text, size_t length, BridgeMessage& message) {
  if (!text) return false;
  Reader reader{text, text + length};
  if (!nextByteIs(reader, '{')) return false;

  // An empty object is accepted as it stands; what follows it is not read.
  Reader probe = reader;
  if (consumeByte(probe, '{') && consumeByte(probe, '}')) return true;

  std::string key;
  if (!readObject(reader, &key, [&] { return readMember(reader, key, message); })) return false;
  skipWhitespace(reader);
  if (reader.cursor != reader.end) return false;
  message.diagOp = diagOpForType(message.type);
  return true;
}

}  // namespace lirex
