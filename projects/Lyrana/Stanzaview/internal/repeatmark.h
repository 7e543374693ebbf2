/* What lines and blocks share for their text colours and repeat marks: the colour of a singer
 * code, the text that reserves room for a repeat mark, and the mark itself (a bracket right of
 * the repeated text with "x N" beside it). */
#ifndef STANZAVIEW_INTERNAL_REPEATMARK_H
#define STANZAVIEW_INTERNAL_REPEATMARK_H

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class GFont;
class XDC;

namespace cantica {
class SongDisplayProfile;
}

namespace stanzaview {

class SongTextMeasurer;

/* The profile's line colour for a singer code other than 0; otherwise (and for a code the
 * profile has no colour for) the fallback. */
DWORD singerColor(const cantica::SongDisplayProfile* profile, int singers, DWORD fallback);

/* " ] x N ": the room a repeat mark takes right of its text. */
vell::VLString repeatMarginText(int count);

/* Draws the repeat mark of count in font and colour: a bracket half a millimetre thick (at
 * least one dot) from (x, top) right by the width of "]", down to bottom and back, and "x N"
 * one space right of it, centred on top .. bottom. */
void drawRepeatMark(XDC& xdc, SongTextMeasurer& measurer, GFont& font, DWORD color, int x, int top, int bottom,
                    int count);

} // namespace stanzaview

#endif
