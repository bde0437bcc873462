/*
 * Hashes a whole buffer in one call through Sha256 and spells the digest as hex.
 */
#include "banks/sha256.h"

namespace lirex {

std::string sha256Hex(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  Sha256 hash;
  hash.update(bytes, size);
  Sha256Digest digest;
  if (!hash.finish(digest)) return std::string();
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (const uint8_t byte : digest) {
    // High nibble first, so 0x0A becomes 0a.
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace lirex
