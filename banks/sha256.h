// SHA-256 digests of pack files and downloads, streaming, behind one header:
// libcrypto's EVP interface on Linux (sha256_openssl.cpp), CommonCrypto on
// macOS (sha256_mac.cpp).
//
// [any thread, may allocate]
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lirex {

using Sha256Digest = std::array<uint8_t, 32>;

// An incremental digest: update with the bytes in order, then finish once.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const uint8_t* bytes, size_t size);
  // False when the platform's routine failed (out of memory); the digest is
  // then not set.
  bool finish(Sha256Digest& digest);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest as 64 lower-case hexadecimal characters; empty when the
// platform's routine failed, which then matches no declared digest.
std::string sha256Hex(const uint8_t* bytes, size_t size);

}  // namespace lirex
