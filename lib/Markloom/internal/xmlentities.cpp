// Entity and character reference decoding: the five predefined entities and numeric
// references. Nothing else is expanded, so no document can make the decoder grow text
// beyond the size of its input (no entity definitions, no expansion bombs).
#include "xmlentities.h"

#include "xmlunicode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>

namespace xml::internal {
namespace {

template <class CharT>
bool startsWith(const CharT* p, const CharT* end, std::string_view ascii) {
    if (static_cast<size_t>(end - p) < ascii.size())
        return false;
    for (size_t i = 0; i < ascii.size(); ++i)
        if (static_cast<char16_t>(p[i]) != static_cast<char16_t>(ascii[i]))
            return false;
    return true;
}

int digitValue(char16_t c, int base) {
    int value;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else
        return -1;
    return value < base ? value : -1;
}

// A named entity: the character and the length of "&name;", or 0 when none starts at p.
template <class CharT>
size_t namedEntity(const CharT* p, const CharT* end, char16_t& character) {
    // Dispatch on the first letter so that the common case costs one comparison.
    switch (p + 1 < end ? p[1] : CharT(0)) {
    case 'a':
        if (startsWith(p, end, "&amp;")) {
            character = u'&';
            return 5;
        }
        if (startsWith(p, end, "&apos;")) {
            character = u'\'';
            return 6;
        }
        return 0;
    case 'l':
        character = u'<';
        return startsWith(p, end, "&lt;") ? 4 : 0;
    case 'g':
        character = u'>';
        return startsWith(p, end, "&gt;") ? 4 : 0;
    case 'q':
        character = u'"';
        return startsWith(p, end, "&quot;") ? 6 : 0;
    default:
        return 0;
    }
}

// Decodes the reference at p (an "&") or writes the "&" itself; returns the position after.
template <class CharT>
const CharT* referenceOrAmpersand(const CharT* p, const CharT* end, char16_t*& dst) {
    if (const CharT* next = decodeReference(p, end, dst))
        return next;
    *dst++ = u'&';
    return p + 1;
}

} // namespace

template <class CharT>
const CharT* decodeReference(const CharT* p, const CharT* end, char16_t*& dst) {
    const CharT* q = p + 1;
    if (q < end && *q == '#') {
        ++q;
        int base = 10;
        if (q < end && *q == 'x') {
            base = 16;
            ++q;
        }
        const CharT* digits = q;
        char32_t cp = 0;
        int value;
        while (q < end && (value = digitValue(static_cast<char16_t>(*q), base)) >= 0) {
            cp = cp * base + static_cast<char32_t>(value);
            if (cp > 0x10FFFF)
                return nullptr;  // also stops the accumulator from overflowing
            ++q;
        }
        if (q == digits || q >= end || *q != ';')
            return nullptr;
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
            return nullptr;
        dst = putCodePoint(dst, cp);
        return q + 1;
    }
    char16_t character;
    const size_t length = namedEntity(p, end, character);
    if (length == 0)
        return nullptr;
    *dst++ = character;
    return p + length;
}

template <class CharT>
const CharT* decodeReference(const CharT* p, const CharT* end, std::u16string& out) {
    char16_t units[2];
    char16_t* dst = units;
    const CharT* next = decodeReference(p, end, dst);
    if (next)
        out.append(units, static_cast<size_t>(dst - units));
    return next;
}

namespace {

// Keeps the 16-bit lanes of an eight-lane vector whose bits are set in the index, packed to
// the front: for each of the 256 masks, the byte pairs to take and how many lanes they are
// (the baseline has no popcount instruction).
struct KeepLanesTable {
    alignas(16) unsigned char shuffle[256][16] = {};
    unsigned char lanes[256] = {};
    constexpr KeepLanesTable() {
        for (int mask = 0; mask < 256; ++mask) {
            int out = 0;
            for (int lane = 0; lane < 8; ++lane) {
                if (mask & (1 << lane)) {
                    shuffle[mask][out++] = static_cast<unsigned char>(2 * lane);
                    shuffle[mask][out++] = static_cast<unsigned char>(2 * lane + 1);
                }
            }
            lanes[mask] = static_cast<unsigned char>(out / 2);
            while (out < 16)
                shuffle[mask][out++] = 0x80;  // zero
        }
    }
};
constexpr KeepLanesTable kKeepLanes;

// Text beyond ASCII is mostly a character every few words (curly quotes, apostrophes and
// dashes in English; accents in other Latin scripts): taking each of them out of the
// sixteen-byte loop alone costs a mispredicted branch or two apiece, more than all the ASCII
// around it. A window converts the characters that start in the sixteen bytes at p in one
// step when each is ASCII, a two-byte sequence (C2..DF lead) or a three-byte one (not
// overlong, not a surrogate); a sequence that starts in the last two bytes reads its
// continuation bytes beyond them, and the next window skips those (`tails`, bit i for its
// byte i). Anything else (four-byte sequences, stray bytes, "&") goes the byte-wise way.
// Windows always advance by sixteen bytes, so the next load never waits for this one's result.
struct Window {
    uint32_t tails = 0;  // 0, 0b01 or 0b11
};

// Writes the units of the lanes whose bits are set in `keep` (eight bits) at dst, packed.
[[gnu::target("ssse3")]] inline void storeKept(__m128i units, uint32_t keep, char16_t*& dst) {
    const auto* shuffle = reinterpret_cast<const __m128i*>(kKeepLanes.shuffle[keep]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(units, _mm_load_si128(shuffle)));
    dst += kKeepLanes.lanes[keep];
}

// p has eighteen bytes left in the range and may be read 32 bytes on; `chunk` holds its first
// sixteen, `high` and `ampersands` mark their bytes of 0x80 and above and their "&"s to
// decode. Writes the characters at dst and returns true, or returns false (writing nothing)
// when a byte is anything else.
[[gnu::target("ssse3")]] inline bool convertWindow(const unsigned char* p, __m128i chunk, uint32_t high,
                                                  uint32_t ampersands, Window& window, char16_t*& dst) {
    const auto bytes = [](int value) { return _mm_set1_epi8(static_cast<char>(value)); };
    const auto mask = [](__m128i lanes) { return static_cast<uint32_t>(_mm_movemask_epi8(lanes)); };
    const auto select = [](__m128i lanes, __m128i value) { return _mm_and_si128(lanes, value); };
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i afterNext = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    const uint32_t continuation = mask(_mm_cmpeq_epi8(_mm_and_si128(chunk, bytes(0xC0)), bytes(0x80)));
    // Bits 16 and 17: bytes 16 and 17, which only the last sequences may reach into.
    const uint32_t continuationBeyond =
        (mask(_mm_cmpeq_epi8(_mm_and_si128(afterNext, bytes(0xC0)), bytes(0x80))) >> 14) << 16;
    const __m128i isTwo = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_and_si128(chunk, bytes(0xFE)), bytes(0xC0)),
                                           _mm_cmpeq_epi8(_mm_and_si128(chunk, bytes(0xE0)), bytes(0xC0)));
    // After E0 the second byte must be A0..BF (else the form is overlong), after ED 80..9F
    // (else a surrogate): for a continuation byte, whether its bit 5 is set.
    const __m128i secondHigh = _mm_cmpeq_epi8(_mm_and_si128(next, bytes(0x20)), bytes(0x20));
    const __m128i unfit = _mm_or_si128(_mm_andnot_si128(secondHigh, _mm_cmpeq_epi8(chunk, bytes(0xE0))),
                                       _mm_and_si128(secondHigh, _mm_cmpeq_epi8(chunk, bytes(0xED))));
    const __m128i isThree = _mm_andnot_si128(unfit, _mm_cmpeq_epi8(_mm_and_si128(chunk, bytes(0xF0)), bytes(0xE0)));
    const uint32_t twoByteLeads = mask(isTwo);
    const uint32_t threeByteLeads = mask(isThree);
    const uint32_t expected = window.tails | (twoByteLeads << 1) | (threeByteLeads << 1) | (threeByteLeads << 2);
    if (continuation != (expected & 0xFFFF) || (continuationBeyond & expected) != (expected & ~0xFFFFu)
        || high != ((twoByteLeads | threeByteLeads | expected) & 0xFFFF) || ampersands)
        return false;
    // Each position's unit as if a sequence started there, its low and high bytes apart so
    // that all sixteen positions are worked at once: a three-byte sequence 1110aaaa 10bbbbcc
    // 10dddddd is aaaabbbb ccdddddd, a two-byte one 110aaabb 10cccccc is 00000aaa bbcccccc.
    // (Shifts work on 16-bit lanes; each is masked to the bits that stay within their byte.)
    const __m128i payload = _mm_and_si128(next, bytes(0x3F));
    const __m128i lastPayload = _mm_and_si128(afterNext, bytes(0x3F));
    const __m128i twoLead = _mm_and_si128(chunk, bytes(0x1F));
    const __m128i low = _mm_or_si128(
        _mm_or_si128(select(isThree, _mm_or_si128(_mm_and_si128(_mm_slli_epi16(payload, 6), bytes(0xC0)), lastPayload)),
                     select(isTwo, _mm_or_si128(_mm_and_si128(_mm_slli_epi16(twoLead, 6), bytes(0xC0)), payload))),
        _mm_andnot_si128(_mm_or_si128(isTwo, isThree), chunk));
    const __m128i highByte = _mm_or_si128(
        select(isThree, _mm_or_si128(_mm_and_si128(_mm_slli_epi16(chunk, 4), bytes(0xF0)),
                                     _mm_and_si128(_mm_srli_epi16(payload, 2), bytes(0x0F)))),
        select(isTwo, _mm_and_si128(_mm_srli_epi16(twoLead, 2), bytes(0x07))));
    const uint32_t keep = ~continuation;
    storeKept(_mm_unpacklo_epi8(low, highByte), keep & 0xFF, dst);
    storeKept(_mm_unpackhi_epi8(low, highByte), (keep >> 8) & 0xFF, dst);
    window.tails = expected >> 16;
    return true;
}

// Lambdas would not take their function's target: these name the operations the wide window
// repeats.
[[gnu::target("avx2")]] inline __m256i wideBytes(int value) {
    return _mm256_set1_epi8(static_cast<char>(value));
}
[[gnu::target("avx2")]] inline uint32_t wideMask(__m256i lanes) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
}
[[gnu::target("avx2")]] inline __m256i wideSelect(__m256i lanes, __m256i value) {
    return _mm256_and_si256(lanes, value);
}
[[gnu::target("avx2")]] inline __m256i wideHasBits(__m256i lanes, int bits, int value) {
    return _mm256_cmpeq_epi8(_mm256_and_si256(lanes, wideBytes(bits)), wideBytes(value));
}

// The window over 32 bytes with AVX2, for processors that have it: twice the characters of
// the narrow window for about the same instructions, as every step but the four stores stays
// within its 16-byte half. The range may end inside the window: `inRange` has a bit for each
// of the window's bytes (and of bytes 32 and 33) that lie in it, the window converts those
// alone and fails when a sequence reaches past them. p may be read 34 bytes on, and dst has
// room for eight units more than the characters converted.
[[gnu::target("avx2")]] inline bool convertWideWindow(const unsigned char* p, __m256i chunk, uint32_t high,
                                                     uint64_t inRange, Window& window, char16_t*& dst) {
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i afterNext = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
    const uint32_t chunkInRange = static_cast<uint32_t>(inRange);
    const uint32_t continuation = wideMask(wideHasBits(chunk, 0xC0, 0x80)) & chunkInRange;
    // Bits 32 and 33: bytes 32 and 33, which only the last sequences may reach into.
    const uint64_t continuationBeyond = uint64_t(wideMask(wideHasBits(afterNext, 0xC0, 0x80)) >> 30) << 32;
    const __m256i isTwo = _mm256_andnot_si256(wideHasBits(chunk, 0xFE, 0xC0), wideHasBits(chunk, 0xE0, 0xC0));
    // After E0 the second byte must be A0..BF (else the form is overlong), after ED 80..9F
    // (else a surrogate): for a continuation byte, whether its bit 5 is set.
    const __m256i secondHigh = wideHasBits(next, 0x20, 0x20);
    const __m256i unfit = _mm256_or_si256(_mm256_andnot_si256(secondHigh, _mm256_cmpeq_epi8(chunk, wideBytes(0xE0))),
                                          _mm256_and_si256(secondHigh, _mm256_cmpeq_epi8(chunk, wideBytes(0xED))));
    const __m256i isThree = _mm256_andnot_si256(unfit, wideHasBits(chunk, 0xF0, 0xE0));
    const uint64_t twoByteLeads = wideMask(isTwo) & chunkInRange;
    const uint64_t threeByteLeads = wideMask(isThree) & chunkInRange;
    const uint64_t expected = window.tails | (twoByteLeads << 1) | (threeByteLeads << 1) | (threeByteLeads << 2);
    constexpr uint64_t kInChunk = 0xFFFFFFFFu;
    if (continuation != (expected & kInChunk) || (continuationBeyond & expected) != (expected & ~kInChunk)
        || (expected & ~inRange) || high != ((twoByteLeads | threeByteLeads | expected) & chunkInRange))
        return false;
    // As in the narrow window: each position's unit as if a sequence started there.
    const __m256i payload = _mm256_and_si256(next, wideBytes(0x3F));
    const __m256i lastPayload = _mm256_and_si256(afterNext, wideBytes(0x3F));
    const __m256i twoLead = _mm256_and_si256(chunk, wideBytes(0x1F));
    const __m256i threeLow =
        _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(payload, 6), wideBytes(0xC0)), lastPayload);
    const __m256i twoLow = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(twoLead, 6), wideBytes(0xC0)), payload);
    const __m256i low = _mm256_or_si256(_mm256_or_si256(wideSelect(isThree, threeLow), wideSelect(isTwo, twoLow)),
                                        _mm256_andnot_si256(_mm256_or_si256(isTwo, isThree), chunk));
    const __m256i threeHigh = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(chunk, 4), wideBytes(0xF0)),
                                              _mm256_and_si256(_mm256_srli_epi16(payload, 2), wideBytes(0x0F)));
    const __m256i twoHigh = _mm256_and_si256(_mm256_srli_epi16(twoLead, 2), wideBytes(0x07));
    const __m256i highByte = _mm256_or_si256(wideSelect(isThree, threeHigh), wideSelect(isTwo, twoHigh));
    // The unpacks interleave within each 16-byte half: bytes 0-7 and 16-23 in the first,
    // 8-15 and 24-31 in the second.
    const __m256i first = _mm256_unpacklo_epi8(low, highByte);
    const __m256i second = _mm256_unpackhi_epi8(low, highByte);
    const uint32_t keep = ~continuation & chunkInRange;
    storeKept(_mm256_castsi256_si128(first), keep & 0xFF, dst);
    storeKept(_mm256_castsi256_si128(second), (keep >> 8) & 0xFF, dst);
    storeKept(_mm256_extracti128_si256(first, 1), (keep >> 16) & 0xFF, dst);
    storeKept(_mm256_extracti128_si256(second, 1), keep >> 24, dst);
    window.tails = static_cast<uint32_t>(expected >> 32);
    return true;
}

// Converts up to 32 bytes at p, of which `left` (at least one) are in the range, in one step
// when they hold no "&" to decode and no character the windows leave to the narrow steps, and
// returns how many it took; returns 0, writing nothing, otherwise. p may be read 34 bytes on;
// dst has room for `left` units and the conversion slack more. Once a run has shown a byte
// beyond ASCII it stays with windows (see the narrow loop).
template <bool kReferences>
[[gnu::target("avx2")]] inline size_t convertWideStep(const unsigned char* p, size_t left, Window& window,
                                                     bool& windows, char16_t*& dst) {
    const uint64_t inRange = left >= 34 ? ~uint64_t(0) : (uint64_t(1) << left) - 1;
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if constexpr (kReferences) {
        if (wideMask(_mm256_cmpeq_epi8(chunk, wideBytes('&'))) & static_cast<uint32_t>(inRange))
            return 0;
    }
    const uint32_t high = wideMask(chunk) & static_cast<uint32_t>(inRange);
    windows |= high != 0;
    if (!windows && window.tails == 0 && left >= 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(chunk)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16),
                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(chunk, 1)));
        dst += 32;
        return 32;
    }
    if (!convertWideWindow(p, chunk, high, inRange, window, dst))
        return 0;
    return std::min<size_t>(left, 32);
}

// The window over 64 bytes with AVX-512 (byte masks and the compressing moves), for processors
// that have them: the masks come from compares straight into mask registers, each half's
// units are packed by one compressing move, and the stores write only what was kept, so the
// range may end anywhere in the window. `inRange` marks the window's bytes in the range;
// `beyondInRange` bytes 64 and 65. p may be read 66 bytes on.
#define MARKLOOM_AVX512 "avx512f,avx512bw,avx512vl,avx512vbmi2,bmi2,popcnt"
[[gnu::target(MARKLOOM_AVX512)]] inline __m512i widestBytes(int value) {
    return _mm512_set1_epi8(static_cast<char>(value));
}
[[gnu::target(MARKLOOM_AVX512)]] inline uint64_t widestHasBits(__m512i lanes, int bits, int value) {
    return _mm512_cmpeq_epi8_mask(_mm512_and_si512(lanes, widestBytes(bits)), widestBytes(value));
}

[[gnu::target(MARKLOOM_AVX512)]] inline bool convertWidestWindow(const unsigned char* p, __m512i chunk, uint64_t high,
                                                               uint64_t inRange, uint32_t beyondInRange,
                                                               Window& window, char16_t*& dst) {
    const __m512i next = _mm512_loadu_si512(p + 1);
    const __m512i afterNext = _mm512_loadu_si512(p + 2);
    const uint64_t continuation = widestHasBits(chunk, 0xC0, 0x80) & inRange;
    // Bits 0 and 1: bytes 64 and 65, which only the last sequences may reach into.
    const uint32_t continuationBeyond = static_cast<uint32_t>(widestHasBits(afterNext, 0xC0, 0x80) >> 62);
    const uint64_t secondHigh = widestHasBits(next, 0x20, 0x20);
    const uint64_t unfit = (~secondHigh & _mm512_cmpeq_epi8_mask(chunk, widestBytes(0xE0)))
                           | (secondHigh & _mm512_cmpeq_epi8_mask(chunk, widestBytes(0xED)));
    const uint64_t twoByteLeads = widestHasBits(chunk, 0xE0, 0xC0) & ~widestHasBits(chunk, 0xFE, 0xC0) & inRange;
    const uint64_t threeByteLeads = widestHasBits(chunk, 0xF0, 0xE0) & ~unfit & inRange;
    const uint64_t expected = window.tails | (twoByteLeads << 1) | (threeByteLeads << 1) | (threeByteLeads << 2);
    const uint32_t expectedBeyond =
        static_cast<uint32_t>((twoByteLeads >> 63) | (threeByteLeads >> 63) | (threeByteLeads >> 62));
    if (continuation != (expected & inRange) || (expected & ~inRange) || (expectedBeyond & ~beyondInRange)
        || (continuationBeyond & expectedBeyond) != expectedBeyond
        || high != ((twoByteLeads | threeByteLeads | expected) & inRange))
        return false;
    // As in the narrow window: each position's unit as if a sequence started there.
    const __m512i payload = _mm512_and_si512(next, widestBytes(0x3F));
    const __m512i lastPayload = _mm512_and_si512(afterNext, widestBytes(0x3F));
    const __m512i twoLead = _mm512_and_si512(chunk, widestBytes(0x1F));
    const __m512i threeLow = _mm512_or_si512(_mm512_and_si512(_mm512_slli_epi16(payload, 6), widestBytes(0xC0)), lastPayload);
    const __m512i twoLow = _mm512_or_si512(_mm512_and_si512(_mm512_slli_epi16(twoLead, 6), widestBytes(0xC0)), payload);
    const __m512i threeHigh = _mm512_or_si512(_mm512_and_si512(_mm512_slli_epi16(chunk, 4), widestBytes(0xF0)),
                                              _mm512_and_si512(_mm512_srli_epi16(payload, 2), widestBytes(0x0F)));
    const __m512i twoHigh = _mm512_and_si512(_mm512_srli_epi16(twoLead, 2), widestBytes(0x07));
    __m512i low = _mm512_mask_mov_epi8(chunk, twoByteLeads, twoLow);
    low = _mm512_mask_mov_epi8(low, threeByteLeads, threeLow);
    __m512i highByte = _mm512_maskz_mov_epi8(twoByteLeads, twoHigh);
    highByte = _mm512_mask_mov_epi8(highByte, threeByteLeads, threeHigh);
    const uint64_t keep = ~continuation & inRange;
    for (int half = 0; half < 2; ++half) {
        const __m512i units = _mm512_or_si512(
            _mm512_cvtepu8_epi16(half ? _mm512_maskz_extracti64x4_epi64(0xFF, low, 1) : _mm512_maskz_extracti64x4_epi64(0xFF, low, 0)),
            _mm512_slli_epi16(_mm512_cvtepu8_epi16(half ? _mm512_maskz_extracti64x4_epi64(0xFF, highByte, 1)
                                                         : _mm512_maskz_extracti64x4_epi64(0xFF, highByte, 0)), 8));
        const uint32_t kept = static_cast<uint32_t>(keep >> (32 * half));
        const int count = __builtin_popcount(kept);
        _mm512_mask_storeu_epi16(dst, _bzhi_u32(~0u, static_cast<unsigned>(count)), _mm512_maskz_compress_epi16(kept, units));
        dst += count;
    }
    window.tails = expectedBeyond;
    return true;
}

// As convertWideStep, over up to 64 bytes; p may be read 66 bytes on.
template <bool kReferences>
[[gnu::target(MARKLOOM_AVX512)]] inline size_t convertWidestStep(const unsigned char* p, size_t left, Window& window,
                                                               bool& windows, char16_t*& dst) {
    const uint64_t inRange = left >= 64 ? ~uint64_t(0) : _bzhi_u64(~uint64_t(0), static_cast<unsigned>(left));
    const uint32_t beyondInRange = left >= 66 ? 3 : left == 65 ? 1 : 0;
    const __m512i chunk = _mm512_loadu_si512(p);
    if constexpr (kReferences) {
        if (_mm512_cmpeq_epi8_mask(chunk, _mm512_set1_epi8('&')) & inRange)
            return 0;
    }
    const uint64_t high = _mm512_movepi8_mask(chunk) & inRange;
    windows |= high != 0;
    if (!windows && window.tails == 0 && left >= 64) {
        _mm512_storeu_si512(dst, _mm512_cvtepu8_epi16(_mm512_maskz_extracti64x4_epi64(0xFF, chunk, 0)));
        _mm512_storeu_si512(dst + 32, _mm512_cvtepu8_epi16(_mm512_maskz_extracti64x4_epi64(0xFF, chunk, 1)));
        dst += 64;
        return 64;
    }
    if (!convertWidestWindow(p, chunk, high, inRange, beyondInRange, window, dst))
        return 0;
    return std::min<size_t>(left, 64);
}

template <bool kReferences, bool kWindows, int kWideBytes>
[[gnu::always_inline]] inline char16_t* convertUtf8(char16_t* dst, const char* begin, const char* end,
                                                    const char* readable) {
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    const auto* limit = reinterpret_cast<const unsigned char*>(readable);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ampersand = _mm_set1_epi8('&');
    Window window;
    bool bytewise = false;  // after a window that failed: take the next character alone
    bool windows = false;
    const unsigned char* wideFrom = p;  // no wide step before: a narrow one must look closer
    while (p < stop) {
        if constexpr (kWideBytes > 0) {
            // A short ASCII run (an attribute's number, say) is cheaper in one narrow step.
            if (p >= wideFrom && limit - p >= kWideBytes + 2 && (stop - p >= kWideBytes || windows)) {
                size_t taken;
                if constexpr (kWideBytes == 64)
                    taken = convertWidestStep<kReferences>(p, size_t(stop - p), window, windows, dst);
                else
                    taken = convertWideStep<kReferences>(p, size_t(stop - p), window, windows, dst);
                if (taken) {
                    p += taken;
                    continue;
                }
                wideFrom = p + kWideBytes;
            }
        }
        if (limit - p >= 16) {
            // ASCII dominates XML: widen sixteen bytes at a time up to the first byte that
            // needs a closer look or the end of the range. Writing all sixteen units is safe:
            // the output is never ahead of the input, and a chunk that reaches past the range
            // writes into the caller's slack.
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const uint32_t high = static_cast<uint32_t>(_mm_movemask_epi8(chunk));
            uint32_t ampersands = 0;
            if constexpr (kReferences)
                ampersands = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, ampersand)));
            if constexpr (kWindows) {
                // Once a run has shown a byte beyond ASCII it stays with windows, which take
                // ASCII too: switching chunk by chunk would mispredict as often as not.
                windows |= high != 0;
                if (windows && !bytewise && stop - p >= 18 && limit - p >= 32
                    && convertWindow(p, chunk, high, ampersands, window, dst)) {
                    p += 16;
                    continue;
                }
                bytewise = false;
                if (window.tails) {
                    // Go on from the next character, past the bytes the last window took.
                    p += window.tails == 1 ? 1 : 2;
                    window.tails = 0;
                    bytewise = true;
                    continue;
                }
            }
            uint32_t special = high | ampersands;
            if (stop - p < 16)
                special |= ~uint32_t(0) << (stop - p);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(chunk, zero));
            if (special == 0) {
                p += 16;
                dst += 16;
                continue;
            }
            const int plain = std::countr_zero(special);
            p += plain;
            dst += plain;
        } else {
            if (window.tails) {
                p += window.tails == 1 ? 1 : 2;
                window.tails = 0;
                continue;
            }
            while (p < stop && *p < 0x80 && (!kReferences || *p != '&'))
                *dst++ = *p++;
        }
        if (p >= stop)
            break;
        const unsigned char byte = *p;
        if (byte < 0x80) {  // an "&"
            p = reinterpret_cast<const unsigned char*>(
                referenceOrAmpersand(reinterpret_cast<const char*>(p), end, dst));
            continue;
        }
        if (byte >= 0xC2 && byte <= 0xDF && stop - p >= 2 && (p[1] & 0xC0) == 0x80) {
            // Two-byte sequences (Latin accents) are the common case beyond ASCII.
            *dst++ = static_cast<char16_t>(((byte & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
            continue;
        }
        char32_t cp;
        const int length = utf8Sequence(p, stop, cp);
        if (length == 0) {
            *dst++ = windows1252Char(byte);
            ++p;
            continue;
        }
        p += length;
        dst = putCodePoint(dst, cp);
    }
    return dst;
}

template <bool kReferences>
[[gnu::target(MARKLOOM_AVX512), gnu::flatten]] char16_t* convertUtf8Widest(char16_t* dst, const char* begin,
                                                                          const char* end, const char* readable) {
    return convertUtf8<kReferences, true, 64>(dst, begin, end, readable);
}

template <bool kReferences>
[[gnu::target("avx2"), gnu::flatten]] char16_t* convertUtf8Wide(char16_t* dst, const char* begin, const char* end,
                                                               const char* readable) {
    return convertUtf8<kReferences, true, 32>(dst, begin, end, readable);
}

template <bool kReferences>
[[gnu::target("ssse3"), gnu::flatten]] char16_t* convertUtf8WithWindows(char16_t* dst, const char* begin,
                                                                       const char* end, const char* readable) {
    return convertUtf8<kReferences, true, 0>(dst, begin, end, readable);
}

template <bool kReferences>
char16_t* convertUtf8Plain(char16_t* dst, const char* begin, const char* end, const char* readable) {
    return convertUtf8<kReferences, false, 0>(dst, begin, end, readable);
}

// Every x86-64 processor of the last fifteen years has SSSE3 and most of the last ten AVX2;
// the baseline promises neither. The processor is examined here first: this runs among static
// initialisers, which may come before the runtime's own examination. Until it has run, text
// takes the plain path.
const Utf8Path kBestUtf8Path = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")
        && __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2"))
        return Utf8Path::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return Utf8Path::Avx2;
    return __builtin_cpu_supports("ssse3") ? Utf8Path::Ssse3 : Utf8Path::Plain;
}();

} // namespace

Utf8Path bestUtf8Path() {
    return kBestUtf8Path;
}

char16_t* convertInto(Utf8Path path, char16_t* dst, const char* begin, const char* end, const char* readable,
                      bool references) {
    switch (std::min(path, kBestUtf8Path)) {
    case Utf8Path::Avx512:
        return references ? convertUtf8Widest<true>(dst, begin, end, readable)
                          : convertUtf8Widest<false>(dst, begin, end, readable);
    case Utf8Path::Avx2:
        return references ? convertUtf8Wide<true>(dst, begin, end, readable)
                          : convertUtf8Wide<false>(dst, begin, end, readable);
    case Utf8Path::Ssse3:
        return references ? convertUtf8WithWindows<true>(dst, begin, end, readable)
                          : convertUtf8WithWindows<false>(dst, begin, end, readable);
    case Utf8Path::Plain:
        break;
    }
    return references ? convertUtf8Plain<true>(dst, begin, end, readable)
                      : convertUtf8Plain<false>(dst, begin, end, readable);
}

char16_t* convertInto(char16_t* dst, const char* begin, const char* end, const char* readable,
                      bool references) {
    return convertInto(kBestUtf8Path, dst, begin, end, readable, references);
}

char16_t* convertInto(char16_t* dst, const char16_t* begin, const char16_t* end,
                      const char16_t*, bool references) {
    const char16_t* p = begin;
    while (p < end) {
        const char16_t* run = references ? std::find(p, end, u'&') : end;
        std::memcpy(dst, p, static_cast<size_t>(run - p) * sizeof(char16_t));
        dst += run - p;
        p = run;
        if (p < end)
            p = referenceOrAmpersand(p, end, dst);
    }
    return dst;
}

template <class CharT>
vell::VLString convertText(const CharT* begin, const CharT* end, const CharT* readable,
                           bool references) {
    if constexpr (sizeof(CharT) == 2) {
        if (!references || std::find(begin, end, u'&') == end)
            return vell::VLString(begin, static_cast<size_t>(end - begin));
    }
    const size_t count = static_cast<size_t>(end - begin);
    if (count <= kShortText && readable - end >= static_cast<std::ptrdiff_t>(kConvertSlack)) {
        // Short text (most names and values) fits the string's own buffer: convert on the
        // stack, where the whole chunk may be written.
        char16_t units[kShortText + kConvertSlack];
        const char16_t* last = convertInto(units, begin, end, readable, references);
        return vell::VLString(units, static_cast<size_t>(last - units));
    }
    // Converted straight into the result: UTF-16 never has more units than the source has
    // code units, so the string is cut to what was written without a second copy. Reading
    // stops at the end of the range, so nothing is written past it.
    std::u16string result;
    result.resize(count);
    char16_t* last = convertInto(result.data(), begin, end, end, references);
    result.resize(static_cast<size_t>(last - result.data()));
    return vell::VLString(std::move(result));
}

template <class CharT>
void appendDecoded(std::u16string& out, const CharT* begin, const CharT* end) {
    const size_t base = out.size();
    out.resize(base + static_cast<size_t>(end - begin));
    char16_t* last = convertInto(out.data() + base, begin, end, end, true);
    out.resize(static_cast<size_t>(last - out.data()));
}

void appendRun(std::u16string& out, const char16_t* begin, const char16_t* end) {
    out.append(begin, end);
}

void appendRun(std::u16string& out, const char* begin, const char* end) {
    const size_t base = out.size();
    out.resize(base + static_cast<size_t>(end - begin));
    char16_t* last = convertInto(out.data() + base, begin, end, end, false);
    out.resize(static_cast<size_t>(last - out.data()));
}

template const char16_t* decodeReference(const char16_t*, const char16_t*, char16_t*&);
template const char* decodeReference(const char*, const char*, char16_t*&);
template const char16_t* decodeReference(const char16_t*, const char16_t*, std::u16string&);
template const char* decodeReference(const char*, const char*, std::u16string&);
template vell::VLString convertText(const char16_t*, const char16_t*, const char16_t*, bool);
template vell::VLString convertText(const char*, const char*, const char*, bool);
template void appendDecoded(std::u16string&, const char16_t*, const char16_t*);
template void appendDecoded(std::u16string&, const char*, const char*);

} // namespace xml::internal
