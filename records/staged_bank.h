// A staged runtime bank: one sound pack, validated and decoded by the loader,
// with the zones of one instrument or kit ready to hand to an engine. Once
// staged it is immutable and shared (std::shared_ptr<const StagedBank>); the
// engine of this instrument refuses every bank, other products of the family
// play them.
//
// RuntimeBankOutcome is the result vocabulary of loading and offering a bank;
// its names travel in the bank reply and in diagnostics.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lirex {

enum RuntimeBankOutcome : uint32_t {
  kBankOk = 0,
  kBankMissing = 1,
  kBankHashMismatch = 2,
  kBankMalformed = 3,
  kBankUnsupportedCodec = 4,
  kBankTooLarge = 5,
  kBankInstrumentUnknown = 6,
};

// "ok", "bank-missing", ...; a value above 6 is named "bank-missing".
inline const char* runtimeBankOutcomeName(uint32_t outcome) {
  static const char* const kNames[] = {"ok",           "bank-missing",   "bank-hash-mismatch",     "bank-malformed",
                                       "bank-unsupported-codec", "bank-too-large", "bank-instrument-unknown"};
  return outcome <= kBankInstrumentUnknown ? kNames[outcome] : kNames[kBankMissing];
}

// An instrument or kit the pack lists.
struct StagedPositioning {
  std::string id;
  std::string name;
  std::string list;  // "instruments" or "kits"
};

struct StagedPreset {
  std::string id;
  std::string name;
  std::string instrument;
  std::vector<std::pair<std::string, double>> params;  // parameter id, plain value
};

// All ones in a declared loop field: no forward loop was declared.
constexpr uint32_t kStagedZoneNoLoop = 0xFFFFFFFFu;

struct StagedZone {
  std::string id;
  uint32_t assetStart = 0;   // pool index of the asset's first sample
  uint32_t assetFrames = 0;
  uint32_t declaredLoopStart = kStagedZoneNoLoop;
  uint32_t declaredLoopEnd = kStagedZoneNoLoop;
  uint32_t declaredCrossfade = kStagedZoneNoLoop;
  uint32_t start = 0;   // pool index of the zone's first sample
  uint32_t frames = 0;
  double sampleRate = 0.0;
  uint32_t lowKey = 0;
  uint32_t highKey = 127;
  uint32_t rootKey = 60;
  uint32_t keyTracking = 1;
  uint32_t lowVelocity = 0;
  uint32_t highVelocity = 127;
  double gain = 1.0;
  double pan = 0.0;
  double fineTuneCents = 0.0;
  uint32_t roundRobinGroup = 0;
  uint32_t chokeGroup = 0;
  uint32_t trigger = 0;  // 0 attack, 1 release, 2 legato
  uint32_t loopEnabled = 0;
  uint32_t loopStart = 0;  // relative to the zone's start
  uint32_t loopEnd = 0;
  uint32_t loopCrossfadeFrames = 0;
  double attackSeconds = 0.001;
  double releaseSeconds = 0.05;
  uint32_t reverse = 0;
  double filterCutoffHz = 0.0;
  double filterResonance = 0.0;
};

struct StagedBank {
  std::string id;
  std::string version;
  std::string instrumentId;
  std::string instrumentName;
  std::string instrumentList;  // "instruments" or "kits"
  std::vector<StagedPositioning> positionings;
  std::vector<StagedPreset> presets;
  std::string sha256;  // lower-case hex digest of the bank.json bytes
  std::string name;
  std::vector<float> samples;  // the mono sample pool
  std::vector<StagedZone> zones;
  double sampleRate = 48000.0;  // rate of the first zone's asset
};

}  // namespace lirex
