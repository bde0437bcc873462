// The assetTable: every entry is read whole and checked against its declared
// size and digest, whether or not a zone plays it, so a pack with a damaged or
// missing file is refused as a whole.
#include "banks/runtime_bank_steps.h"

#include "banks/sha256.h"

#include <cmath>
#include <cstdio>

namespace lirex {

namespace {

constexpr size_t kDigestPrefixChars = 16;
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // U+2026

// A declared size as a decimal integer, also one beyond 64 bits.
std::string declaredSizeText(double truncated) {
  // The largest finite double has 309 digits before the point, so the text fits.
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", truncated);
  return text;
}

// Checks one entry, with the tests on its text before the file is read and hashed. An asset enters
// the table only after passing them all.
bool verifyAsset(const std::string& root, const JsonValue& entry, uint64_t& budget, VerifiedAssets& assets,
                 RuntimeBankLoad& load) {
  const std::string id = entry.str("id", "");
  const std::string path = entry.str("path", "");
  if (id.empty() || path.empty()) return fail(load, kBankMalformed, "assetTable entry missing id or path");
  const std::string escapes = "asset \"" + id + "\" path escapes the bank directory";
  if (!pathIsContained(path)) return fail(load, kBankMalformed, escapes);
  const std::string codec = entry.str("codec", "wav");
  if (codec != "wav")
    return fail(load, kBankUnsupportedCodec,
                "asset \"" + id + "\" codec \"" + codec + "\" is not decoded by the native runtime loader (wav only)");

  const std::string file = joinPath(root, path);
  if (fileLeavesFolder(root, file)) return fail(load, kBankMalformed, escapes);
  VerifiedAsset asset{path, {}};
  // The limit is what the bank has left, not a fixed size per file: with 100 bytes left, a 60-byte
  // file passes and a 50-byte one after it is too large.
  const FileRead read = readWholeFile(file, budget, asset.bytes);
  if (read == FileRead::kTooLarge)
    return fail(load, kBankTooLarge,
                "asset \"" + id + "\" brings the bank's assets past " + std::to_string(kMaxBankAssetBytes) + " bytes");
  if (read != FileRead::kRead) return fail(load, kBankMissing, "asset \"" + id + "\" file missing: " + path);
  // Cannot wrap below zero, since the read refuses a file above budget.
  budget -= asset.bytes.size();

  // An absent or non-numeric size becomes -1, which skips the comparison, as a declared negative
  // size does.
  const double declaredBytes = entry.num("bytes", -1.0);
  const double size = static_cast<double>(asset.bytes.size());
  if (declaredBytes >= 0 && std::trunc(declaredBytes) != size)
    return fail(load, kBankHashMismatch,
                "asset \"" + id + "\" is " + std::to_string(asset.bytes.size()) + " bytes, manifest declares " +
                    declaredSizeText(std::trunc(declaredBytes)));

  const std::string declaredDigest = entry.str("sha256", "");
  if (!declaredDigest.empty()) {
    const std::string digest = sha256Hex(asset.bytes.data(), asset.bytes.size());
    // Compared as text, so the manifest must use the letter case that sha256Hex writes.
    if (digest != declaredDigest)
      return fail(load, kBankHashMismatch,
                  "asset \"" + id + "\" sha256 " + digest.substr(0, kDigestPrefixChars) + kEllipsis +
                      " does not match the manifest");
  }
  // With a repeated id the later asset replaces the earlier one, but both were checked and both
  // were charged to the budget.
  assets.insert_or_assign(id, std::move(asset));
  return true;
}

}  // namespace

bool verifyAssetTable(const std::string& root, const JsonValue& assetTable, VerifiedAssets& assets,
                      RuntimeBankLoad& load) {
  uint64_t budget = kMaxBankAssetBytes;
  for (const JsonValue& entry : assetTable.array) {
    // Entries that are not objects are passed over without failing the load.
    if (entry.kind != JsonValue::kObject) continue;
    if (!verifyAsset(root, entry, budget, assets, load)) return false;
  }
  return true;
}

}  // namespace lirex
