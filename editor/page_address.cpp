/*
 * Hashes the UI root's path byte by byte and prints the result into the start page's address, so
 * equal paths give equal addresses.
 */
#include "editor/page_address.h"

#include <cinttypes>
#include <cstdio>

namespace lirex {

namespace {
constexpr uint64_t kRootHashBasis = 0x14650FB0739D0383ull;
constexpr uint64_t kRootHashPrime = 0x100000001B3ull;
}  // namespace

uint64_t uiRootHash(std::string_view root) {
  uint64_t hash = kRootHashBasis;
  for (const char c : root) {
    // Without the cast, bytes above 0x7F could sign-extend and flip the upper bits.
    hash ^= static_cast<unsigned char>(c);
    hash *= kRootHashPrime;
  }
  return hash;
}

std::string uiStartPageAddress(std::string_view root) {
  char address[64];
  std::snprintf(address, sizeof address, "%s://bundle-%016" PRIx64 "/index.html", kUiScheme, uiRootHash(root));
  return address;
}

}  // namespace lirex
