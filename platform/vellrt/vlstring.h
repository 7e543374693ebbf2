// VLString: the suite's text type. UTF-16 code units inside (as the GUI's strings, so character
// offsets carry over without conversion); UTF-8 at every file, socket and system-call boundary.
#ifndef VELLRT_VLSTRING_H
#define VELLRT_VLSTRING_H

#include <compare>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vell {

class VLStringArray;

// A value type: copies are independent, moves are cheap and noexcept. Positions and lengths
// count UTF-16 code units. Out-of-range positions given to mid/left/right are clamped; find
// functions return -1 when nothing is found. Invalid UTF-8 input becomes U+FFFD, and an
// unpaired surrogate becomes U+FFFD on the way out to UTF-8. Not thread-safe for writing;
// const use from several threads is fine.
class VLString {
public:
    VLString() noexcept = default;
    VLString(const char* utf8);                     // null gives the empty text
    VLString(const char* utf8, size_t byteCount);
    VLString(const std::string& utf8);
    VLString(std::string_view utf8);
    VLString(const char16_t* utf16);                // null gives the empty text
    VLString(const char16_t* utf16, size_t count);
    VLString(std::u16string utf16) noexcept : m_text(std::move(utf16)) {}
    VLString(char16_t c) : m_text(1, c) {}
    VLString(const VLString&) = default;
    VLString(VLString&&) noexcept = default;
    VLString& operator=(const VLString&) = default;
    VLString& operator=(VLString&&) noexcept = default;
    ~VLString() = default;

    // Conversions. Local 8-bit is the code set of the process locale (nl_langinfo(CODESET));
    // the "C" locale's ASCII is read as UTF-8, its superset, so services started without a
    // locale keep non-ASCII text. Characters the code set cannot hold become "?".
    static VLString fromUtf8(const char* data, size_t byteCount);
    static VLString fromUtf8(std::string_view utf8) { return fromUtf8(utf8.data(), utf8.size()); }
    static VLString fromLocal8Bit(std::string_view text);
    std::string toUtf8() const;
    std::string toLocal8Bit() const;
    const std::u16string& utf16() const noexcept { return m_text; }
    const char16_t* data() const noexcept { return m_text.c_str(); }

    int length() const noexcept { return static_cast<int>(m_text.size()); }
    bool isEmpty() const noexcept { return m_text.empty(); }
    void clear() noexcept { m_text.clear(); }
    // Unchecked for speed, as std::u16string; at() throws VLIndexOutOfBoundsException.
    char16_t operator[](int index) const noexcept { return m_text[static_cast<size_t>(index)]; }
    char16_t at(int index) const;

    VLString& operator+=(const VLString& other) { m_text += other.m_text; return *this; }
    VLString& operator+=(char16_t c) { m_text += c; return *this; }
    VLString& append(const VLString& other) { m_text += other.m_text; return *this; }
    VLString& append(std::u16string_view units) { m_text += units; return *this; }
    friend VLString operator+(VLString a, const VLString& b) { a += b; return a; }

    // Code-unit order (the order of code points outside the surrogate range).
    int compare(const VLString& other) const noexcept;
    // Order after simple case folding (Latin, Greek, Cyrillic, Armenian, full-width Latin).
    int compareNoCase(const VLString& other) const noexcept;
    bool equalsNoCase(const VLString& other) const noexcept;
    friend bool operator==(const VLString& a, const VLString& b) noexcept { return a.m_text == b.m_text; }
    friend std::strong_ordering operator<=>(const VLString& a, const VLString& b) noexcept
    {
        return a.compare(b) <=> 0;
    }

    // Position of the first (find) or last (rfind) occurrence at or after / at or before from.
    int find(const VLString& needle, int from = 0) const noexcept;
    int find(char16_t c, int from = 0) const noexcept;
    int findNoCase(const VLString& needle, int from = 0) const noexcept;
    int rfind(const VLString& needle, int from = -1) const noexcept;
    int rfind(char16_t c, int from = -1) const noexcept;
    bool contains(const VLString& needle) const noexcept { return find(needle) >= 0; }
    bool startsWith(const VLString& prefix, bool caseSensitive = true) const noexcept;
    bool endsWith(const VLString& suffix, bool caseSensitive = true) const noexcept;

    // Pieces; count < 0 means "to the end".
    VLString mid(int position, int count = -1) const;
    VLString left(int count) const;
    VLString right(int count) const;
    // Without leading and trailing blanks, tabs, CR, LF, VT and FF.
    VLString trimmed() const;
    VLString toUpper() const;
    VLString toLower() const;
    // Replaces every occurrence of before, left to right, in place; returns *this.
    VLString& replace(const VLString& before, const VLString& after, bool caseSensitive = true);
    // Pieces between separators; with keepEmpty false empty pieces are dropped. An empty
    // separator gives the whole text as one piece.
    VLStringArray split(const VLString& separator, bool keepEmpty = true) const;

    // Numbers from text: leading white space, an optional sign, digits in base (2..36, or 0
    // for a "0x"/"0" prefix); reading stops at the first non-digit. Overflow saturates (signed)
    // or gives all ones (unsigned); a "-" in unsigned reading negates in two's complement.
    // ok is true when digits were read, nothing overflowed and only white space follows.
    int toInt(bool* ok = nullptr, int base = 10) const noexcept;
    int64_t toInt64(bool* ok = nullptr, int base = 10) const noexcept;
    uint32_t toUInt(bool* ok = nullptr, int base = 10) const noexcept;
    uint64_t toUInt64(bool* ok = nullptr, int base = 10) const noexcept;
    // Locale-independent ("." decimal point); 0.0 when there is no number.
    double toDouble(bool* ok = nullptr) const noexcept;

    static VLString number(int value);
    static VLString number(long value);
    static VLString number(long long value);
    static VLString number(unsigned value);
    static VLString number(unsigned long value);
    static VLString number(unsigned long long value);
    // format is one of printf's 'f', 'e', 'g'; locale-independent.
    static VLString number(double value, char format = 'g', int precision = 6);
    // The shortest decimal text that reads back as the same double ("24.5", "0.1", "1e+100").
    static VLString valueOf(double value);

    // printf formats in UTF-8; %s takes a UTF-8 const char*. Pass text as s.toUtf8().c_str().
    static VLString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static VLString vformat(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

    size_t hash() const noexcept;

private:
    std::u16string m_text;
};

// Case mapping of one code unit, as used by toUpper/toLower and the NoCase functions.
char16_t vl_toLowerChar(char16_t c) noexcept;
char16_t vl_toUpperChar(char16_t c) noexcept;
// Simple case folding (lower case, with final sigma and long s folded to their usual forms).
char16_t vl_foldCaseChar(char16_t c) noexcept;

} // namespace vell

template <>
struct std::hash<vell::VLString> {
    size_t operator()(const vell::VLString& s) const noexcept { return s.hash(); }
};

// split() returns a VLStringArray: make it complete for every user of VLString.
#include <vellrt/vlstringarray.h>

#endif
