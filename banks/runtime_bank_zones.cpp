// The zones of the selected instrument or kit: the assets they play are
// decoded once each, placed once each in the mono pool in order of first
// use, and every zone is staged against its asset's place.
#include "banks/runtime_bank_steps.h"

#include "banks/wav_decoder.h"

#include <algorithm>
#include <cmath>

namespace lirex {

namespace {

constexpr double kMaxMidiValue = 127.0;
// Frame numbers are compared in 64 bits and saturate at 2^32: beyond every
// asset (pool indices are 32-bit), and so still beyond it after a start is
// subtracted.
constexpr uint64_t kFrameSaturation = uint64_t{1} << 32;

struct DecodedAsset {
  WavAudio audio;
  uint32_t start = 0;  // pool index of its first sample
  uint32_t frames = 0;
};

// Negative (and NaN) becomes 0, then truncated toward zero.
uint64_t wholeFrames(double value) {
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(kFrameSaturation)) return kFrameSaturation;
  return static_cast<uint64_t>(value);
}

uint32_t declared(uint64_t frames) { return static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX)); }

// A frame member: absent or null is no value; any other non-number counts as 0.
bool frameMember(const JsonValue& zone, const char* key, uint64_t& frames) {
  const JsonValue* member = zone.find(key);
  if (!member || member->kind == JsonValue::kNull) return false;
  frames = member->kind == JsonValue::kNumber ? wholeFrames(member->number) : 0;
  return true;
}

// Keys and velocities: 0 or less gives 0, above 127 gives 127, otherwise
// rounded to the nearest whole number.
uint32_t midiValue(const JsonValue& zone, const char* key, double fallback) {
  const double value = zone.num(key, fallback);
  if (value <= 0) return 0;
  if (value <= kMaxMidiValue) return static_cast<uint32_t>(value + 0.5);
  return static_cast<uint32_t>(kMaxMidiValue);
}

uint32_t groupValue(const JsonValue& zone, const char* key) { return declared(wholeFrames(zone.num(key, 0.0))); }

void stageLoop(const JsonValue& zone, uint64_t startOffset, StagedZone& staged) {
  uint64_t loopStart = 0;
  uint64_t loopEnd = 0;
  if (zone.str("loopMode", "none") != "forward" || !frameMember(zone, "loopStartFrame", loopStart) ||
      !frameMember(zone, "loopEndFrame", loopEnd))
    return;
  staged.declaredLoopStart = declared(loopStart);
  staged.declaredLoopEnd = declared(loopEnd);
  if (loopStart < startOffset || loopStart >= loopEnd || loopEnd - startOffset > staged.frames) return;
  staged.loopEnabled = 1;
  staged.loopStart = static_cast<uint32_t>(loopStart - startOffset);
  staged.loopEnd = static_cast<uint32_t>(loopEnd - startOffset);
  const uint64_t crossfade = wholeFrames(zone.num("loopCrossfadeFrames", 0.0));
  staged.declaredCrossfade = declared(crossfade);
  if (crossfade <= staged.loopEnd - staged.loopStart) staged.loopCrossfadeFrames = static_cast<uint32_t>(crossfade);
}

StagedZone stageZone(const JsonValue& zone, const DecodedAsset& asset) {
  StagedZone staged;
  staged.id = zone.str("id", "");
  staged.assetStart = asset.start;
  staged.assetFrames = asset.frames;
  staged.start = asset.start;
  staged.frames = asset.frames;

  uint64_t startOffset = 0;
  if (frameMember(zone, "startFrame", startOffset)) {
    if (startOffset >= asset.frames) startOffset = 0;
    staged.start += static_cast<uint32_t>(startOffset);
    staged.frames -= static_cast<uint32_t>(startOffset);
  }
  uint64_t endFrame = 0;
  if (frameMember(zone, "endFrame", endFrame) && startOffset < endFrame)
    staged.frames = static_cast<uint32_t>(std::min<uint64_t>(endFrame - startOffset, staged.frames));

  staged.sampleRate = asset.audio.sampleRate;
  staged.lowKey = midiValue(zone, "lowKey", 0);
  staged.highKey = midiValue(zone, "highKey", 127);
  staged.rootKey = midiValue(zone, "rootKey", 60);
  staged.keyTracking = zone.flag("keyTracking", true) ? 1 : 0;
  staged.lowVelocity = midiValue(zone, "lowVelocity", 0);
  staged.highVelocity = midiValue(zone, "highVelocity", 127);
  staged.gain = zone.num("gain", 1.0);
  staged.pan = zone.num("pan", 0.0);
  staged.fineTuneCents = zone.num("fineTuneCents", 0.0);
  staged.roundRobinGroup = groupValue(zone, "roundRobinGroup");
  staged.chokeGroup = groupValue(zone, "chokeGroup");
  staged.trigger = triggerCode(zone.str("trigger", "attack"));
  staged.attackSeconds = zone.num("attackSeconds", 0.001);
  staged.releaseSeconds = zone.num("releaseSeconds", 0.05);
  staged.reverse = zone.flag("reverse", false) ? 1 : 0;
  staged.filterCutoffHz = zone.num("filterCutoffHz", 0.0);
  staged.filterResonance = zone.num("filterResonance", 0.0);
  stageLoop(zone, startOffset, staged);
  return staged;
}

// First pass: every zone names a declared asset; each distinct asset is
// decoded once, and `order` lists them by first use. A decoded asset's file
// bytes are released at once, so the file and its floats are held together
// for one asset at a time.
bool decodeAssets(const JsonValue& zones, VerifiedAssets& assets, std::map<std::string, DecodedAsset>& decoded,
                  std::vector<DecodedAsset*>& order, RuntimeBankLoad& load) {
  for (const JsonValue& zone : zones.array) {
    if (zone.kind != JsonValue::kObject) continue;
    const std::string assetId = zone.str("assetId", "");
    const auto asset = assets.find(assetId);
    if (assetId.empty() || asset == assets.end())
      return fail(
          load, kBankMalformed,
          "zone \"" + zone.str("id", "") + "\" names asset \"" + assetId + "\" which the assetTable does not declare");
    if (decoded.count(assetId)) continue;
    DecodedAsset& entry = decoded[assetId];
    std::string error;
    std::vector<uint8_t>& bytes = asset->second.bytes;
    if (!decodeWav(bytes.data(), bytes.size(), entry.audio, error))
      return fail(load, kBankUnsupportedCodec, "asset \"" + assetId + "\": " + error);
    bytes = std::vector<uint8_t>();
    order.push_back(&entry);
  }
  return true;
}

// Second pass: the pool's length is checked against the arena before any of
// it is allocated; each asset's decoded copy is released once placed (the
// reserved pool becomes resident only as it is filled).
bool layOutPool(const std::vector<DecodedAsset*>& order, uint64_t arenaFrames, std::vector<float>& pool,
                RuntimeBankLoad& load) {
  uint64_t length = 0;
  for (DecodedAsset* asset : order) {
    asset->start = static_cast<uint32_t>(length);
    asset->frames = static_cast<uint32_t>(asset->audio.samples.size());
    length += asset->frames;
    if (arenaFrames != 0 && length > arenaFrames)
      return fail(load, kBankTooLarge,
                  "bank needs " + std::to_string(length) + " arena frames, the kernel published " +
                      std::to_string(arenaFrames));
  }
  pool.reserve(static_cast<size_t>(length));
  for (DecodedAsset* asset : order) {
    pool.insert(pool.end(), asset->audio.samples.begin(), asset->audio.samples.end());
    asset->audio.samples = std::vector<float>();
  }
  return true;
}

}  // namespace

uint32_t triggerCode(const std::string& trigger) {
  if (trigger == "release") return 1;
  if (trigger == "legato") return 2;
  return 0;
}

bool stageZones(const JsonValue& zones, VerifiedAssets& assets, uint64_t arenaFrames, StagedBank& bank,
                RuntimeBankLoad& load) {
  std::map<std::string, DecodedAsset> decoded;
  std::vector<DecodedAsset*> order;
  if (!decodeAssets(zones, assets, decoded, order, load)) return false;
  if (!layOutPool(order, arenaFrames, bank.samples, load)) return false;
  // Third pass, over every zone object in order.
  for (const JsonValue& zone : zones.array) {
    if (zone.kind != JsonValue::kObject) continue;
    const DecodedAsset& asset = decoded.at(zone.str("assetId", ""));
    bank.zones.push_back(stageZone(zone, asset));
    if (bank.zones.size() == 1) bank.sampleRate = asset.audio.sampleRate;
  }
  return true;
}

}  // namespace lirex
