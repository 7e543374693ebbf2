/* SongDisplayLine: one laid-out lyric line. Its text is broken into words at blanks, each
 * chord is attached to the word it stands over and spaced so that chords never overlap, and
 * the words wrap onto sub-lines within the column; a repeated line carries a bracket and its
 * count. Made and owned by its block, on its display's thread. */
#ifndef STANZAVIEW_SONGDISPLAYLINE_H
#define STANZAVIEW_SONGDISPLAYLINE_H

#include <Stanzaview/songdisplayobject.h>

#include <Cantica/songchord.h>
#include <Cantica/songline.h>
#include <Trellis/gfont.h>
#include <vellrt/vlstring.h>

#include <vector>

namespace stanzaview {

class SongDisplayLine : public SongDisplayObject {
public:
    /* A chord placed over its word. */
    struct Chord {
        const cantica::SongChord* chord = nullptr; // not owned
        vell::VLString text;                        // as the profile spells it
        int offset = 0;                             // characters into the word (0 .. word length)
        int width = 0;
        int x = 0; // from the word's left edge
    };
    /* A word of the line with the chords over it. */
    struct Word {
        vell::VLString text;
        int start = -1; // offset in the line's text; -1 for the empty word of a chord-only line
        int x = 0;      // within its sub-line
        int totalWidth = 0;
        int textWidth = 0;
        std::vector<Chord> chords;
    };
    /* The words of one visual row (pointers into the line's words). */
    struct Line {
        std::vector<const Word*> words;
    };

    /* Breaks the line's text into words and attaches its chords. */
    explicit SongDisplayLine(const cantica::SongLine* line);
    ~SongDisplayLine() override;

    void clear() override;
    CSize fit(SongDisplay& display, XDC& xdc, const CRect& rect, double scale) override;
    /* The rectangle with its left edge moved right by the indent. */
    void place(const CRect& rect) override;
    void render(SongDisplay& display, XDC& xdc, double scale) override;

    const cantica::SongLine* songLine() const noexcept { return m_line; }
    const std::vector<Word>& words() const noexcept { return m_words; }
    const std::vector<Line>& subLines() const noexcept { return m_subLines; }
    CSize textSpaceSize() const noexcept { return m_textSpace; }
    CSize chordSpaceSize() const noexcept { return m_chordSpace; }
    int indent() const noexcept { return m_indent; }
    int repeatMargin() const noexcept { return m_repeatMargin; }
    int chordRowHeight() const noexcept { return m_chordRowHeight; }
    int subLineHeight() const noexcept { return m_subLineHeight; }
    bool hidden() const noexcept { return m_hidden; }
    void hidden(bool hide) noexcept { m_hidden = hide; }
    const GFont& textFont() const noexcept { return m_textFont; }
    const GFont& chordFont() const noexcept { return m_chordFont; }

    /* The text colour of the line: the profile's colour for the line's singers, else for its
     * section's, else the text font's. */
    DWORD textColor(const SongDisplay& display) const;

private:
    void makeWords();
    /* Fonts, spaces, word and chord widths, indent and repeat margin at the scale. */
    void measure(SongDisplay& display, double scale);
    void measureWords(SongDisplay& display, bool withChords);
    void wrap(int availableWidth);

    const cantica::SongLine* m_line;
    CSize m_textSpace;
    CSize m_chordSpace;
    int m_indent = 0;
    int m_repeatMargin = 0;
    int m_chordRowHeight = 0;
    int m_subLineHeight = 0;
    std::vector<Word> m_words;
    std::vector<Line> m_subLines;
    bool m_hidden = false;
    GFont m_textFont;
    GFont m_chordFont;
    // The layout and scale the measurements above belong to.
    unsigned m_measuredLayout = 0;
    double m_measuredScale = 0.0;
};

/* Whether any line of the section holds a chord (read without changing the section, whose
 * song may be shared). */
bool sectionHasChords(const cantica::SongSection& section);

} // namespace stanzaview

#endif
