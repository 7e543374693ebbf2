// Layout of an editor line: its words with the chords attached to them, the character
// positions of each word from the drawing layer's own text layout, the chord row above the
// text, drawing, and the hit tests and caret rectangle built on what was drawn.
#include "editorline.h"

#include "editorsection.h"
#include "repeatbracket.h"

#include <Cantica/ui/songfonts.h>

#include <Trellis/xdc.h>

#include <algorithm>

namespace versewright {

namespace {

// Measuring and drawing must agree on this style, so the chord font is picked here once, in
// measure, and draw reuses the stored chordFont.
constexpr int kChordStyle = 9;
// Words and chords are drawn in boxes of their own measured extent, so they need no clipping
// (which costs the raster engine a clip region per word on a tall page).
constexpr UINT kRowTextFlags = XDC_NOWRAP | XDC_NOCLIP;

bool isSeparator(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

vell::VLString blanks(int count)
{
    return vell::VLString(std::u16string(std::size_t(std::max(count, 0)), u' '));
}

// Compares the attributes that can change a measurement. The colour is left out on purpose:
// measure stores the new textFont each time, so a colour change reaches draw without the line
// being measured again.
bool sameFont(const GFont& a, const GFont& b)
{
    return a.name() == b.name() && a.size() == b.size() && a.style() == b.style()
        && a.isPointFont() == b.isPointFont() && a.height() == b.height() && a.weight() == b.weight();
}

// What a chord shows in the chord row: the profile's spelling, or for a chord text that names
// no chord the text as written, so what will be saved is what is seen.
vell::VLString chordDisplayText(const EditorChord& chord, const cantica::SongDisplayProfile& profile)
{
    vell::VLString shown = chord.getDisplayString(&profile, 0, 0, 0);
    // An empty spelling also comes back when the profile hides chords, so showChords is asked
    // before the raw text is used; otherwise hidden chords that could not be parsed would still
    // appear.
    if (shown.isEmpty() && chord.isUnparsed() && profile.showChords())
        shown = chord.unparsedText();
    return shown;
}

} // namespace

// Measures the word together with its blanks in one string, so an index into positions is an
// offset from the word's start. With leading 1, text "Hi" and advances 4, 8, 3 the positions are
// 0, 4, 12, 15: width is 15 and textWidth 11. A tab in the line is measured here as one blank.
void EditorLine::Word::placeCharacters(XDC& dc)
{
    const vell::VLString extent = blanks(leading) + text + blanks(trailing);
    advances = dc.getCharacterAdvances(extent);
    // The extra zero advance gives positions one more entry than there are characters. That last
    // entry is the total width, which measure reads back with positions.back() and getCursorRect
    // uses for a caret behind the last character.
    advances.push_back(0);
    positionCount = int(advances.size());
    positions.assign(advances.size(), 0);
    int sum = 0;
    for (std::size_t i = 0; i < advances.size(); ++i) {
        positions[i] = sum;
        sum += advances[i];
    }
    width = sum;
    textWidth = 0;
    for (int i = leading; i < leading + text.length(); ++i)
        textWidth += advances[std::size_t(i)];
}

int EditorLine::sectionType() const
{
    const auto* section = dynamic_cast<const EditorSection*>(owner);
    return section ? section->type : 1;
}

// The line's own singer code wins; 0 means that it takes the code of the section that owns it, or
// 0 again without such an owner.
int EditorLine::effectiveSingers() const
{
    if (singers != 0)
        return singers;
    const auto* section = dynamic_cast<const EditorSection*>(owner);
    return section ? section->singers : 0;
}

// Cuts the text into words that together cover every character: a word owns the separators after
// it, and the first one also those before it. "  Hey you" gives "Hey" with start 0, leading 2,
// trailing 1, and "you" with start 6. The records keep raw pointers into chords, so layoutDirty
// must be set whenever chords or text change.
void EditorLine::buildWords()
{
    if (!layoutDirty)
        return;
    clearLayout();
    m_length = text.length();

    std::size_t nextChord = 0;
    // nextChord only moves forward, so each chord lands in exactly one word, provided that chords
    // are sorted by offset. An unsorted list would hold back a smaller offset behind a larger one
    // and attach it to a later word.
    auto attachChords = [this, &nextChord](Word& word, int upTo, bool all) {
        for (; nextChord < chords.size(); ++nextChord) {
            EditorChord* chord = chords[nextChord].get();
            if (!all && chord->offset() > upTo)
                break;
            auto record = std::make_unique<Chord>();
            record->chord = chord;
            record->offset = chord->offset() - word.start;
            word.chords.push_back(std::move(record));
        }
    };
    int leadingBlanks = 0;
    int wordStart = -1;
    auto finishWord = [&](int end) {
        auto word = std::make_unique<Word>();
        word->leading = words.empty() ? leadingBlanks : 0;
        // Counting start from the leading blanks makes it 0 for the first word, so a chord over
        // those blanks gets an offset inside the word instead of a negative one.
        word->start = wordStart - word->leading;
        word->text = text.mid(wordStart, end - wordStart);
        words.push_back(std::move(word));
        wordStart = -1;
    };
    for (int i = 0; i < m_length; ++i) {
        if (!isSeparator(text[i])) {
            if (wordStart < 0)
                wordStart = i;
            continue;
        }
        if (wordStart >= 0)
            finishWord(i);
        if (words.empty()) {
            ++leadingBlanks;
        } else {
            ++words.back()->trailing;
            // Takes the chords up to this separator. In "Hey you" a chord at offset 4 stays behind
            // at the blank with index 3 and goes to "you" with offset 0.
            attachChords(*words.back(), i, false);
        }
    }
    if (wordStart >= 0)
        finishWord(m_length);

    // A line without words still needs something to carry chords and caret positions, so one blank
    // stands in as its text. Three blanks without chords become leading 2 plus that blank,
    // matching the three characters; with chords all three are leading and the added blank gives a
    // place after them. An empty line without chords keeps no word at all.
    if (words.empty() && (!chords.empty() || leadingBlanks > 0)) {
        auto word = std::make_unique<Word>();
        word->text = vell::VLString(u" ");
        if (!chords.empty()) {
            word->leading = leadingBlanks;
            word->start = m_length - leadingBlanks;
        } else {
            word->leading = leadingBlanks - 1;
            word->start = 0;
        }
        words.push_back(std::move(word));
    }
    // Whatever chords are left belong to the last word, including those past the end of the text,
    // so none is lost from the display.
    if (!words.empty())
        attachChords(*words.back(), 0, true);
    layoutDirty = false;
}

// The ranges are half open, so the position behind the last character is usually in no word and
// gives -1; getCursorRect then falls back to the last word.
int EditorLine::findWord(int position) const
{
    for (int i = 0; i < int(words.size()); ++i) {
        const Word& word = *words[std::size_t(i)];
        if (word.start <= position && position < word.start + word.extentLength())
            return i;
    }
    return -1;
}

CSize EditorLine::measure(XDC& dc, const CRect&, cantica::SongDisplayProfile* profile)
{
    // Must be read before buildWords, which clears the flag; read later, new words would pass for
    // measured ones and keep empty positions.
    const bool rebuilt = layoutDirty;
    buildWords();
    indentWidth = 0;
    repeatWidth = 0;
    chordRowHeight = 0;
    size = CSize(0, 0);

    textFont = profile->getFontForSectionType(sectionType(), 1.0);
    chordFont = profile->getFont(kChordStyle, 1.0);
    // Measuring text is the costly part of a layout; a line whose words were not rebuilt keeps
    // its measurements while its fonts and the device resolution stay the same.
    const int dpi = dc.dc() ? dc.dc()->logicalDpiX() : 0;
    const bool kept = !rebuilt && m_placed && m_placedDpi == dpi && sameFont(m_placedFont, textFont)
        && sameFont(m_placedChordFont, chordFont);
    bool chordFontSelected = false;
    // Selects the font only when something really has to be measured, and once at most. This
    // relies on textFont not being selected until the chord loop is over.
    auto selectChordFont = [&] {
        if (!chordFontSelected)
            chordFont.select(dc);
        chordFontSelected = true;
    };
    if (!kept) {
        selectChordFont();
        chordBlank = dc.GetTextExtent(vell::VLString(u" "));
    }
    chordRowHeight = chordBlank.cy;
    for (auto& word : words) {
        for (auto& chord : word->chords) {
            vell::VLString shown = chordDisplayText(*chord->chord, *profile);
            // The profile decides the spelling, so a kept line still checks what it shows.
            if (kept && shown == chord->text)
                continue;
            selectChordFont();
            chord->width = dc.GetTextExtent(shown).cx;
            chord->text = std::move(shown);
        }
    }

    if (!kept) {
        textFont.select(dc);
        textBlank = dc.GetTextExtent(vell::VLString(u" "));
        for (auto& word : words)
            word->placeCharacters(dc);
        m_placedFont = textFont;
        m_placedChordFont = chordFont;
        m_placedDpi = dpi;
        m_placed = true;
    }

    for (auto& word : words) {
        // The chords widen a word; placing starts again from the width of its characters.
        word->width = word->positions.empty() ? 0 : word->positions.back();
        if (chordRowHeight == 0)
            continue;
        int right = word->width;
        const Chord* previous = nullptr;
        for (auto& chord : word->chords) {
            int anchor = 0;
            if (chord->offset > 0 && chord->offset < word->positionCount)
                anchor = word->positions[std::size_t(chord->offset)];
            // A chord stands over its character unless the chord before it reaches that far; then
            // it moves right to leave one blank. With a first chord 20 wide at 0, a blank of 5 and
            // an anchor of 12, the second stands at 25. If it is 18 wide, the word grows to at
            // least 48, which keeps the next word's chords clear.
            chord->x = previous ? std::max(anchor, previous->x + previous->width + chordBlank.cx) : anchor;
            right = std::max(right, chord->x + chord->width + chordBlank.cx);
            previous = chord.get();
        }
        word->width = right;
    }

    rowHeight = textBlank.cy + chordRowHeight;
    if (indent != 0)
        indentWidth = indent * textBlank.cx * 4;
    if (repeat >= 2) {
        // Selected again because a kept line may have selected no font, or only the chord font, by
        // now.
        textFont.select(dc);
        repeatWidth = dc.GetTextExtent(repeatMarkText(repeat)).cx;
    }

    // All words go into a single row; nothing wraps at the available width. The height and draw
    // still count by lines.size(). Each x is relative to the row's start, and draw adds the
    // indent.
    lines.clear();
    auto line = std::make_unique<Line>();
    int width = 0;
    for (auto& word : words) {
        word->x = width;
        width += word->width;
        line->words.push_back(word.get());
    }
    lines.push_back(std::move(line));
    size = CSize(width + repeatWidth + indentWidth, rowHeight * int(lines.size()));
    return size;
}

void EditorLine::draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile)
{
    // Recorded even when nothing is painted, as are the word and chord rectangles below, because
    // the hit tests and the caret read them for lines outside the clip too. Needs the sizes that
    // measure left behind.
    rect = target;
    const bool paint = intersectsClip(dc, target);
    COLORREF colour = textFont.color();
    const int singerCode = effectiveSingers();
    if (singerCode > 0 && singerCode < profile->lineColorCount())
        colour = profile->getLineColor(singerCode);
    if (paint) {
        textFont.select(dc);
        dc.SetTextColor(colour);
    }

    const int x0 = target.left + indentWidth;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int rowTop = target.top + rowHeight * int(k);
        for (Word* word : lines[k]->words) {
            word->rect = CRect(x0 + word->x, rowTop + chordRowHeight, x0 + word->x + word->width,
                               rowTop + chordRowHeight + textBlank.cy);
            // The text starts where the layout placed its first character, so the caret and
            // the hit tests stand on the drawn glyphs.
            const int lead = word->leading < word->positionCount ? word->positions[std::size_t(word->leading)] : 0;
            CRect box(word->rect.left + lead, word->rect.top, word->rect.right, word->rect.bottom);
            if (paint)
                dc.drawText(word->text, box, kRowTextFlags);
        }
    }
    // Chords are drawn in a second pass over the words so that the font changes once for the line
    // and not once for each word.
    if (paint)
        chordFont.select(dc);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int rowTop = target.top + rowHeight * int(k);
        for (Word* word : lines[k]->words) {
            for (auto& chord : word->chords) {
                CRect box(x0 + word->x + chord->x, rowTop, x0 + word->x + chord->x + chord->width,
                          rowTop + chordRowHeight);
                if (paint)
                    dc.drawText(chord->text, box, kRowTextFlags);
                chord->chord->rect = box;
            }
        }
    }
    if (paint && repeat >= 2) {
        textFont.select(dc);
        // Taking the repeat and indent widths off the size leaves the width of the words, so the
        // bracket stands one blank behind them. Its own width is taken from the selected font,
        // hence the text font just before.
        drawRepeatBracket(dc, x0 + (size.cx - repeatWidth - indentWidth) + textBlank.cx, target.top,
                          target.bottom, repeat, colour, textBlank.cx);
    }
}

// Gives area 0 outside the words, 2 on a word's text row and 1 above or below it. The position
// stays -1 when the point lies beyond the characters, as in the room that chords added to a word.
void EditorLine::hitTest(CPoint p, int& position, int& chordIndex, int& area) const
{
    chordIndex = hitTestChord(p);
    position = -1;
    area = 0;
    if (words.empty())
        return;
    int x = rect.left + indentWidth;
    int count = 0;
    const Word* found = nullptr;
    for (const auto& word : words) {
        if (p.x >= word->rect.left && p.x < word->rect.right) {
            found = word.get();
            break;
        }
        count += word->extentLength();
        x += word->width;
    }
    if (!found)
        return;
    area = (p.y >= found->rect.top && p.y < found->rect.bottom) ? 2 : 1;
    const int extent = std::min(found->extentLength(), found->positionCount);
    for (int j = 0; j < extent; ++j) {
        const int c = x + found->positions[std::size_t(j)];
        const int a = found->advances[std::size_t(j)];
        // The left half of a character puts the caret before it, the right half behind it. For an
        // advance of 9 the halves are pixels 0 to 3 and 4 to 8.
        if (c <= p.x && p.x < c + a / 2) {
            position = count + j;
            return;
        }
        if (c + a / 2 <= p.x && p.x < c + a) {
            position = count + j + 1;
            return;
        }
    }
}

CRect EditorLine::getCursorRect(int position) const
{
    const int p = std::min(position, m_length);
    int x = 0;
    if (!words.empty()) {
        int index = findWord(std::max(p, 0));
        if (index < 0)
            index = int(words.size()) - 1;
        const Word& word = *words[std::size_t(index)];
        const int at = p - word.start;
        x = (at >= 0 && at < word.positionCount) ? word.x + word.positions[std::size_t(at)] : word.x;
    }
    const int left = rect.left + indentWidth + x;
    // The caret covers only the text row, so the chord row's height is taken off the top.
    return CRect(left, rect.bottom - (size.cy - chordRowHeight), left + 1, rect.bottom);
}

} // namespace versewright
