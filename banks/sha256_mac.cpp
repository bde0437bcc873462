// CommonCrypto's SHA-256, the platform's digest routine on macOS.
#include "banks/sha256.h"

#include <CommonCrypto/CommonDigest.h>

#include <algorithm>

namespace lirex {

struct Sha256::State {
  CC_SHA256_CTX context;
  bool ok = false;  // false once finished
};

Sha256::Sha256() : state_(std::make_unique<State>()) { state_->ok = CC_SHA256_Init(&state_->context) == 1; }

Sha256::~Sha256() = default;

void Sha256::update(const uint8_t* bytes, size_t size) {
  // CC_SHA256_Update takes a 32-bit length, so large inputs go in pieces.
  constexpr size_t kMaxPiece = size_t{1} << 30;
  while (state_->ok && size > 0) {
    const size_t piece = std::min(size, kMaxPiece);
    CC_SHA256_Update(&state_->context, bytes, static_cast<CC_LONG>(piece));
    bytes += piece;
    size -= piece;
  }
}

bool Sha256::finish(Sha256Digest& digest) {
  static_assert(CC_SHA256_DIGEST_LENGTH == std::tuple_size<Sha256Digest>::value);
  if (!state_->ok) return false;
  state_->ok = false;
  return CC_SHA256_Final(digest.data(), &state_->context) == 1;
}

}  // namespace lirex
