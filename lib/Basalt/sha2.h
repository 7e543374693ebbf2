/* SHA-224, SHA-256, SHA-384 and SHA-512 digests (FIPS 180-4), one-shot and incremental.
 * Message lengths are counted in 64 bits (SHA-224/256) and 128 bits (SHA-384/512), so digests
 * are right for any input size. A context belongs to one thread at a time. */
#ifndef BASALT_SHA2_H
#define BASALT_SHA2_H

#include <stddef.h>
#include <stdint.h>

#include "basalt_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SHA224_DIGEST_SIZE 28
#define SHA256_DIGEST_SIZE 32
#define SHA384_DIGEST_SIZE 48
#define SHA512_DIGEST_SIZE 64

#define SHA256_BLOCK_SIZE 64
#define SHA512_BLOCK_SIZE 128

typedef struct sha256_ctx {
    uint64_t totalLength;               /* bytes already processed in whole blocks */
    uint32_t length;                    /* bytes waiting in block (below one block) */
    unsigned char block[2 * SHA256_BLOCK_SIZE]; /* room for two blocks while padding */
    uint32_t h[8];
} sha256_ctx;

typedef struct sha512_ctx {
    uint64_t totalLengthLow;            /* bytes already processed, 128 bits as two halves */
    uint64_t totalLengthHigh;
    uint32_t length;
    unsigned char block[2 * SHA512_BLOCK_SIZE];
    uint64_t h[8];
} sha512_ctx;

typedef sha256_ctx sha224_ctx;
typedef sha512_ctx sha384_ctx;

BASALT_EXPORT void sha224_init(sha224_ctx* ctx);
BASALT_EXPORT void sha224_update(sha224_ctx* ctx, const unsigned char* data, size_t length);
BASALT_EXPORT void sha224_final(sha224_ctx* ctx, unsigned char* digest);
BASALT_EXPORT void sha224(const unsigned char* data, size_t length, unsigned char* digest);

BASALT_EXPORT void sha256_init(sha256_ctx* ctx);
BASALT_EXPORT void sha256_update(sha256_ctx* ctx, const unsigned char* data, size_t length);
BASALT_EXPORT void sha256_final(sha256_ctx* ctx, unsigned char* digest);
BASALT_EXPORT void sha256(const unsigned char* data, size_t length, unsigned char* digest);

BASALT_EXPORT void sha384_init(sha384_ctx* ctx);
BASALT_EXPORT void sha384_update(sha384_ctx* ctx, const unsigned char* data, size_t length);
BASALT_EXPORT void sha384_final(sha384_ctx* ctx, unsigned char* digest);
BASALT_EXPORT void sha384(const unsigned char* data, size_t length, unsigned char* digest);

BASALT_EXPORT void sha512_init(sha512_ctx* ctx);
BASALT_EXPORT void sha512_update(sha512_ctx* ctx, const unsigned char* data, size_t length);
BASALT_EXPORT void sha512_final(sha512_ctx* ctx, unsigned char* digest);
BASALT_EXPORT void sha512(const unsigned char* data, size_t length, unsigned char* digest);

/* The compression functions over blockCount whole blocks (SHA-224 and SHA-384 share them). */
BASALT_EXPORT void sha256_transf(sha256_ctx* ctx, const unsigned char* data, size_t blockCount);
BASALT_EXPORT void sha512_transf(sha512_ctx* ctx, const unsigned char* data, size_t blockCount);

#ifdef __cplusplus
}
#endif

#endif
