/* Colour values of the display types and their text form: 0x00BBGGRR, 0xFFFFFFFF "none".
 * Written always as "#rrggbb" (or "none"); read as "#rgb", "#rrggbb", "none" or a colour name.
 * Any thread. */
#ifndef BEAMCORE_DISPLAYCOLOR_H
#define BEAMCORE_DISPLAYCOLOR_H

#include <vellrt/vlstring.h>

#include <cstdint>

namespace beamcore {

using Color = std::uint32_t;
inline constexpr Color kColorNone = 0xFFFFFFFFu;

// "none" for kColorNone (so a transparent colour stays transparent after a round trip),
// else a hash sign and six lowercase hexadecimal digits red, green, blue.
vell::VLString colorToText(Color color);

// The colour of a text: "none"; "#" with three hexadecimal digits (each doubled) or more
// (the low 24 bits give red, green, blue); anything else goes to the colour-name reader when
// one is set, else gives defaultColor.
Color colorFromText(const vell::VLString& text, Color defaultColor);

// Colour names (the X11 table) live with the toolkit, above this library. A program that
// reads display fonts sets the toolkit's name reader once at start-up; until then named
// colours read as the default. Any thread.
using ColorNameReader = Color (*)(const vell::VLString& name, Color defaultColor);
void setColorNameReader(ColorNameReader reader) noexcept;

} // namespace beamcore

#endif
