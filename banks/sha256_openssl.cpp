// libcrypto's EVP digest interface, which stays the supported one across
// OpenSSL 1.1 and 3.
#include "banks/sha256.h"

#include <openssl/evp.h>

namespace lirex {

struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
  bool ok = false;  // false once any call failed
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  state_->ok = state_->context && EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() { EVP_MD_CTX_free(state_->context); }

void Sha256::update(const uint8_t* bytes, size_t size) {
  if (state_->ok && size > 0) state_->ok = EVP_DigestUpdate(state_->context, bytes, size) == 1;
}

bool Sha256::finish(Sha256Digest& digest) {
  unsigned int length = 0;
  if (!state_->ok || EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1) return false;
  state_->ok = false;
  return length == digest.size();
}

}  // namespace lirex
