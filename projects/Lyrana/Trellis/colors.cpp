// Colour names both ways, grey and shade, and the colour dialog.
#include "colors.h"

#include <cmath>
#include <cstdio>

#include <QColorDialog>

#include "internal/colortable.h"

using trellis::internal::ColorName;
using trellis::internal::ColorNameList;
using trellis::internal::kColorNameLists;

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

DWORD fromRrggbb(std::uint32_t rgb) noexcept
{
    return RGB(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

bool isHexDigit(char16_t c) noexcept
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

DWORD GetColorByName(const vell::VLString& name, DWORD defaultColor)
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
            const int r = int((value >> 8) & 0xF), g = int((value >> 4) & 0xF), b = int(value & 0xF);
            return RGB(r * 0x11, g * 0x11, b * 0x11);
        }
        return fromRrggbb(std::uint32_t(value & 0xFFFFFF));
    }

    if (name.compareNoCase(vell::VLString("none")) == 0)
        return CLR_NONE;
    if (name.compareNoCase(vell::VLString("default")) == 0)
        return CLR_DEFAULT;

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

vell::VLString GetColorName(DWORD color, bool hexOnly)
{
    // Written as "none" even in the hexadecimal form: white would read back as a real colour
    // and turn a transparent background opaque.
    if (color == CLR_NONE)
        return vell::VLString("none");
    // The default colour (keep the font's own) has black's low 24 bits: written as a colour it
    // would read back as black.
    if (color == CLR_DEFAULT)
        return vell::VLString("default");
    const std::uint32_t rgb = (std::uint32_t(GetRValue(color)) << 16) | (std::uint32_t(GetGValue(color)) << 8)
                              | std::uint32_t(GetBValue(color));
    if (!hexOnly) {
        for (const ColorNameList& list : kColorNameLists) {
            for (int i = 0; i < list.count; ++i) {
                if (list.entries[i].rgb == rgb && !hasSpace(list.entries[i].name))
                    return vell::VLString(list.entries[i].name);
            }
        }
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
    return vell::VLString(text);
}

DWORD GetGrayscale(DWORD color)
{
    const double grey = 0.59 * GetGValue(color) + 0.30 * GetRValue(color) + 0.11 * GetBValue(color);
    const int g = int(grey);
    return RGB(g, g, g);
}

DWORD GetShade(DWORD color, double factor)
{
    if (!(factor >= 0.0))
        factor = 0.0; // negative (and NaN) factors give black
    auto scale = [factor](int channel) {
        const double value = channel * factor;
        return value > 255.0 ? 255 : int(value);
    };
    return RGB(scale(GetRValue(color)), scale(GetGValue(color)), scale(GetBValue(color)));
}

bool SelectColor(DWORD& color, QWidget* parent)
{
    QColorDialog dialog(parent);
    if (color != CLR_NONE && color != CLR_DEFAULT)
        dialog.setCurrentColor(toQColor(color));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return false;
    color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}
