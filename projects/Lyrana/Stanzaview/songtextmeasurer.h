/* The narrow text interface of the song layout engine: every laid-out element measures through
 * it, so a layout can be checked to the pixel under a fixed-advance stand-in. The engine's own
 * measurer works over the drawing context it lays out with. Window thread only. */
#ifndef STANZAVIEW_SONGTEXTMEASURER_H
#define STANZAVIEW_SONGTEXTMEASURER_H

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

#include <memory>
#include <vector>

class GFont;
class XDC;

namespace stanzaview {

class SongTextMeasurer {
public:
    SongTextMeasurer() = default;
    SongTextMeasurer(const SongTextMeasurer&) = delete;
    SongTextMeasurer& operator=(const SongTextMeasurer&) = delete;
    virtual ~SongTextMeasurer() = default;

    /* Width and height of the text on one line in the font; (0, 0) for an empty text. */
    virtual CSize extent(const GFont& font, const vell::VLString& text) = 0;
    /* The box of the text broken at words to fit width; (0, 0) for an empty text. */
    virtual CSize wrappedExtent(const GFont& font, const vell::VLString& text, int width) = 0;
    /* widths[n] = the width of the first n characters of the text on one line, for n from 0
     * to the text's length. A line is measured once and its words and chord positions are
     * read from it. */
    virtual void prefixWidths(const GFont& font, const vell::VLString& text, std::vector<int>& widths) = 0;
    /* Whether the device is a printer, and its horizontal resolution in dots per inch. */
    virtual bool isPrinting() const = 0;
    virtual int dpiX() const = 0;

    /* Drops what was remembered of earlier measurements (a new layout begins). */
    virtual void reset() {}
};

/* Measures with the device of a drawing context (96 DPI text without one), remembering each
 * text's measurements per font until reset(), so a fitting loop measures each line once per
 * font size. Lines of Latin script add up their characters' advances; others are shaped a run
 * between blanks at a time. */
std::unique_ptr<SongTextMeasurer> makeDeviceMeasurer(XDC* xdc);

} // namespace stanzaview

#endif
