#include "state/state_reader.h"

#include "ccmap/cc_map_json.h"
#include "params/param_catalogue.h"
#include "state/state_member_readers.h"
#include "state/state_names.h"

#include <cmath>
#include <string>

namespace lirex {

namespace {

constexpr int kTopLevelMemberDepth = 1;

// The params object: true and false read as 1 and 0, anything else as a
// number when it is one; other values are skipped and ignored.
bool parseParams(Reader& reader, StateChunk& chunk) {
  std::string key;
  return readObject(reader, &key, [&] {
    double value = 0;
    bool isNumber = false;
    if (nextByteIs(reader, 't') || nextByteIs(reader, 'f')) {
      if (consumeWord(reader, "true")) value = 1.0;
      else if (consumeWord(reader, "false")) value = 0.0;
      else return false;
      isNumber = true;
    } else if (!parseNumberOrSkip(reader, kStateNestedMemberDepth, value, isNumber)) {
      return false;
    }
    // A non-finite value is no plain value: it would reach the engine as NaN
    // or infinity, and the writer could only write it back as null.
    const lirex_param_desc* desc = lirex_param_by_path(key);
    if (!isNumber || !desc || !std::isfinite(value)) return true;
    chunk.params[desc->id] = value;
    return true;
  });
}

// "ccMap": read into a scratch map so that a value that is no map ({} or
// {"version":1}) leaves an earlier one in place.
bool parseCcMapMember(Reader& reader, StateChunk& chunk) {
  if (!nextByteIs(reader, '{') && !nextByteIs(reader, '[')) return skipValue(reader, kTopLevelMemberDepth);
  CcMap map;
  bool bindingsSeen = false;
  if (!parseCcMapValue(reader, map, bindingsSeen)) return false;
  if (bindingsSeen) chunk.ccMap = map;
  return true;
}

bool parseTopLevelMember(Reader& reader, const std::string& key, StateChunk& chunk) {
  if (key == "params") return nextByteIs(reader, '{') && parseParams(reader, chunk);
  if (key == "ccMap") return parseCcMapMember(reader, chunk);
  if (key == "variation") {
    double value = 0;
    if (!parseNumber(reader, &value)) return false;
    chunk.variation = truncateToInt32(value);
    return true;
  }
  if (key == "samplerAssetFault") {
    std::string name;
    if (!parseString(reader, &name)) return false;
    // An unknown name withdraws an earlier fault.
    chunk.samplerAssetFault = findSamplerAssetDiagnostic(name);
    return true;
  }
  if (key == "samplerZoneProgram") {
    std::string name;
    if (!parseString(reader, &name)) return false;
    if (const auto program = findSamplerZoneProgram(name)) chunk.samplerZoneProgram = program;
    return true;
  }
  const bool isObject = nextByteIs(reader, '{');
  if (key == "sampler" && isObject) return parseSamplerMember(reader, chunk);
  if (key == "authoredState" && isObject) return parseAuthoredStateMember(reader, chunk);
  if (key == "bank" && isObject) return parseBankMember(reader, chunk.bank);
  return skipValue(reader, kTopLevelMemberDepth);
}

}  // namespace

bool parseStateObject(Reader& reader, StateChunk& chunk) {
  std::string key;
  return readObject(reader, &key, [&] { return parseTopLevelMember(reader, key, chunk); });
}

bool parseStateJson(const char* text, size_t length, StateChunk& chunk) {
  Reader reader{text, text + length};
  if (!parseStateObject(reader, chunk)) return false;
  skipWhitespace(reader);
  return reader.cursor == reader.end;
}

}  // namespace lirex
