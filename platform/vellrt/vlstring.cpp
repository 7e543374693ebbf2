// VLString: conversions, comparison, search, pieces and numbers.
#include <vellrt/vlstring.h>

#include <vellrt/vlexception.h>

#include "internal/vlstring_utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <limits>
#include <vector>

namespace vell {

namespace {

// Blanks are the space and the controls from tab (9) to carriage return (13). Wider spaces such as
// U+00A0 are not, so trimmed keeps them and the number readers stop at them.
bool isBlank(char16_t c)
{
    return c == u' ' || (c >= 9 && c <= 13);
}

// The Local 8-bit code set, or null when it is UTF-8 (or plain ASCII, read as UTF-8).
const char* local8BitCodeSet()
{
    // The answer follows the process's current locale, and the pointer belongs to the C library: a
    // later setlocale or nl_langinfo may overwrite it, so callers use it at once and do not store
    // it.
    const char* set = nl_langinfo(CODESET);
    if (!set || !*set || std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0
        || std::strcmp(set, "ANSI_X3.4-1968") == 0 || std::strcmp(set, "ASCII") == 0)
        return nullptr;
    return set;
}

// Converts with iconv; characters the target cannot hold become '?' (or U+FFFD).
std::string iconvConvert(const char* to, const char* from, const char* data, size_t size,
                         const char* replacement, size_t replacementSize, size_t unitSize)
{
    // A pair of code sets that iconv does not know gives an empty string, the same result as empty
    // input.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string out;
    std::vector<char> buffer(4096);
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    while (inLeft > 0) {
        char* o = buffer.data();
        size_t outLeft = buffer.size();
        // iconv moves in and inLeft past what it converted, also when it fails part way, so the
        // output is kept before the result is looked at. E2BIG only means that the buffer is full,
        // and the next round goes on from there.
        size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // An unconvertible or broken character: replace it and skip one unit.
            out.append(replacement, replacementSize);
            // Skipping at least one byte after a failure is what guarantees that the loop ends;
            // min keeps inLeft, which is unsigned, from wrapping at the end of the input.
            size_t skip = std::min(inLeft, unitSize);
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

// Orders by folded UTF-16 units, the first difference deciding. When one text is the beginning of
// the other the shorter comes first: "AB" against "abc" gives -1.
int toLowerCompare(const std::u16string& a, const std::u16string& b) noexcept
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = vl_foldCaseChar(a[i]);
        char16_t y = vl_foldCaseChar(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The caller makes sure that position + needle.size() does not pass the end of text; nothing is
// checked here. An empty needle matches.
bool equalNoCaseAt(const std::u16string& text, size_t position, const std::u16string& needle) noexcept
{
    for (size_t i = 0; i < needle.size(); ++i)
        if (vl_foldCaseChar(text[position + i]) != vl_foldCaseChar(needle[i]))
            return false;
    return true;
}

// The shared integer reader (see toInt in the header). Returns the magnitude read, with
// negative and overflow reported; limit is the largest magnitude the caller accepts.
struct ParsedInteger {
    uint64_t magnitude = 0;
    bool negative = false;
    // Once set, magnitude holds only the digits read before the overflow, so callers must test
    // this first.
    bool overflow = false;
    // Stays false for blank text, a lone sign or "0x" with nothing behind it, which is how callers
    // tell these from a real zero.
    bool digits = false;
    // True when only blanks follow the digits. "12 " passes; "12ab" in base 10 does not, though
    // its 12 is still returned.
    bool trailingOk = false;
};

// The 99 for anything else is above the highest base, 36, so the one test d >= base ends the
// number at foreign characters and at digits too large for the base.
int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    return 99;
}

// Steps run in a fixed order: blanks, sign, prefix, digits, blanks. The sign is only recorded, and
// limit bounds the magnitude without it, so each caller applies its own rule for negative numbers.
ParsedInteger parseInteger(const std::u16string& s, int base, uint64_t limit)
{
    ParsedInteger r;
    size_t i = 0, n = s.size();
    while (i < n && isBlank(s[i]))
        ++i;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        r.negative = s[i] == u'-';
        ++i;
    }
    // Base 0 picks the base from the prefix: "0x1F" is 31, "017" is 15, "17" is 17. In "08" the 8
    // is no octal digit, so reading stops after the 0 and the text is reported as not wholly a
    // number.
    if (base == 0) {
        if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
            base = 16;
            i += 2;
        } else if (i < n && s[i] == u'0') {
            base = 8;
            r.digits = true; // the "0" itself is a number
            ++i;
        } else {
            base = 10;
        }
    } else if (base == 16 && i + 1 < n && s[i] == u'0' && s[i + 1] == u'x') {
        i += 2;
    }
    // An unusable base leaves digits false, or trailingOk false at the least, so ok becomes false;
    // it also keeps the division by b below away from zero.
    if (base < 2 || base > 36)
        return r;
    const uint64_t b = static_cast<uint64_t>(base);
    for (; i < n; ++i) {
        int d = digitValue(s[i]);
        if (d >= base)
            break;
        r.digits = true;
        // Digits after an overflow are still consumed, so that trailingOk tells about what follows
        // the whole number.
        if (r.overflow)
            continue;
        // Tests before multiplying, since the product itself could wrap. With limit 4294967295 and
        // base 10, a magnitude of 429496729 may still take a 5 (4294967290 / 10 is 429496729) but
        // not a 6 (4294967289 / 10 is 429496728).
        if (r.magnitude > (limit - static_cast<uint64_t>(d)) / b)
            r.overflow = true;
        else
            r.magnitude = r.magnitude * b + static_cast<uint64_t>(d);
    }
    while (i < n && isBlank(s[i]))
        ++i;
    r.trailingOk = i == n;
    return r;
}

// Out of range values are clamped to the nearest end of T with ok false; text without digits gives
// 0 with ok false. ok may be null.
template <class T>
T toSigned(const std::u16string& s, bool* ok, int base)
{
    using U = std::make_unsigned_t<T>;
    const uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<T>::max());
    ParsedInteger r = parseInteger(s, base, std::numeric_limits<U>::max());
    // The negative side reaches one further: for int, 2147483648 fits with a minus sign and not
    // without one.
    bool fits = !r.overflow && r.magnitude <= maxPositive + (r.negative ? 1 : 0);
    if (ok)
        *ok = r.digits && r.trailingOk && fits;
    if (!fits)
        return r.negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    if (r.negative)
        return static_cast<T>(0 - static_cast<U>(r.magnitude)); // two's complement, no UB
    return static_cast<T>(r.magnitude);
}

// A minus sign is accepted and wraps modulo the type's range: "-1" as uint32_t gives 4294967295
// with ok true. A magnitude that is too large gives the maximum, whatever its sign.
template <class U>
U toUnsigned(const std::u16string& s, bool* ok, int base)
{
    ParsedInteger r = parseInteger(s, base, std::numeric_limits<U>::max());
    if (ok)
        *ok = r.digits && r.trailingOk && !r.overflow;
    if (r.overflow)
        return std::numeric_limits<U>::max();
    U value = static_cast<U>(r.magnitude);
    return r.negative ? static_cast<U>(0 - value) : value;
}

template <class T>
VLString integerText(T value)
{
    // The longest 64-bit value in decimal takes 20 characters, sign included, so to_chars cannot
    // run out of room. It writes no terminator, hence the explicit length.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return VLString(buffer, static_cast<size_t>(result.ptr - buffer));
}

} // namespace

// A null pointer gives an empty string, in this and the other pointer constructors.
VLString::VLString(const char* utf8)
{
    if (utf8)
        internal::utf8AppendTo(m_text, utf8, std::strlen(utf8));
}

VLString::VLString(const char* utf8, size_t byteCount)
{
    if (utf8)
        internal::utf8AppendTo(m_text, utf8, byteCount);
}

VLString::VLString(const std::string& utf8) { internal::utf8AppendTo(m_text, utf8.data(), utf8.size()); }
VLString::VLString(std::string_view utf8) { internal::utf8AppendTo(m_text, utf8.data(), utf8.size()); }

VLString::VLString(const char16_t* utf16)
{
    if (utf16)
        m_text = utf16;
}

// Copies exactly count units, zeros included, whereas the constructor without a count stops at the
// first zero. Neither checks that surrogates come in pairs.
VLString::VLString(const char16_t* utf16, size_t count)
{
    if (utf16)
        m_text.assign(utf16, count);
}

VLString VLString::fromUtf8(const char* data, size_t byteCount) { return VLString(data, byteCount); }

std::string VLString::toUtf8() const
{
    std::string out;
    // Two passes: the first measures and the second writes into the sized buffer. Both must treat
    // broken surrogates alike, or the write would not match the size.
    out.resize(internal::utf8Length(m_text.data(), m_text.size()));
    internal::utf8Write(m_text.data(), m_text.size(), out.data());
    return out;
}

VLString VLString::fromLocal8Bit(std::string_view text)
{
    const char* set = local8BitCodeSet();
    if (!set)
        return VLString(text);
    // Through UTF-8, which our own decoder then checks.
    std::string utf8 = iconvConvert("UTF-8", set, text.data(), text.size(), "\xEF\xBF\xBD", 3, 1);
    return VLString(utf8);
}

std::string VLString::toLocal8Bit() const
{
    const char* set = local8BitCodeSet();
    if (!set)
        return toUtf8();
    std::string utf8 = toUtf8();
    return iconvConvert(set, "UTF-8", utf8.data(), utf8.size(), "?", 1, 1);
}

char16_t VLString::at(int index) const
{
    if (index < 0 || index >= length())
        vl_throwIndexOutOfBounds(__FILE__, __LINE__, index, m_text.size());
    return m_text[static_cast<size_t>(index)];
}

// Compares UTF-16 units, not code points: a character beyond U+FFFF is stored as surrogates (from
// 0xD800) and so sorts before U+E000 to U+FFFF. The result is reduced to -1, 0 or 1.
int VLString::compare(const VLString& other) const noexcept
{
    int c = m_text.compare(other.m_text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int VLString::compareNoCase(const VLString& other) const noexcept { return toLowerCompare(m_text, other.m_text); }

bool VLString::equalsNoCase(const VLString& other) const noexcept
{
    // Folding works unit by unit and never changes a length, so different sizes settle the answer
    // without comparing.
    return m_text.size() == other.m_text.size() && toLowerCompare(m_text, other.m_text) == 0;
}

// A negative from counts as 0, and one past the end finds nothing. An empty needle is found at
// from itself, up to and including the end.
int VLString::find(const VLString& needle, int from) const noexcept
{
    if (from < 0)
        from = 0;
    size_t p = m_text.find(needle.m_text, static_cast<size_t>(from));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int VLString::find(char16_t c, int from) const noexcept
{
    if (from < 0)
        from = 0;
    size_t p = m_text.find(c, static_cast<size_t>(from));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int VLString::findNoCase(const VLString& needle, int from) const noexcept
{
    if (from < 0)
        from = 0;
    // Without this test the unsigned subtraction below would wrap and the loop would read past the
    // text.
    if (needle.m_text.size() > m_text.size())
        return -1;
    size_t lastStart = m_text.size() - needle.m_text.size();
    for (size_t i = static_cast<size_t>(from); i <= lastStart; ++i)
        if (equalNoCaseAt(m_text, i, needle.m_text))
            return static_cast<int>(i);
    return -1;
}

// from is the last position where a match may start, not where it must end; a negative one
// searches from the end of the text.
int VLString::rfind(const VLString& needle, int from) const noexcept
{
    size_t start = from < 0 ? std::u16string::npos : static_cast<size_t>(from);
    size_t p = m_text.rfind(needle.m_text, start);
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int VLString::rfind(char16_t c, int from) const noexcept
{
    size_t start = from < 0 ? std::u16string::npos : static_cast<size_t>(from);
    size_t p = m_text.rfind(c, start);
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

bool VLString::startsWith(const VLString& prefix, bool caseSensitive) const noexcept
{
    if (prefix.m_text.size() > m_text.size())
        return false;
    if (caseSensitive)
        return m_text.compare(0, prefix.m_text.size(), prefix.m_text) == 0;
    return equalNoCaseAt(m_text, 0, prefix.m_text);
}

bool VLString::endsWith(const VLString& suffix, bool caseSensitive) const noexcept
{
    // Needed before the subtraction, which would wrap for a suffix longer than the text.
    if (suffix.m_text.size() > m_text.size())
        return false;
    size_t start = m_text.size() - suffix.m_text.size();
    if (caseSensitive)
        return m_text.compare(start, suffix.m_text.size(), suffix.m_text) == 0;
    return equalNoCaseAt(m_text, start, suffix.m_text);
}

VLString VLString::mid(int position, int count) const
{
    // A negative position cuts the part before the text off the count: mid(-2, 5) gives the first
    // 3 units. A negative count means everything to the end and is left alone.
    if (position < 0) {
        if (count >= 0)
            count = std::max(0, count + position);
        position = 0;
    }
    if (position >= length() || count == 0)
        return VLString();
    size_t n = count < 0 ? std::u16string::npos : static_cast<size_t>(count);
    return VLString(m_text.substr(static_cast<size_t>(position), n));
}

VLString VLString::left(int count) const
{
    if (count <= 0)
        return VLString();
    return VLString(m_text.substr(0, static_cast<size_t>(count)));
}

VLString VLString::right(int count) const
{
    if (count <= 0)
        return VLString();
    // Also keeps the subtraction below from wrapping when more is asked for than there is.
    if (count >= length())
        return *this;
    return VLString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

VLString VLString::trimmed() const
{
    size_t begin = 0, end = m_text.size();
    while (begin < end && isBlank(m_text[begin]))
        ++begin;
    while (end > begin && isBlank(m_text[end - 1]))
        --end;
    return VLString(m_text.substr(begin, end - begin));
}

VLString VLString::toUpper() const
{
    std::u16string out(m_text);
    for (char16_t& c : out)
        c = vl_toUpperChar(c);
    return VLString(std::move(out));
}

VLString VLString::toLower() const
{
    std::u16string out(m_text);
    for (char16_t& c : out)
        c = vl_toLowerChar(c);
    return VLString(std::move(out));
}

// Works from left to right and never searches inserted text again: replacing "aa" by "a" in "aaa"
// gives "aa". m_text changes only at the end, so before or after may be this very string.
VLString& VLString::replace(const VLString& before, const VLString& after, bool caseSensitive)
{
    // An empty text to replace would match at every position without moving on, and the loop would
    // never end.
    if (before.isEmpty())
        return *this;
    std::u16string out;
    int position = 0;
    for (;;) {
        int hit = caseSensitive ? find(before, position) : findNoCase(before, position);
        if (hit < 0)
            break;
        out.append(m_text, static_cast<size_t>(position), static_cast<size_t>(hit - position));
        out += after.m_text;
        position = hit + before.length();
    }
    // before is not empty, so any hit has moved position above 0; still 0 means no hit, and the
    // string stays untouched.
    if (position == 0)
        return *this;
    out.append(m_text, static_cast<size_t>(position));
    m_text = std::move(out);
    return *this;
}

// With keepEmpty there is one piece more than separators: "a,,b," gives "a", "", "b" and "", and
// an empty string gives one empty piece. Without it the empty ones are left out. An empty
// separator does not split at all.
VLStringArray VLString::split(const VLString& separator, bool keepEmpty) const
{
    VLStringArray pieces;
    if (separator.isEmpty()) {
        if (keepEmpty || !isEmpty())
            pieces.add(*this);
        return pieces;
    }
    int position = 0;
    for (;;) {
        int hit = find(separator, position);
        // The last piece has no separator behind it; count -1 makes mid take the rest, which is
        // empty when the text ends with a separator.
        VLString piece = mid(position, hit < 0 ? -1 : hit - position);
        if (keepEmpty || !piece.isEmpty())
            pieces.add(std::move(piece));
        if (hit < 0)
            break;
        position = hit + separator.length();
    }
    return pieces;
}

int VLString::toInt(bool* ok, int base) const noexcept { return toSigned<int>(m_text, ok, base); }
int64_t VLString::toInt64(bool* ok, int base) const noexcept { return toSigned<int64_t>(m_text, ok, base); }
uint32_t VLString::toUInt(bool* ok, int base) const noexcept { return toUnsigned<uint32_t>(m_text, ok, base); }
uint64_t VLString::toUInt64(bool* ok, int base) const noexcept { return toUnsigned<uint64_t>(m_text, ok, base); }

// Goes through from_chars, so the decimal point is "." in any locale. The number is returned even
// when other text follows it, with ok false.
double VLString::toDouble(bool* ok) const noexcept
{
    if (ok)
        *ok = false;
    char buffer[128];
    size_t n = 0;
    size_t i = 0;
    while (i < m_text.size() && isBlank(m_text[i]))
        ++i;
    if (i < m_text.size() && m_text[i] == u'+')
        ++i; // from_chars takes "-" but not "+"
    // Only the first 127 characters are read, and a non-ASCII one ends the copy. In both cases i
    // stays short of the end, which makes ok false below.
    for (; i < m_text.size() && n < sizeof buffer - 1; ++i) {
        char16_t c = m_text[i];
        if (c >= 0x80)
            break;
        buffer[n++] = static_cast<char>(c);
    }
    double value = 0.0;
    auto result = std::from_chars(buffer, buffer + n, value);
    // Out of range passes this test, but from_chars leaves value alone then, so "1e999" returns
    // 0.0 with ok false.
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)
        return 0.0;
    if (ok) {
        const char* p = result.ptr;
        while (p < buffer + n && isBlank(static_cast<char16_t>(*p)))
            ++p;
        *ok = p == buffer + n && i == m_text.size() && result.ec == std::errc();
    }
    return value;
}

VLString VLString::number(int value) { return integerText(value); }
VLString VLString::number(long value) { return integerText(value); }
VLString VLString::number(long long value) { return integerText(value); }
VLString VLString::number(unsigned value) { return integerText(value); }
VLString VLString::number(unsigned long value) { return integerText(value); }
VLString VLString::number(unsigned long long value) { return integerText(value); }

VLString VLString::number(double value, char format, int precision)
{
    std::chars_format f = std::chars_format::general;
    if (format == 'f' || format == 'F')
        f = std::chars_format::fixed;
    else if (format == 'e' || format == 'E')
        f = std::chars_format::scientific;
    // The clamp fits the buffer: the largest double in fixed format has 309 digits, and with a
    // sign, a point and 60 decimals that makes 371 of the 400 characters.
    precision = std::clamp(precision, 0, 60);
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, f, precision);
    if (result.ec != std::errc())
        return VLString();
    VLString text(buffer, static_cast<size_t>(result.ptr - buffer));
    return (format == 'E' || format == 'F') ? text.toUpper() : text;
}

VLString VLString::valueOf(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 0.1 gives "0.1".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return result.ec == std::errc() ? VLString(buffer, static_cast<size_t>(result.ptr - buffer))
                                    : VLString();
}

VLString VLString::format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    VLString text = vformat(fmt, args);
    va_end(args);
    return text;
}

VLString VLString::vformat(const char* fmt, va_list args)
{
    if (!fmt)
        return VLString();
    char small[256];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // a second pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (needed < 0)
        return VLString();
    // needed leaves out the terminator, so 255 bytes still fit in small and 256 do not.
    if (static_cast<size_t>(needed) < sizeof small)
        return VLString(small, static_cast<size_t>(needed));
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, args);
    big.resize(static_cast<size_t>(needed));
    return VLString(big);
}

size_t VLString::hash() const noexcept
{
    // FNV-1a over the code units: stable across runs, good enough for the suite's tables.
    uint64_t h = 14695981039346656037ull;
    // Each 16-bit unit is mixed in whole, not byte by byte, so the result differs from a bytewise
    // FNV-1a of the same text. Case counts: strings equal only by equalsNoCase generally hash
    // differently.
    for (char16_t c : m_text) {
        h ^= static_cast<uint64_t>(c);
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

} // namespace vell
