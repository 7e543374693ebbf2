/* Text-to-number conversion with explicit overflow rules, conversion between narrow text in a
 * code page and wide (UTF-16) text, and allocating copies. Reentrant; any thread; none of
 * these touches the last status.
 *
 * Code pages: 0 (and 1-3, the Windows "current" pages) and 65001 mean UTF-8, the system's
 * narrow encoding; 20127 ASCII; 28591-28599 ISO-8859-1..9; 1250-1258 and other numbers the
 * matching "CPnnnn" table of the C library's converter. An unknown page fails the conversion. */
#ifndef BASALT_VL_STRING_H
#define BASALT_VL_STRING_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "basalt_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads an optionally signed number after white space. base 0 chooses 16 for "0x"/"0X", 8 for
 * a leading "0", else 10; base 16 skips a leading "0x"; a base outside 2..36 gives 0.
 * unsignedMode != 0: overflow gives all ones and "-n" gives the two's complement of n.
 * Otherwise the result saturates at the signed minimum or maximum (returned as its bit
 * pattern). */
BASALT_EXPORT uint32_t vl_string_convertStringToULong(const char* text, int32_t base, int unsignedMode);
BASALT_EXPORT uint32_t vl_string_convertWStringToULong(const char16_t* text, int32_t base, int unsignedMode);
BASALT_EXPORT uint64_t vl_string_convertStringToUInt64(const char* text, int32_t base, int unsignedMode);
BASALT_EXPORT uint64_t vl_string_convertWStringToUInt64(const char16_t* text, int32_t base, int unsignedMode);
/* Reserved entry points; always 0. */
BASALT_EXPORT uint32_t vl_string_convertToULong(void);
BASALT_EXPORT uint64_t vl_string_convertToUInt64(void);

/* Narrow text in the code page to UTF-16 in buffer (bufferChars characters; with a null buffer
 * only counts). Returns the characters written (or needed), 0 for empty text, -1 when the
 * text does not convert or does not fit. A terminator is written only when it fits after the
 * result. */
BASALT_EXPORT int vl_mbstowcs(char16_t* buffer, const char* text, size_t bufferChars, int32_t codePage);
/* UTF-16 to narrow text in the code page (no substitution of unconvertible characters).
 * Returns the bytes written (or needed with a null buffer), 0 for empty text, -1 on failure.
 * No terminator is written. */
BASALT_EXPORT int vl_wcstombs(char* buffer, const char16_t* text, size_t bufferBytes, int32_t codePage);

/* Copies allocated with malloc; release them with free. Null when memory is short. */
BASALT_EXPORT char* strCopyString(const char* text);
BASALT_EXPORT char16_t* wcsCopyWString(const char16_t* text);
/* Converted copies; a text that does not convert gives an empty copy. */
BASALT_EXPORT char16_t* wcsCopyString(const char* text, int32_t codePage);
BASALT_EXPORT char* strCopyWString(const char16_t* text, int32_t codePage);
/* The number a wide text starts with (C locale), 0.0 when there is none. */
BASALT_EXPORT double watof(const char16_t* text);

#ifdef __cplusplus
}
#endif

#endif
