// The steps of a hosted-bank fetch that every platform shares: the pin, the
// cache, the staging folder and the move into place. The transfer, the zip
// extractor and the per-user folder come from hosted_bank_platform.h.
#include "banks/hosted_bank.h"

#include "banks/hosted_bank_platform.h"
#include "banks/sha256.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace lirex {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSha256HexLength = 64;
// The part of a computed digest quoted in a mismatch, enough to tell two
// archives apart in a log line.
constexpr size_t kQuotedDigestLength = 16;
constexpr unsigned kStagingSuffixLimit = 999999;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string stagingPathFor(const std::string& destination) {
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<unsigned> suffix(0, kStagingSuffixLimit);
  return destination + ".staging-" + std::to_string(suffix(generator));
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
  // Written beside its final name and renamed, so a reader never sees half
  // an archive.
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  if (written && closed) fs::rename(partial, path, error);
  if (!written || !closed || error) {
    fs::remove(partial, error);
    return false;
  }
  return true;
}

// The unpacked pack: the staging folder when bank.json sits at its top,
// else its one visible folder, else the staging folder as it is.
fs::path packRootIn(const fs::path& staging) {
  std::error_code error;
  if (fs::exists(staging / "bank.json", error)) return staging;
  fs::path onlyFolder;
  int folders = 0;
  for (const auto& entry : fs::directory_iterator(staging, error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || !entry.is_directory(error)) continue;
    onlyFolder = entry.path();
    ++folders;
  }
  return folders == 1 ? onlyFolder : staging;
}

bool failAfterStaging(const fs::path& staging, std::string& error, const char* reason) {
  std::error_code ignored;
  fs::remove_all(staging, ignored);
  error = reason;
  return false;
}

}  // namespace

bool isSha256Pin(const std::string& digest) {
  if (digest.size() != kSha256HexLength) return false;
  for (char c : digest) {
    if (!isHexDigit(c)) return false;
  }
  return true;
}

std::string hostedBankCacheRoot() {
  const std::string dataFolder = hosted::userDataFolder();
  if (dataFolder.empty()) return {};
  const fs::path root = fs::path(dataFolder) / "Lirex" / "banks";
  std::error_code error;
  fs::create_directories(root, error);
  if (error || !fs::is_directory(root, error)) return {};
  return root.string();
}

bool fetchHostedBank(const std::string& url, const std::string& sha256, std::string& path, std::string& error) {
  path.clear();
  error.clear();
  if (!isSha256Pin(sha256)) {
    error = "a hosted bank must pin a 64-hex sha256";
    return false;
  }
  const std::string root = hostedBankCacheRoot();
  if (root.empty()) {
    error = "cannot create the bank cache directory";
    return false;
  }
  // A folder once in place is the bank for this digest: no network, no
  // second verification.
  const std::string destination = root + "/" + sha256;
  std::error_code fsError;
  if (fs::is_directory(destination, fsError)) {
    path = destination;
    return true;
  }

  std::string body;
  if (!hosted::downloadHttpsBody(url, body, error)) return false;
  const std::string digest = sha256Hex(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  if (digest != sha256) {
    error = "downloaded bytes hash to " + digest.substr(0, kQuotedDigestLength) +
            "\u2026 which does not match the pinned sha256";
    return false;
  }

  const fs::path staging = stagingPathFor(destination);
  fs::remove_all(staging, fsError);
  fsError.clear();
  fs::create_directories(staging, fsError);
  if (fsError) return failAfterStaging(staging, error, "cannot create the staging directory");
  const fs::path archive = staging / "bank.zip";
  if (!writeWholeFile(archive.string(), body)) {
    return failAfterStaging(staging, error, "cannot write the downloaded archive");
  }
  body = std::string();  // the archive can be large; it lives on disk from here

  const hosted::UnpackResult unpacked = hosted::unpackZip(archive.string(), staging.string());
  if (unpacked == hosted::UnpackResult::cannotStart) {
    return failAfterStaging(staging, error, "cannot unpack the downloaded archive");
  }
  fs::remove(archive, fsError);
  if (unpacked != hosted::UnpackResult::unpacked) {
    return failAfterStaging(staging, error, "the downloaded archive is not a readable zip");
  }

  const fs::path packRoot = packRootIn(staging);
  fs::remove_all(destination, fsError);
  fsError.clear();
  fs::rename(packRoot, destination, fsError);
  if (fsError) return failAfterStaging(staging, error, "cannot move the unpacked bank into the cache");
  fs::remove_all(staging, fsError);
  path = destination;
  return true;
}

}  // namespace lirex
