// A fixed-advance text measure for page layout tests: every character is 10 units wide, a
// line 20 high with its baseline 16 below the top, in any font. It records what is measured
// and drawn, with the font height and text colour of the context at that moment.
#ifndef TRELLIS_TESTS_FAKEMEASURE_H
#define TRELLIS_TESTS_FAKEMEASURE_H

#include <algorithm>
#include <vector>

#include <Trellis/gtextmeasure.h>
#include <desktop/dc.h>

class FixedAdvanceMeasure : public GTextMeasure {
public:
    static constexpr int kAdvance = 10;
    static constexpr int kLine = 20;
    static constexpr int kAscent = 16;

    struct Measured {
        vell::VLString text;
        LONG fontHeight;
    };
    struct Drawn {
        vell::VLString text;
        CRect rect;      // the box for draw; for a line (x, baseline, clip.right, clip.bottom)
        UINT format = 0; // draw only
        CRect clip;      // drawLine only
        bool isLine = false;
        COLORREF color = 0;
        LONG fontHeight = 0;
    };

    FixedAdvanceMeasure() : m_scope(*this) {}

    CSize extent(CDC* dc, const vell::VLString& text) override
    {
        measured.push_back({text, fontHeight(dc)});
        return text.isEmpty() ? CSize(0, 0) : CSize(kAdvance * text.length(), kLine);
    }
    int ascent(CDC*) override { return kAscent; }
    int lineHeight(CDC*) override { return kLine; }
    CSize wrappedBox(CDC*, const vell::VLString& text, int width, UINT format) override
    {
        int lines = 0;
        int widest = 0;
        for (const vell::VLString& paragraph : text.split(vell::VLString("\n"))) {
            // Greedy at spaces, like the drawing layer; a longer word overflows.
            int line = -1;
            for (const vell::VLString& word : paragraph.split(vell::VLString(" "), false)) {
                const int wordWidth = kAdvance * word.length();
                if (line < 0) {
                    line = wordWidth;
                } else if ((format & DT_WORDBREAK) && line + kAdvance + wordWidth > width) {
                    widest = std::max(widest, line);
                    ++lines;
                    line = wordWidth;
                } else {
                    line += kAdvance + wordWidth;
                }
            }
            widest = std::max(widest, std::max(line, 0));
            ++lines;
        }
        return CSize(widest, lines * kLine);
    }
    void draw(CDC* dc, const vell::VLString& text, const CRect& rect, UINT format) override
    {
        drawn.push_back({text, rect, format, CRect(), false, dc ? dc->GetTextColor() : 0, fontHeight(dc)});
    }
    void drawLine(CDC* dc, const vell::VLString& text, int x, int baseline, const CRect& clip) override
    {
        drawn.push_back({text, CRect(x, baseline, clip.right, clip.bottom), 0, clip, true,
                         dc ? dc->GetTextColor() : 0, fontHeight(dc)});
    }

    std::vector<Measured> measured;
    std::vector<Drawn> drawn;

private:
    static LONG fontHeight(CDC* dc)
    {
        LOGFONT log;
        if (!dc || dc->GetCurrentFont().isNull() || !dc->GetCurrentFont().GetLogFont(&log))
            return 0;
        return log.lfHeight;
    }

    GTextMeasureScope m_scope;
};

#endif
