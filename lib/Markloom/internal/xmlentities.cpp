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

template <bool kReferences, bool kWindows>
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
    while (p < stop) {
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
[[gnu::target("ssse3"), gnu::flatten]] char16_t* convertUtf8WithWindows(char16_t* dst, const char* begin, const char* end,
                                                         const char* readable) {
    return convertUtf8<kReferences, true>(dst, begin, end, readable);
}

template <bool kReferences>
char16_t* convertUtf8Plain(char16_t* dst, const char* begin, const char* end, const char* readable) {
    return convertUtf8<kReferences, false>(dst, begin, end, readable);
}

// Every x86-64 processor of the last fifteen years has SSSE3; the baseline does not promise it.
// The processor is examined here first: this runs among static initialisers, which may come
// before the runtime's own examination. Until it has run, text takes the plain path.
const bool kHasSsse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

} // namespace

char16_t* convertInto(char16_t* dst, const char* begin, const char* end, const char* readable,
                      bool references) {
    if (kHasSsse3) {
        return references ? convertUtf8WithWindows<true>(dst, begin, end, readable)
                          : convertUtf8WithWindows<false>(dst, begin, end, readable);
    }
    return references ? convertUtf8Plain<true>(dst, begin, end, readable)
                      : convertUtf8Plain<false>(dst, begin, end, readable);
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
