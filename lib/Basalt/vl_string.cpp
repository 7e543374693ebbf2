// Text-to-number conversion with the suite's overflow rules, and allocating copies.
#include "vl_string.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <type_traits>

namespace {

bool isBlank(char32_t c)
{
    // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. The test does
    // not depend on the locale.
    return c == ' ' || (c >= 9 && c <= 13);
}

int digitValue(char32_t c)
{
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A') + 10;
    // Larger than any digit of base 36 ('z' is 35), so the terminator or any other character ends
    // the digit loop in convert.
    return 99;
}

// One rule for narrow and wide text, 32 and 64 bits. Signed results are handed back as their
// two's-complement bit pattern.
template <typename Unsigned, typename Char>
Unsigned convert(const Char* text, int32_t base, bool unsignedMode)
{
    using Signed = std::make_signed_t<Unsigned>;
    constexpr Unsigned kAllOnes = std::numeric_limits<Unsigned>::max();
    constexpr auto kSignedMax = static_cast<Unsigned>(std::numeric_limits<Signed>::max());
    // Computed in the unsigned type, so nothing overflows: for 32 bits 0x7FFFFFFF + 1 is
    // 0x80000000.
    constexpr Unsigned kSignedMinBits = kSignedMax + 1; // also the magnitude of the minimum
    if (!text)
        return 0;
    const Char* p = text;
    while (isBlank(static_cast<char32_t>(*p)))
        ++p;
    bool negative = false;
    // One sign at most is taken; in "--5" the second '-' is no digit and the result is 0.
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (base == 0) {
        // p[1] is looked at only after p[0] proved to be '0', so the read cannot pass the
        // terminator.
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            base = 16;
            p += 2;
        } else if (p[0] == '0') {
            base = 8;
            // The zero only selects octal. For "08" the loop then stops at once, since 8 is no
            // octal digit, and gives 0.
            ++p;
        } else {
            base = 10;
        }
    } else if (base == 16 && p[0] == '0' && p[1] == 'x') {
        p += 2;
    }
    // Must come before the divisions below, which need a base other than zero.
    if (base < 2 || base > 36)
        return 0;

    const auto ubase = static_cast<Unsigned>(base);
    // The largest value that can still be multiplied by the base. For 32 bits and base 10 it is
    // 429496729 with a last digit of at most 5, so 4294967295 passes and 4294967296 is caught
    // before the product could wrap.
    const Unsigned limit = kAllOnes / ubase;
    const Unsigned lastDigitLimit = kAllOnes % ubase;
    Unsigned value = 0;
    for (;; ++p) {
        const int digit = digitValue(static_cast<char32_t>(*p));
        if (digit >= base)
            break;
        if (value > limit || (value == limit && static_cast<Unsigned>(digit) > lastDigitLimit)) {
            // An overflow ends the conversion at once, and in unsigned mode the sign no longer
            // matters.
            if (unsignedMode)
                return kAllOnes;
            return negative ? kSignedMinBits : kSignedMax;
        }
        value = value * ubase + static_cast<Unsigned>(digit);
    }
    if (unsignedMode)
        return negative ? static_cast<Unsigned>(Unsigned{0} - value) : value;
    // A negative number may be one larger in magnitude than a positive one. In 32 bits
    // "-2147483648" gives 0x80000000 exactly, and "-3000000000", which fits the unsigned
    // accumulator, saturates to the same pattern.
    if (negative)
        return value <= kSignedMinBits ? static_cast<Unsigned>(Unsigned{0} - value) : kSignedMinBits;
    return value <= kSignedMax ? value : kSignedMax;
}

template <typename Char>
size_t length(const Char* text)
{
    // Counts code units without the terminator, so a surrogate pair counts as two.
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

extern "C" {

uint32_t vl_string_convertStringToULong(const char* text, int32_t base, int unsignedMode)
{
    return convert<uint32_t>(text, base, unsignedMode != 0);
}

uint32_t vl_string_convertWStringToULong(const char16_t* text, int32_t base, int unsignedMode)
{
    return convert<uint32_t>(text, base, unsignedMode != 0);
}

uint64_t vl_string_convertStringToUInt64(const char* text, int32_t base, int unsignedMode)
{
    return convert<uint64_t>(text, base, unsignedMode != 0);
}

uint64_t vl_string_convertWStringToUInt64(const char16_t* text, int32_t base, int unsignedMode)
{
    return convert<uint64_t>(text, base, unsignedMode != 0);
}

uint32_t vl_string_convertToULong(void)
{
    return 0;
}

uint64_t vl_string_convertToUInt64(void)
{
    return 0;
}

char* strCopyString(const char* text)
{
    // strdup must not be given null, so a null text yields null, which looks the same as a failed
    // allocation.
    return text ? strdup(text) : nullptr;
}

char16_t* wcsCopyWString(const char16_t* text)
{
    if (!text)
        return nullptr;
    const size_t n = length(text);
    auto* copy = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
    if (copy)
        std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
    return copy;
}

char16_t* wcsCopyString(const char* text, int32_t codePage)
{
    // Null counts as empty text here and gives an allocated empty copy, unlike wcsCopyWString,
    // which returns null for it.
    const size_t n = text ? std::strlen(text) : 0;
    // No encoding yields more UTF-16 units than it has bytes.
    auto* copy = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
    if (!copy)
        return nullptr;
    const int converted = n ? vl_mbstowcs(copy, text, n + 1, codePage) : 0;
    // A failed conversion returns -1, which must not become an index; ending the text at 0 also
    // hides anything partly written.
    copy[converted > 0 ? converted : 0] = 0;
    return copy;
}

char* strCopyWString(const char16_t* text, int32_t codePage)
{
    int needed = 0;
    if (text && text[0]) {
        // The first pass only counts bytes, so the allocation fits exactly; the second pass below
        // writes them.
        needed = vl_wcstombs(nullptr, text, 0, codePage);
        // A single zero byte from the heap, so the caller can free this empty text like any other
        // result.
        if (needed < 0)
            return static_cast<char*>(std::calloc(1, 1));
    }
    auto* copy = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1));
    if (!copy)
        return nullptr;
    // A second pass that disagrees with the count leaves the content unreliable, so the copy
    // becomes empty.
    if (needed > 0 && vl_wcstombs(copy, text, static_cast<size_t>(needed) + 1, codePage) != needed)
        needed = 0;
    copy[needed] = 0;
    return copy;
}

double watof(const char16_t* text)
{
    char* narrow = strCopyWString(text, 0);
    if (!narrow)
        return 0.0;
    // Numbers in the suite's files always use a decimal point, whatever the user's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // Text after the number is ignored, and the empty copy of an unconvertible text gives 0.0.
    // Without the C locale object the current locale's decimal separator applies.
    const double value = cLocale ? strtod_l(narrow, nullptr, cLocale) : std::strtod(narrow, nullptr);
    std::free(narrow);
    return value;
}

} // extern "C"
