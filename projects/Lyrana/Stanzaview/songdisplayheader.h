/* SongDisplayHeader: the information lines above a laid-out song: the key line (with the
 * local transpose and the capo) on the left, time signature and tempo on the right, and the
 * play sequence below, whose current entry shares the highlight. When a printout runs to
 * several pages it carries "n of m". Made and owned by its SongDisplay, on its thread. */
#ifndef STANZAVIEW_SONGDISPLAYHEADER_H
#define STANZAVIEW_SONGDISPLAYHEADER_H

#include <Stanzaview/songdisplayobject.h>

#include <Cantica/song.h>
#include <Trellis/gfont.h>
#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <vector>

namespace stanzaview {

class SongDisplayHeader : public SongDisplayObject {
public:
    /* One information line in its font, with its measured size. */
    struct TextLine {
        vell::VLString text;
        GFont font;
        CSize size;
    };

    explicit SongDisplayHeader(const cantica::Song* song);
    ~SongDisplayHeader() override;

    void clear() override;
    CSize fit(SongDisplay& display, XDC& xdc, const CRect& rect, double scale) override;
    void render(SongDisplay& display, XDC& xdc, double scale) override;

    const std::vector<TextLine>& leftLines() const noexcept { return m_leftLines; }
    const std::vector<TextLine>& rightLines() const noexcept { return m_rightLines; }
    const vell::VLStringArray& sequenceEntries() const noexcept { return m_sequence; }
    const vell::VLIntegerArray& sequenceWidths() const noexcept { return m_sequenceWidths; }
    int sequenceWidth() const noexcept { return m_sequenceWidth; }
    int sequenceHeight() const noexcept { return m_sequenceHeight; }

    /* "n of m" (the page being rendered of the display's pages) when printing several pages;
     * empty otherwise. */
    static vell::VLString pageNumberText(const SongDisplay& display, bool printing);

private:
    void addKeyLines(SongDisplay& display, double scale);

    const cantica::Song* m_song;
    std::vector<TextLine> m_leftLines;
    std::vector<TextLine> m_rightLines;
    int m_leftWidth = 0;
    int m_leftHeight = 0;
    int m_rightWidth = 0;
    int m_rightHeight = 0;
    vell::VLStringArray m_sequence;
    vell::VLIntegerArray m_sequenceWidths;
    GFont m_sequenceFont;
    int m_sequenceWidth = 0;
    int m_sequenceHeight = 0;
    CSize m_commaSize;
};

} // namespace stanzaview

#endif
