// Colour names both ways over the X11 colour-name table.
#include <Hearth/colornames.h>

#include "internal/colortable.h"

#include <cstdio>

namespace util {

using internal::ColorNameList;
using internal::kColorNameLists;

namespace {

constexpr char16_t foldAscii(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool equalsNoCase(const char16_t* tableName, const vell::VLString& name) noexcept
{
    const int length = name.length();
    int i = 0;
    for (; i < length; ++i) {
        if (tableName[i] == 0 || foldAscii(tableName[i]) != foldAscii(name[i]))
            return false;
    }
    return tableName[i] == 0;
}

bool hasSpace(const char16_t* name) noexcept
{
    for (; *name; ++name) {
        if (*name == u' ')
            return true;
    }
    return false;
}

// 0x00BBGGRR from red, green and blue.
constexpr std::uint32_t fromChannels(std::uint32_t r, std::uint32_t g, std::uint32_t b) noexcept
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

constexpr std::uint32_t fromRrggbb(std::uint32_t rgb) noexcept
{
    return fromChannels(rgb >> 16, rgb >> 8, rgb);
}

bool isHexDigit(char16_t c) noexcept
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::uint32_t GetColorByName(const vell::VLString& name, std::uint32_t defaultColor)
{
    if (name.length() == 0 || name[0] == 0)
        return defaultColor;

    if (name[0] == u'#') {
        const vell::VLString digits = name.mid(1);
        // Text that begins with no hexadecimal digit names no colour at all.
        int start = 0;
        while (start < digits.length() && (digits[start] == u' ' || digits[start] == u'\t'))
            ++start;
        if (start >= digits.length() || !isHexDigit(digits[start]))
            return defaultColor;
        const std::uint64_t value = digits.toUInt64(nullptr, 16);
        if (digits.length() == 3) {
            const auto r = std::uint32_t((value >> 8) & 0xF), g = std::uint32_t((value >> 4) & 0xF),
                       b = std::uint32_t(value & 0xF);
            return fromChannels(r * 0x11, g * 0x11, b * 0x11);
        }
        return fromRrggbb(std::uint32_t(value & 0xFFFFFF));
    }

    if (name.compareNoCase(vell::VLString("none")) == 0)
        return kColorNone;
    if (name.compareNoCase(vell::VLString("default")) == 0)
        return kColorDefault;

    const char16_t first = foldAscii(name[0]);
    if (first < u'a' || first > u'z')
        return defaultColor;
    const ColorNameList& list = kColorNameLists[first - u'a'];
    for (int i = 0; i < list.count; ++i) {
        if (equalsNoCase(list.entries[i].name, name))
            return fromRrggbb(list.entries[i].rgb);
    }
    return defaultColor;
}

vell::VLString GetColorName(std::uint32_t color, bool hexOnly)
{
    // Written as "none" even in the hexadecimal form: white would read back as a real colour
    // and turn a transparent background opaque.
    if (color == kColorNone)
        return vell::VLString("none");
    // The default colour (keep the font's own) has black's low 24 bits: written as a colour it
    // would read back as black.
    if (color == kColorDefault)
        return vell::VLString("default");
    const unsigned red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    const std::uint32_t rgb = (red << 16) | (green << 8) | blue;
    if (!hexOnly) {
        for (const ColorNameList& list : kColorNameLists) {
            for (int i = 0; i < list.count; ++i) {
                if (list.entries[i].rgb == rgb && !hasSpace(list.entries[i].name))
                    return vell::VLString(list.entries[i].name);
            }
        }
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
    return vell::VLString(text);
}

} // namespace util
