// A measurer with fixed character widths, so that layouts can be checked to the pixel: every
// character is 10 pixels wide (12 in bold) and a line is the font's points plus 6 high.
#ifndef TRELLIS_TESTS_FAKEMEASURER_H
#define TRELLIS_TESTS_FAKEMEASURER_H

#include <Trellis/htmllayout.h>

class FixedWidthMeasurer : public trellis::HtmlMeasurer {
public:
    void setFont(const GFont& font) override { m_font = font; }
    CSize extent(const QString& text) override
    {
        if (text.isEmpty())
            return CSize(0, 0);
        const int charWidth = (m_font.style() & GFONT_BOLD) ? 12 : 10;
        return CSize(int(text.size()) * charWidth, lineHeight(m_font));
    }
    static int lineHeight(const GFont& font) { return int(font.size()) + 6; }

private:
    GFont m_font;
};

#endif
