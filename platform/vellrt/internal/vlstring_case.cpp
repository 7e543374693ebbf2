// Simple one-to-one case mapping for the scripts the suite's song texts use: Latin (Basic,
// Latin-1, Extended-A, the common part of Extended-B, Extended Additional), Greek, Cyrillic,
// Armenian and full-width Latin. Characters whose case changes length (German sharp s) keep
// their form; that is what a UTF-16 code-unit mapping can offer.
#include <vellrt/vlstring.h>

namespace vell {

namespace {

struct Range {
    char16_t first;
    char16_t last;
    int delta;     // lower = upper + delta for uppers in range
    bool alternate; // pairs: even upper, odd lower (or the range's own parity)
};

// Upper-case ranges. For alternating ranges the upper is at the parity of 'first'.
constexpr Range kUpperRanges[] = {
    {0x0041, 0x005A, 32, false},
    {0x00C0, 0x00D6, 32, false},
    {0x00D8, 0x00DE, 32, false},
    {0x0100, 0x012F, 1, true},
    {0x0132, 0x0137, 1, true},
    {0x0139, 0x0148, 1, true},
    {0x014A, 0x0177, 1, true},
    {0x0179, 0x017E, 1, true},
    {0x01CD, 0x01DC, 1, true},
    {0x01DE, 0x01EF, 1, true},
    {0x01F8, 0x021F, 1, true},
    {0x0222, 0x0233, 1, true},
    {0x0386, 0x0386, 38, false},
    {0x0388, 0x038A, 37, false},
    {0x038C, 0x038C, 64, false},
    {0x038E, 0x038F, 63, false},
    {0x0391, 0x03A1, 32, false},
    {0x03A3, 0x03AB, 32, false},
    {0x03D8, 0x03EF, 1, true},
    {0x0400, 0x040F, 80, false},
    {0x0410, 0x042F, 32, false},
    {0x0460, 0x0481, 1, true},
    {0x048A, 0x04BF, 1, true},
    {0x04C1, 0x04CE, 1, true},
    {0x04D0, 0x052F, 1, true},
    {0x0531, 0x0556, 48, false},
    {0x1E00, 0x1E95, 1, true},
    {0x1EA0, 0x1EFF, 1, true},
    {0xFF21, 0xFF3A, 32, false},
};

bool inUpperRange(const Range& r, char16_t c)
{
    if (c < r.first || c > r.last)
        return false;
    return !r.alternate || ((c - r.first) % 2 == 0);
}

bool inLowerRange(const Range& r, char16_t c)
{
    int upper = c - r.delta;
    if (upper < r.first || upper > r.last)
        return false;
    return !r.alternate || ((upper - r.first) % 2 == 0);
}

} // namespace

char16_t vl_toLowerChar(char16_t c) noexcept
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    switch (c) {
    case 0x0130: return u'i';    // capital I with dot
    case 0x0178: return 0x00FF;  // Y with diaeresis
    case 0x04C0: return 0x04CF;  // palochka
    case 0x1E9E: return 0x00DF;  // capital sharp s
    default: break;
    }
    for (const Range& r : kUpperRanges)
        if (inUpperRange(r, c))
            return static_cast<char16_t>(c + r.delta);
    return c;
}

char16_t vl_toUpperChar(char16_t c) noexcept
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    switch (c) {
    case 0x00B5: return 0x039C;  // micro sign
    case 0x00FF: return 0x0178;
    case 0x0131: return u'I';    // dotless i
    case 0x017F: return u'S';    // long s
    case 0x03C2: return 0x03A3;  // final sigma
    case 0x04CF: return 0x04C0;
    default: break;
    }
    for (const Range& r : kUpperRanges)
        if (inLowerRange(r, c))
            return static_cast<char16_t>(c - r.delta);
    return c;
}

char16_t vl_foldCaseChar(char16_t c) noexcept
{
    switch (c) {
    case 0x00B5: return 0x03BC;
    case 0x017F: return u's';
    case 0x03C2: return 0x03C3;
    case 0x0131: return u'i';
    default: return vl_toLowerChar(c);
    }
}

} // namespace vell
