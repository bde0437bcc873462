#include "banks/sampler_pad_overrides_json.h"

#include <cmath>
#include <string_view>

namespace lirex {

namespace {

// Skip depths: the map's members are at depth 1, an entry's members at 2.
constexpr int kMemberDepth = 1;
constexpr int kFieldDepth = 2;

int fieldOfKey(std::string_view key) {
  for (size_t field = 0; field < kSamplerPadFieldCount; ++field)
    if (key == SAMPLER_PAD_FIELDS[field].key) return static_cast<int>(field);
  return -1;
}

// One entry object; every member that is not a number, not finite, not a
// field or out of its range is ignored.
bool parseEntry(Reader& reader, SamplerPadOverride& entry) {
  std::string key;
  return readObject(reader, &key, [&] {
    double value = 0;
    bool isNumber = false;
    if (!parseNumberOrSkip(reader, kFieldDepth, value, isNumber)) return false;
    const int field = fieldOfKey(key);
    if (!isNumber || field < 0 || !std::isfinite(value)) return true;
    if (!samplerPadValueAccepted(static_cast<SamplerPadField>(field), value)) return true;
    entry.values[field] = value;
    entry.setMask |= 1u << field;
    return true;
  });
}

// A later object for the same key replaces the earlier one in place. An
// entry with an empty key names no zone and is never written back, so it
// is not kept either: a set read from a document is exactly the set its
// writer gives back, and the engine accepts it.
void storeEntry(SamplerPadOverrides& overrides, SamplerPadOverride&& entry) {
  if (entry.setMask == 0 || entry.key.empty() || entry.key.size() > kMaxSamplerPadKeyBytes) return;
  for (SamplerPadOverride& existing : overrides) {
    if (existing.key == entry.key) {
      existing = std::move(entry);
      return;
    }
  }
  if (overrides.size() < kMaxSamplerPadOverrides) overrides.push_back(std::move(entry));
}

}  // namespace

bool parsePadOverrideMap(Reader& reader, SamplerPadOverrides& overrides) {
  overrides.clear();
  size_t members = 0;
  std::string key;
  const bool parsed = readObject(reader, &key, [&] {
    ++members;
    if (!nextByteIs(reader, '{')) return skipValue(reader, kMemberDepth);
    SamplerPadOverride entry;
    if (!parseEntry(reader, entry)) return false;
    entry.key = key;
    storeEntry(overrides, std::move(entry));
    return true;
  });
  if (!parsed) return false;
  // A map with more members than a set may hold is refused as a whole (the
  // read still succeeds), rather than silently keeping an arbitrary prefix.
  if (members > kMaxSamplerPadOverrides) overrides.clear();
  return true;
}

bool parseSamplerPadOverridesJson(const char* text, size_t length, SamplerPadOverrides& overrides) {
  Reader reader{text, text + length};
  SamplerPadOverrides parsed;
  if (!parsePadOverrideMap(reader, parsed)) return false;
  skipWhitespace(reader);
  if (reader.cursor != reader.end) return false;
  overrides = std::move(parsed);
  return true;
}

}  // namespace lirex
