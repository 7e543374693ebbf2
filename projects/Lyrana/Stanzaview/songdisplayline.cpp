// Words, chords, wrapping and drawing of one laid-out lyric line.
#include "songdisplayline.h"

#include "internal/repeatmark.h"
#include "songdisplay.h"

#include <Cantica/songdisplayprofile.h>
#include <Cantica/songsection.h>
#include <Cantica/ui/songfonts.h>
#include <Trellis/xdc.h>

#include <algorithm>

namespace stanzaview {

namespace {

// Splits a lyric line into words with their chords and lays them out as one or more wrapped rows.
// The words are made once, on construction, and do not depend on scale. fit measures them when the
// layout or the scale has changed, then wraps them into m_subLines, whose rows point at the
// entries of m_words. place and render follow, and render uses the fonts and positions of the last
// fit. A chord wider than its word widens that word, so measuring must come before wrapping.
bool isWordBreak(char16_t c) noexcept
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

} // namespace

// Asked for the whole section, so that a line without chords gets a chord row too when another
// line of its section has them, which keeps the line spacing even.
bool sectionHasChords(const cantica::SongSection& section)
{
    for (int i = 0; i < section.getLineCount(); ++i) {
        if (section.getLine(i)->hasChords())
            return true;
    }
    return false;
}

SongDisplayLine::SongDisplayLine(const cantica::SongLine* line) : m_line(line)
{
    makeWords();
}

SongDisplayLine::~SongDisplayLine() = default;

// The rows hold pointers into m_words, so both go together. The words are made only in the
// constructor: a cleared line stays empty and fits with height 0.
void SongDisplayLine::clear()
{
    m_words.clear();
    m_subLines.clear();
}

void SongDisplayLine::makeWords()
{
    if (!m_line)
        return;
    const vell::VLString text = m_line->text();
    const int chordCount = m_line->getChordCount();
    std::vector<bool> attached(size_t(chordCount), false);

    // A chord belongs to the word it stands over or, standing over blanks, to the word before.
    // Its offset within the word is kept inside the word: a chord before the first word (a line
    // that starts with blanks) sits at that word's start, one past the text at its end.
    auto attach = [&](int chordIndex) {
        Word& word = m_words.back();
        const cantica::SongChord* chord = m_line->getChord(chordIndex);
        Chord placed;
        placed.chord = chord;
        // In "Amazing  grace" the words start at 0 and 9. A chord at 11 gets offset 11 - 9 = 2 in
        // "grace"; one at 8, over the second blank, goes to "Amazing" with 8 cut to its length 7.
        placed.offset = word.start < 0 ? 0 : std::clamp(chord->offset() - word.start, 0, word.text.length());
        word.chords.push_back(std::move(placed));
        attached[size_t(chordIndex)] = true;
    };
    auto attachUpTo = [&](int position) {
        // With no word yet, a chord over leading blanks waits and is taken by the first word
        // later.
        if (m_words.empty())
            return;
        for (int c = 0; c < chordCount; ++c) {
            if (!attached[size_t(c)] && m_line->getChord(c)->offset() <= position)
                attach(c);
        }
    };

    int wordStart = -1;
    for (int p = 0; p < text.length(); ++p) {
        if (isWordBreak(text[p])) {
            if (wordStart >= 0) {
                m_words.push_back(Word{text.mid(wordStart, p - wordStart), wordStart, 0, 0, 0, {}});
                wordStart = -1;
            }
            // Comes after the word is stored, since attach gives chords to the last word in the
            // list. Running it at each blank hands over the chords up to here before the next word
            // begins.
            attachUpTo(p);
        } else if (wordStart < 0) {
            wordStart = p;
        }
    }
    if (wordStart >= 0)
        m_words.push_back(Word{text.mid(wordStart), wordStart, 0, 0, 0, {}});
    const bool chordsLeft = std::find(attached.begin(), attached.end(), false) != attached.end();
    // A line with chords but no words gets one empty word to carry them; its start of -1 marks
    // that it has no place in the text. A line with neither has no words and takes no height.
    if (m_words.empty() && chordsLeft)
        m_words.push_back(Word{vell::VLString(), -1, 0, 0, 0, {}});
    // Takes the chords over the last word and those beyond the end of the text.
    for (int c = 0; c < chordCount; ++c) {
        if (!attached[size_t(c)])
            attach(c);
    }
}

CSize SongDisplayLine::fit(SongDisplay& display, XDC&, const CRect& rect, double scale)
{
    // Within one layout the fonts follow from the scale alone: at a scale already measured
    // (the engine trying another column count) only the wrapping is done again.
    if (m_measuredLayout != display.layoutSerial() || m_measuredScale != scale) {
        measure(display, scale);
        m_measuredLayout = display.layoutSerial();
        m_measuredScale = scale;
    }
    // The line's own indent and repeat margin come off the width here and are added back to the
    // size below. The block has already taken its own off rect.
    wrap(rect.Width() - m_indent - m_repeatMargin);
    int furthest = 0;
    for (const Line& sub : m_subLines) {
        for (const Word* word : sub.words)
            furthest = std::max(furthest, word->x + word->totalWidth);
    }
    m_size = CSize(furthest + m_indent + m_repeatMargin, int(m_subLines.size()) * m_subLineHeight);
    return m_size;
}

// Sets all that depends on the scale: fonts, row heights, word and chord widths, indent and repeat
// margin. wrap and render rely on these values.
void SongDisplayLine::measure(SongDisplay& display, double scale)
{
    const cantica::SongDisplayProfile* profile = display.getProfile();
    const cantica::SongSection* section = m_line ? m_line->section() : nullptr;
    const int sectionType = section ? section->type() : cantica::kStyleVerse;
    m_textFont = display.font(SongDisplay::styleForSectionType(sectionType), scale);
    m_chordFont = display.font(cantica::kStyleChord, scale);
    SongTextMeasurer& measurer = display.measurer();

    // The chord row, only when chords or bass notes are shown and the section has chords.
    const bool showChords = profile && profile->isFlagSet(cantica::SongDisplayProfile::kShowChords |
                                                          cantica::SongDisplayProfile::kShowBass);
    const bool withChords = showChords && section && sectionHasChords(*section);
    m_chordSpace = measurer.extent(m_chordFont, vell::VLString(" "));
    m_chordRowHeight = withChords ? m_chordSpace.cy : 0;
    m_textSpace = measurer.extent(m_textFont, vell::VLString(" "));
    measureWords(display, withChords);
    // Wrapped rows of one line are equally high, with the chord row included in each, so the
    // line's height is the row count times this.
    m_subLineHeight = m_textSpace.cy + m_chordRowHeight;

    const int lineIndent = m_line ? m_line->indent() : 0;
    m_indent = lineIndent != 0 ? lineIndent * m_textSpace.cx * 4 : 0;
    const int repeat = m_line ? m_line->repeat() : 0;
    m_repeatMargin = repeat > 1 ? measurer.extent(m_textFont, repeatMarginText(repeat)).cx : 0;
}

void SongDisplayLine::measureWords(SongDisplay& display, bool withChords)
{
    SongTextMeasurer& measurer = display.measurer();
    const cantica::SongDisplaySettings& settings = display.settings();
    std::vector<int> prefix;
    // The line is measured once and a word's width is the difference of two entries: with
    // prefix[4] = 38 and prefix[7] = 70, characters 4 to 6 are 32 wide. An entry for the full text
    // length is needed, as the last word may end there.
    measurer.prefixWidths(m_textFont, m_line ? m_line->text() : vell::VLString(), prefix);
    auto widthBetween = [&](int from, int to) {
        return prefix[size_t(to)] - prefix[size_t(from)];
    };
    for (Word& word : m_words) {
        word.textWidth = word.start < 0 ? 0 : widthBetween(word.start, word.start + word.text.length());
        word.totalWidth = word.textWidth;
        if (!withChords)
            continue;
        const Chord* previous = nullptr;
        for (Chord& chord : word.chords) {
            chord.text = chord.chord->getDisplayString(display.getProfile(), settings.transpose(),
                                                       settings.localTranspose(), -settings.capoPosition());
            chord.width = measurer.extent(m_chordFont, chord.text).cx;
            chord.x = word.start < 0 ? 0 : widthBetween(word.start, word.start + chord.offset);
            // Keeps chords in a word from running into each other: if the first is at 0 and 25
            // wide and a chord space is 4, a second one meant for 10 moves to 29.
            if (previous)
                chord.x = std::max(chord.x, previous->x + previous->width + m_chordSpace.cx);
            word.totalWidth = std::max(word.totalWidth, chord.x + chord.width);
            previous = &chord;
        }
    }
}

void SongDisplayLine::wrap(int availableWidth)
{
    m_subLines.clear();
    int x = 0;
    for (Word& word : m_words) {
        if (m_subLines.empty()) {
            // The first word is put on the first row without a test, so a word wider than the
            // space still gets a place and is not split.
            m_subLines.emplace_back();
        } else if (x + word.totalWidth > availableWidth) {
            m_subLines.emplace_back();
            // Continuation rows start two spaces in. With 100 available, a space of 5 and words of
            // 60, 30 and 40, the first two fit (65 + 30 = 95) and the third would reach 140, so it
            // starts a new row at x = 10.
            x = 2 * m_textSpace.cx;
        }
        word.x = x;
        m_subLines.back().words.push_back(&word);
        x += word.totalWidth + m_textSpace.cx;
    }
}

void SongDisplayLine::place(const CRect& rect)
{
    m_rect = rect;
    m_rect.left += m_indent;
}

DWORD SongDisplayLine::textColor(const SongDisplay& display) const
{
    const DWORD fontColor = m_textFont.color();
    if (!m_line)
        return fontColor;
    const cantica::SongSection* section = m_line->section();
    // Singers set on the line take precedence over those of its section.
    const int singers = m_line->singers() != 0 ? m_line->singers() : (section ? section->singers() : 0);
    return singerColor(display.getProfile(), singers, fontColor);
}

void SongDisplayLine::render(SongDisplay& display, XDC& xdc, double)
{
    if (!xdc.dc() || m_hidden)
        return;
    SongTextMeasurer& measurer = display.measurer();
    const DWORD color = textColor(display);
    const int textHeight = m_textSpace.cy;
    for (size_t i = 0; i < m_subLines.size(); ++i) {
        const int rowTop = m_rect.top + int(i) * m_subLineHeight;
        for (const Word* word : m_subLines[i].words) {
            const int left = m_rect.left + word->x;
            if (!word->text.isEmpty()) {
                m_textFont.select(xdc);
                // Set after the font is selected, so this colour is the one in force for the text.
                xdc.SetTextColor(color);
                CRect box(left, rowTop + m_chordRowHeight, left + word->totalWidth,
                          rowTop + m_chordRowHeight + textHeight);
                xdc.drawText(word->text, box, XDC_NOWRAP);
            }
            if (m_chordRowHeight == 0)
                continue;
            m_chordFont.select(xdc);
            for (const Chord& chord : word->chords) {
                if (chord.text.isEmpty())
                    continue;
                CRect box(left + chord.x, rowTop, left + chord.x + chord.width, rowTop + m_chordRowHeight);
                xdc.drawText(chord.text, box, XDC_NOWRAP);
            }
        }
    }
    const int repeat = m_line ? m_line->repeat() : 0;
    if (repeat > 1) {
        // The terms reduce to one space right of the furthest word: left 30, size 260, space 5,
        // margin 40 and indent 20 give 235, which is 30 + 200 + 5. One mark spans all the wrapped
        // rows.
        const int x = m_rect.left + m_size.cx + m_textSpace.cx - m_repeatMargin - m_indent;
        drawRepeatMark(xdc, measurer, m_textFont, color, x, m_rect.top, m_rect.bottom, repeat);
    }
}

} // namespace stanzaview
