// The toolkit fonts of text styles and display profiles: include this header and link
// CanticaUi to call SongTextStyle::font, SongDisplayProfile::getFont and
// getFontForSectionType.
#ifndef CANTICA_UI_SONGFONTS_H
#define CANTICA_UI_SONGFONTS_H

#include <Cantica/songdisplayprofile.h>
#include <Cantica/songtextstyle.h>

#include <Trellis/gfont.h>

#endif
