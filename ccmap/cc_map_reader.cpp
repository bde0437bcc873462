#include "ccmap/cc_binding_names.h"
#include "ccmap/cc_map_json.h"
#include "params/param_catalogue.h"

#include <cmath>

namespace lirex {

namespace {

constexpr uint8_t kMaxController = 127;
constexpr uint8_t kFirstChannel = 1;
constexpr uint8_t kLastChannel = 16;

// Nearest integer with halves upward, limited to lo..hi.
uint8_t roundLimited(double value, uint8_t lo, uint8_t hi) {
  const double rounded = std::floor(value + 0.5);
  if (rounded < lo) return lo;
  if (rounded > hi) return hi;
  return static_cast<uint8_t>(rounded);
}

// A number member's value; anything else is skipped and reported as absent.
// Non-finite numbers count as absent too: the writer could not write them
// back (it writes null) and they would poison the binding's arithmetic.
bool readFiniteNumber(Reader& reader, double& value, bool& present) {
  if (!parseNumberOrSkip(reader, 1, value, present)) return false;
  present = present && std::isfinite(value);
  return true;
}

// A member whose value must be a string; anything else fails the map.
bool readRequiredString(Reader& reader, std::string& text) {
  text.clear();
  return parseString(reader, &text);
}

// One element of a bindings array; appends the binding when it is complete
// and the map has room, drops it silently otherwise.
bool parseCcBinding(Reader& reader, CcMap& map) {
  if (!nextByteIs(reader, '{')) return skipValue(reader, 1);
  CcBinding binding;
  bool ccSeen = false;
  bool pathSeen = false;
  int32_t index = -1;
  std::string key;
  std::string text;
  const bool parsed = readObject(reader, &key, [&] {
    double number = 0;
    bool present = false;
    if (key == "cc") {
      if (!readFiniteNumber(reader, number, present)) return false;
      if (present) binding.cc = roundLimited(number, 0, kMaxController);
      ccSeen = ccSeen || present;
      return true;
    }
    if (key == "channel") {
      if (!readFiniteNumber(reader, number, present)) return false;
      if (present) binding.channel = roundLimited(number, kFirstChannel, kLastChannel);
      return true;
    }
    if (key == "min" || key == "max") {
      if (!readFiniteNumber(reader, number, present)) return false;
      if (present) (key == "min" ? binding.hasMin : binding.hasMax) = true;
      if (present) (key == "min" ? binding.min : binding.max) = number;
      return true;
    }
    if (key == "path") {
      if (!readRequiredString(reader, text)) return false;
      pathSeen = true;
      if (const lirex_param_desc* desc = lirex_param_by_path(text)) index = static_cast<int32_t>(desc->id);
      return true;
    }
    if (key == "curve") {
      if (!readRequiredString(reader, text)) return false;
      binding.curve = ccCurveFromName(text);
      return true;
    }
    if (key == "valueMode") {
      if (!readRequiredString(reader, text)) return false;
      binding.valueMode = ccValueModeFromName(text);
      return true;
    }
    if (key == "takeover") {
      if (!readRequiredString(reader, text)) return false;
      binding.takeover = ccTakeoverFromName(text);
      return true;
    }
    if (key == "enabled") {
      if (consumeWord(reader, "true")) binding.enabled = true;
      else if (consumeWord(reader, "false")) binding.enabled = false;
      else return skipValue(reader, 1);
      return true;
    }
    return skipValue(reader, 1);
  });
  if (!parsed) return false;
  if (ccSeen && pathSeen && index >= 0 && map.count < CcMap::kMaxBindings) {
    binding.param = index;
    map.bindings[map.count++] = binding;
  }
  return true;
}

bool parseBindings(Reader& reader, CcMap& map) {
  return readArray(reader, [&] { return parseCcBinding(reader, map); });
}

}  // namespace

bool parseCcMapValue(Reader& reader, CcMap& map, bool& bindingsSeen) {
  map.count = 0;
  bindingsSeen = false;
  if (nextByteIs(reader, '[')) {
    bindingsSeen = true;
    return parseBindings(reader, map);
  }
  if (!nextByteIs(reader, '{')) return skipValue(reader, 1);
  // A second "bindings" array appends to the first: count is reset only here.
  std::string key;
  return readObject(reader, &key, [&] {
    if (key != "bindings" || !nextByteIs(reader, '[')) return skipValue(reader, 1);
    if (!parseBindings(reader, map)) return false;
    bindingsSeen = true;
    return true;
  });
}

bool parseCcMapJson(const char* text, size_t length, CcMap& map) {
  Reader reader{text, text + length};
  if (!nextByteIs(reader, '{') && !nextByteIs(reader, '[')) return false;
  CcMap parsed;
  bool bindingsSeen = false;
  if (!parseCcMapValue(reader, parsed, bindingsSeen)) return false;
  skipWhitespace(reader);
  if (reader.cursor != reader.end) return false;
  map = parsed;
  return true;
}

}  // namespace lirex
