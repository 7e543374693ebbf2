/* Base64 text, by libb64: its block functions (<b64/cencode.h>, <b64/cdecode.h>) are part of
 * the base layer's interface, and the whole-buffer helpers below call them with the sizes
 * checked. Encoded text carries a line break after every 72 characters and at its end, as
 * libb64 writes it. Reentrant; any thread. */
#ifndef BASALT_BASE64_H
#define BASALT_BASE64_H

#include <stddef.h>

#include "basalt_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* libb64's headers declare C functions without saying so to C++. */
#include <b64/cdecode.h>
#include <b64/cencode.h>

/* Bytes the encoded form of dataBytes bytes needs, line breaks included (no terminator). */
BASALT_EXPORT size_t vl_base64_encodedSize(size_t dataBytes);
/* Encodes data into out (outBytes long). Returns the bytes written, or -1 when out is too
 * small or the data is too large for libb64 (2^30 bytes and more). No terminator. */
BASALT_EXPORT long vl_base64_encode(const void* data, size_t dataBytes, char* out, size_t outBytes);
/* Decodes text (line breaks and other non-alphabet characters are skipped) into out.
 * Returns the bytes written, or -1 when out is smaller than textBytes * 3 / 4 + 1 (libb64
 * writes a partial byte past the last whole one) or the text is too large. */
BASALT_EXPORT long vl_base64_decode(const char* text, size_t textBytes, void* out, size_t outBytes);

#ifdef __cplusplus
}
#endif

#endif
