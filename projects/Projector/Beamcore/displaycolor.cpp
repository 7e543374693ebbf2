// Colour text both ways for display fonts and dumps.
#include "displaycolor.h"

#include <atomic>
#include <cstdio>

namespace beamcore {

namespace {

// Turns packed colour numbers into text and back, with red in the lowest byte. Writing uses a
// fixed format of its own; reading first looks for a name reader and, when one is set, hands it
// the whole text and returns its answer, so the parsing below runs just while none is set. The
// pointer is the only shared state and is atomic, so it may be set and read from different
// threads.
std::atomic<ColorNameReader> g_nameReader{nullptr};

bool isHexDigit(char16_t c) noexcept
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

Color fromRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) noexcept
{
    return (b << 16) | (g << 8) | r;
}

} // namespace

void setColorNameReader(ColorNameReader reader) noexcept { g_nameReader.store(reader); }

vell::VLString colorToText(Color color)
{
    if (color == kColorNone)
        return vell::VLString("none");
    // Room for the hash sign, six digits and the closing zero. Red is the low byte, so 0x0088FF
    // becomes "#ff8800".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(color & 0xFF),
                  unsigned((color >> 8) & 0xFF), unsigned((color >> 16) & 0xFF));
    return vell::VLString(text);
}

Color colorFromText(const vell::VLString& text, Color defaultColor)
{
    if (ColorNameReader reader = g_nameReader.load())
        return reader(text, defaultColor);
    if (text.equalsNoCase(vell::VLString("none")))
        return kColorNone;
    if (text.length() < 2 || text[0] != u'#' || !isHexDigit(text[1]))
        return defaultColor;
    const vell::VLString digits = text.mid(1);
    const std::uint64_t value = digits.toUInt64(nullptr, 16);
    // Multiplying by 0x11 doubles a digit: "#f80" has the value 0xF80, which splits into 0xFF,
    // 0x88 and 0x00.
    if (digits.length() == 3)
        return fromRgb(((value >> 8) & 0xF) * 0x11, ((value >> 4) & 0xF) * 0x11, (value & 0xF) * 0x11);
    return fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

} // namespace beamcore
