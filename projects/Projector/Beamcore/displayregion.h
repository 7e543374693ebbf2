/* The four regions of a projector display and their names (also registry path parts). */
#ifndef BEAMCORE_DISPLAYREGION_H
#define BEAMCORE_DISPLAYREGION_H

#include <vellrt/vlstring.h>

inline constexpr int REGION_BODY = 0;
inline constexpr int REGION_HEADER = 1;
inline constexpr int REGION_FOOTER = 2;
inline constexpr int REGION_ALERT = 3;
inline constexpr int REGION_COUNT = 4;

struct DisplayRegion {
    // "Body", "Header", "Footer", "Alert"; empty for any other number.
    static vell::VLString name(int region);
    // True for 0 to 3: a region number from outside is checked before it indexes anything.
    static constexpr bool isValid(int region) noexcept { return region >= 0 && region < REGION_COUNT; }
};

#endif
