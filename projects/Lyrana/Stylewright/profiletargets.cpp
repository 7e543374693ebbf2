// The names of a display profile's targets.
#include "profiletargets.h"

using vell::VLString;

// Bit numbers index one table of names, and the text for a whole type walks those bits from 0 up.
VLString profileTargetName(int bit)
{
    static const char* const names[kProfileTargetCount] = {"Screen", "Print", "Projection", "Stagemirror", "Editor",
                                                           "Viewer"};
    return bit >= 0 && bit < kProfileTargetCount ? VLString(names[bit]) : VLString();
}

VLString profileTargetsText(int type)
{
    VLString text;
    for (int bit = 0; bit < kProfileTargetCount; ++bit) {
        if (!(type & (1 << bit)))
            continue;
        // Type 5, bits 0 and 2, gives "Screen, Projection", with no comma before the first name.
        if (!text.isEmpty())
            text += VLString(", ");
        text += profileTargetName(bit);
    }
    return text;
}
