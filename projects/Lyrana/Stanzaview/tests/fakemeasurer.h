// A measurer with a fixed advance, so that layouts can be checked to the pixel: every
// character is as wide as the font's whole points and a line twice that high. Words wrap at
// blanks. Printing and resolution are whatever the test sets.
#ifndef STANZAVIEW_TESTS_FAKEMEASURER_H
#define STANZAVIEW_TESTS_FAKEMEASURER_H

#include <Stanzaview/songtextmeasurer.h>

#include <Trellis/gfont.h>

#include <algorithm>

class FixedAdvanceMeasurer : public stanzaview::SongTextMeasurer {
public:
    static int advance(const GFont& font) { return int(font.size()); }
    static int lineHeight(const GFont& font) { return 2 * int(font.size()); }

    CSize extent(const GFont& font, const vell::VLString& text) override
    {
        if (text.isEmpty())
            return CSize(0, 0);
        return CSize(text.length() * advance(font), lineHeight(font));
    }
    CSize wrappedExtent(const GFont& font, const vell::VLString& text, int width) override
    {
        if (text.isEmpty())
            return CSize(0, 0);
        int lines = 1;
        int lineChars = 0;
        int widest = 0;
        for (const vell::VLString& word : text.split(vell::VLString(" "), false)) {
            const int wanted = lineChars == 0 ? word.length() : lineChars + 1 + word.length();
            if (lineChars > 0 && wanted * advance(font) > width) {
                ++lines;
                lineChars = word.length();
            } else {
                lineChars = wanted;
            }
            widest = std::max(widest, lineChars * advance(font));
        }
        return CSize(widest, lines * lineHeight(font));
    }
    void prefixWidths(const GFont& font, const vell::VLString& text, std::vector<int>& widths) override
    {
        ++prefixCalls;
        widths.resize(size_t(text.length()) + 1);
        for (int n = 0; n <= text.length(); ++n)
            widths[size_t(n)] = n * advance(font);
    }
    bool isPrinting() const override { return printing; }
    int dpiX() const override { return 96; }

    bool printing = false;
    int prefixCalls = 0;
};

#endif
