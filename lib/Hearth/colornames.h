/* Colour names both ways, without any GUI library: X11 names, "#rgb", "#rrggbb", "none" and
 * "default". Colours are 0x00BBGGRR values; 0xFFFFFFFF is "none" and 0xFF000000 "default"
 * (keep the font's own colour). The functions read constant data and may be called from any
 * thread. The UI toolkit's colors.h offers them under the same names. */
#ifndef HEARTH_COLORNAMES_H
#define HEARTH_COLORNAMES_H

#include <vellrt/vlstring.h>

#include <cstdint>

namespace util {

inline constexpr std::uint32_t kColorNone = 0xFFFFFFFFu;
inline constexpr std::uint32_t kColorDefault = 0xFF000000u;

/* The colour of a name: "#" with hexadecimal digits (three digits are doubled, otherwise the
 * low 24 bits give red, green, blue), "none" (0xFFFFFFFF), "default" (0xFF000000) or an X11
 * colour name, compared without regard to case. Anything else (the empty text, an unknown
 * name, "#" without a hexadecimal digit) gives defaultColor. */
std::uint32_t GetColorByName(const vell::VLString& name, std::uint32_t defaultColor);

/* The name of a colour: "none" for 0xFFFFFFFF and "default" for 0xFF000000 (also with
 * hexOnly, so that each reads back as itself and not as white or black); otherwise, unless
 * hexOnly, the alphabetically first space-free X11 name of that colour; else "#rrggbb" in
 * lower case. */
vell::VLString GetColorName(std::uint32_t color, bool hexOnly = false);

} // namespace util

#endif
