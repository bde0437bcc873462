// The component state's sampler members: the pad-override extension and the
// authored state of the family's sampler products.
#include "banks/sampler_pad_overrides_json.h"
#include "json/base64.h"
#include "state/state_member_readers.h"

#include <cmath>
#include <limits>
#include <string>

namespace lirex {

namespace {

// Compared as a double, so 1.5 does not pass for version 1 as it would after truncation.
constexpr double kSamplerExtensionVersion = 1;
// Largest authored state accepted: 1 MiB of decoded bytes.
constexpr size_t kMaxAuthoredBytes = 1048576;

}  // namespace

int32_t truncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  // Both bounds are checked before the cast, because converting a double outside the int32 range
  // is undefined. So 3e9 gives 2147483647, and -2.7 reaches the cast and gives -2.
  if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

// The pads are gathered in a local and stored only after the whole object has parsed, since "v"
// may come after "pads".
bool parseSamplerMember(Reader& reader, StateChunk& chunk) {
  double version = 0;
  bool versionSeen = false;
  bool padsRead = false;
  SamplerPadOverrides pads;
  std::string key;
  const bool parsed = readObject(reader, &key, [&] {
    if (key == "v") {
      versionSeen = parseNumber(reader, &version);
      return versionSeen;
    }
    if (key == "pads" && nextByteIs(reader, '{')) {
      padsRead = parsePadOverrideMap(reader, pads);
      return padsRead;
    }
    return skipValue(reader, kStateNestedMemberDepth);
  });
  if (!parsed) return false;
  // Pads of another extension version are not ours to interpret.
  if (padsRead && versionSeen && version == kSamplerExtensionVersion) chunk.padOverrides = std::move(pads);
  return true;
}

bool parseAuthoredStateMember(Reader& reader, StateChunk& chunk) {
  double version = 0;
  std::string bytes;
  std::string key;
  const bool parsed = readObject(reader, &key, [&] {
    if (key == "v") return parseNumber(reader, &version);
    if (key == "bytes" && nextByteIs(reader, '"')) {
      // When the key occurs twice, only the later text is decoded.
      bytes.clear();
      return parseString(reader, &bytes);
    }
    return skipValue(reader, kStateNestedMemberDepth);
  });
  if (!parsed) return false;
  if (bytes.empty()) return true;
  std::vector<uint8_t> decoded;
  // Returning true keeps the rest of the document loading; an authored state stored earlier stays
  // in place.
  if (!base64Decode(bytes, decoded, kMaxAuthoredBytes)) return true;
  // Without a "v" the version is 0.
  chunk.authored = AuthoredState{std::move(decoded), truncateToInt32(version)};
  return true;
}

}  // namespace lirex
