/* The drawing side of the region layout: measuring through an XDC (so that the fitted sizes
 * are the sizes drawn) and drawing a fitted block with the region font's alignment, outline
 * and shadow. The thread that paints. */
#ifndef BEAMCOREUI_TEXTPAINTER_H
#define BEAMCOREUI_TEXTPAINTER_H

#include <Beamcore/displayfont.h>
#include <Beamcore/textblock.h>
#include <Trellis/xdc.h>

namespace beamcore {


class XdcMeasurer : public TextMeasurer {
public:
    explicit XdcMeasurer(XDC& dc) noexcept : m_dc(dc) {}
    void selectFont(const DisplayFont& font, double points) override;
    TextExtent measure(const vell::VLString& text, int width) override;

private:
    XDC& m_dc;
    UINT m_flags = 0;
};

/* Draws the block's lines into rect at points: aligned by the font's bits (horizontally in
 * each line, vertically as a whole, overflowing upward when bottom-aligned and too high), in
 * the font's text colour, with its outline and shadow when it has those styles. */
void drawTextBlock(XDC& dc, const CRect& rect, const DisplayFont& font, double points, const TextBlock& block);

} // namespace beamcore

#endif
