// Hosted sound packs: a pack published as a zip archive at an https address,
// pinned by the SHA-256 of the archive bytes, downloaded once into a
// per-user cache folder named after that digest, and loaded from there like
// any folder.
//
// [main-thread, blocks, may allocate] fetchHostedBank blocks its caller for
// the whole transfer, bounded by the transfer's time-outs (on Linux also by
// the time limits of the helper that downloads and unpacks).
#pragma once

#include <string>

namespace lirex {

// True for exactly 64 hexadecimal digits: the only names of cache folders.
bool isSha256Pin(const std::string& digest);

// The cache root, created with its intermediate folders when missing; empty
// when the per-user application-data folder cannot be found or created.
std::string hostedBankCacheRoot();

// Empties both outputs; true with the bank's cache folder in path, or false
// with a reason in error.
bool fetchHostedBank(const std::string& url, const std::string& sha256, std::string& path, std::string& error);

}  // namespace lirex
