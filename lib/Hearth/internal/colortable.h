// The constant X11 colour-name table, read by the colour-name functions from any thread.
#ifndef HEARTH_INTERNAL_COLORTABLE_H
#define HEARTH_INTERNAL_COLORTABLE_H

#include <cstdint>

namespace util::internal {

struct ColorName {
    const char16_t* name;
    std::uint32_t rgb; // 0xRRGGBB
};

struct ColorNameList {
    const ColorName* entries;
    int count;
};

/* One list per first letter, 'a' to 'z'. */
extern const ColorNameList kColorNameLists[26];

} // namespace util::internal

#endif
