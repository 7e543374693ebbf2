// Filter kind names, the projector-side filter test and the commands that end black.
#include "projectorprotocol.h"

namespace beamcore {

vell::VLString filterKindName(int32_t bit)
{
    switch (bit) {
    case FILTER_TEXT_STYLES: return vell::VLString("Text Styles");
    case FILTER_TEXT_COLORS: return vell::VLString("Text Colours");
    case FILTER_BACKGROUND_COLORS: return vell::VLString("Background Colours");
    case FILTER_BACKGROUND_IMAGES: return vell::VLString("Background Images");
    case FILTER_TRANSITIONS: return vell::VLString("Transitions");
    case FILTER_IMAGES: return vell::VLString("Images and Logos");
    case FILTER_MEDIA: return vell::VLString("Media");
    case FILTER_HEADERS: return vell::VLString("Headers");
    case FILTER_FOOTERS: return vell::VLString("Footers");
    case FILTER_ALERTS: return vell::VLString("Alerts");
    default: return vell::VLString();
    }
}

// Expects the bare command number, as commandOf gives it. A full id such as 0x20000201 matches no
// case and would pass whatever the filter says.
bool isCommandAccepted(uint32_t command, int32_t acceptFilter) noexcept
{
    int32_t kind = 0;
    switch (command) {
    case CMD_SET_HALIGN:
    case CMD_SET_VALIGN:
    case 518:
    case 519:
    case CMD_SET_TEXT_STYLE: kind = FILTER_TEXT_STYLES; break;
    case CMD_SET_TEXT_COLOR: kind = FILTER_TEXT_COLORS; break;
    case CMD_SET_BACKGROUND_COLOR: kind = FILTER_BACKGROUND_COLORS; break;
    case CMD_SET_BACKGROUND_IMAGE:
    case CMD_CLEAR_BACKGROUND_IMAGE: kind = FILTER_BACKGROUND_IMAGES; break;
    case CMD_SET_TRANSITION: kind = FILTER_TRANSITIONS; break;
    // Commands without a case, 532 and 540 among them, pass even when the filter is 0.
    default: return true;
    }
    // A filter of 0x3 lets 513 through (kind 0x2) but stops 514 (kind 0x4).
    return (acceptFilter & kind) != 0;
}

// Judges by the bare number alone, not by the request's fields, so a 512 with empty text counts
// too. Call it only for a request that was applied, since a refused one must leave black as it is.
bool endsBlack(uint32_t command) noexcept
{
    switch (command) {
    case CMD_SET_TEXT:
    case CMD_SET_BACKGROUND_IMAGE:
    case CMD_SET_FOREGROUND_IMAGE:
    case CMD_SET_LOCAL_BACKGROUND_IMAGE: return true;
    default: return false;
    }
}

} // namespace beamcore
