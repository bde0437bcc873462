// Type-checking stub (see README.md): CommonCrypto's SHA-256.
#pragma once

#include <stdint.h>

typedef uint32_t CC_LONG;
#define CC_SHA256_DIGEST_LENGTH 32

// The context's contents are private to the library; only its size matters
// to callers that keep one.
typedef struct {
  uint32_t words[26];
} CC_SHA256_CTX;

#pragma clang assume_nonnull begin
#ifdef __cplusplus
extern "C" {
#endif
int CC_SHA256_Init(CC_SHA256_CTX* c);
int CC_SHA256_Update(CC_SHA256_CTX* c, const void* data, CC_LONG len);
int CC_SHA256_Final(unsigned char* md, CC_SHA256_CTX* c);
#ifdef __cplusplus
}
#endif
#pragma clang assume_nonnull end
