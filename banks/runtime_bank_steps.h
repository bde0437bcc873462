// The loader's steps, each in a file of its own, shared by
// runtime_bank_loader.cpp, which runs them in order. Not for other callers:
// loadRuntimeBank is the interface.
//
// [main-thread, may allocate, reads files]
#pragma once

#include "banks/pack_files.h"
#include "banks/pack_json_reader.h"
#include "banks/runtime_bank_loader.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lirex {

// What a pack may make the loader hold. Every asset is read whole and kept
// until its zones are staged, and the pool holds one float per 16-bit frame,
// so the asset bytes bound the memory of a load; preset documents are read
// one after another, and their total bounds the time and the presets' size.
constexpr uint64_t kMaxBankAssetBytes = uint64_t{2} << 30;
constexpr uint64_t kMaxBankPresetDocumentBytes = uint64_t{64} << 20;

// The smallest frame the decoder accepts is two bytes (16-bit mono), so the
// asset bytes also keep every pool index within 32 bits.
static_assert(kMaxBankAssetBytes / 2 <= UINT32_MAX);

// An asset of the assetTable, read and checked against its declared size and
// digest.
struct VerifiedAsset {
  std::string path;
  std::vector<uint8_t> bytes;
};
using VerifiedAssets = std::map<std::string, VerifiedAsset>;

// Records a failure and returns false, so a step can `return fail(...)`.
inline bool fail(RuntimeBankLoad& load, RuntimeBankOutcome outcome, std::string error) {
  load.outcome = outcome;
  load.error = std::move(error);
  return false;
}

// Verifies every object of the assetTable, used or not.
bool verifyAssetTable(const std::string& root, const JsonValue& assetTable, VerifiedAssets& assets,
                      RuntimeBankLoad& load);

// The presets whose documents read and yield at least one value; any fault
// drops its preset silently.
std::vector<StagedPreset> stagePresets(const std::string& root, const JsonValue* presets);

// Decodes the assets the zones use (releasing their file bytes), lays out the
// pool and stages every zone into `bank`.
bool stageZones(const JsonValue& zones, VerifiedAssets& assets, uint64_t arenaFrames, StagedBank& bank,
                RuntimeBankLoad& load);

// "release" 1, "legato" 2, anything else 0 (attack).
uint32_t triggerCode(const std::string& trigger);

}  // namespace lirex
