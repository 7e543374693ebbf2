// ProfileEntry: the cells of one display profile row.
#include "profileentry.h"

#include "profiletargets.h"

#include <Cantica/songdisplayprofile.h>

using vell::VLString;

// Turns a column number into a heading or into text read from the profile at the time of the call;
// the titles and the switch cases share one order and must change together.
VLString ProfileEntry::getColumnTitle(int column)
{
    static const char* const titles[kColumnCount] = {"Name", "Title", "Chords", "Transpose", "Target"};
    return column >= 0 && column < kColumnCount ? VLString(titles[column]) : VLString();
}

VLString ProfileEntry::getCellText(int column) const
{
    switch (column) {
    case 0:
        return m_profile->name();
    case 1:
        return m_profile->title();
    case 2:
        return m_profile->showChords() ? VLString("Yes") : VLString("No");
    case 3:
        return VLString::format("%d", m_profile->transpose());
    case 4:
        // A type of 3, bits 0 and 1, reads "Screen, Print".
        return profileTargetsText(m_profile->type());
    default:
        return VLString();
    }
}
