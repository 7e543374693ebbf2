/* The targets of a display profile (screen, print, ...) by name, as the profile list and the
 * wizard write them: two profiles may share a name and differ only in their targets. Any
 * thread. */
#ifndef STYLEWRIGHT_PROFILETARGETS_H
#define STYLEWRIGHT_PROFILETARGETS_H

#include <vellrt/vlstring.h>

// Target bits 0 to kProfileTargetCount - 1 of a profile's target type.
inline constexpr int kProfileTargetCount = 6;

// The name of target bit i ("Screen" for bit 0); empty outside 0 to kProfileTargetCount - 1.
vell::VLString profileTargetName(int bit);

// The names of the targets set in a target type, lowest bit first, joined by ", "
// ("Screen, Print"); empty when none is set.
vell::VLString profileTargetsText(int type);

#endif
