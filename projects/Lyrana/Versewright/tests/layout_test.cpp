// Layout and drawing of the editor's song, checked by relations the layout itself gives: words
// and their blanks, chords that never overlap, the caret on the drawn glyphs, section heights,
// header texts, and sampled pixels of one rendered page.
#include "editortesthelpers.h"

#include <Cantica/ui/songfonts.h>

#include <gtest/gtest.h>

namespace editortest {
namespace {

using vell::VLString;

// A song of one verse holding the given lines, laid out and drawn on page.
EditorSection* oneSection(EditorSong& song, std::initializer_list<EditorLine*> lines)
{
    auto* section = song.addSection(new EditorSection());
    for (EditorLine* line : lines)
        section->addLine(line);
    return section;
}

TEST(LineLayout, BlanksAndChordsMakeWords)
{
    Page page;
    auto profile = editorProfile();
    EditorSong song;
    auto* section = oneSection(song, {makeLine(u"   "), makeLine(u"", {{"C", 0}, {"G", 5}}), makeLine(u""),
                                      makeLine(u"  Amazing grace\thow  sweet ", {{"D", 0}, {"A", 14}})});
    page.render(song, profile);

    const EditorLine& blanks = *section->getLine(0);
    ASSERT_EQ(blanks.words.size(), 1u);
    EXPECT_EQ(blanks.words[0]->text.toUtf8(), " ");
    EXPECT_EQ(blanks.words[0]->leading, 2);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(blanks.findWord(p), 0);
    EXPECT_EQ(blanks.findWord(3), -1);

    // Chords without text: one blank word carrying both, pushed apart.
    const EditorLine& chordsOnly = *section->getLine(1);
    ASSERT_EQ(chordsOnly.words.size(), 1u);
    ASSERT_EQ(chordsOnly.words[0]->chords.size(), 2u);
    const auto& c0 = *chordsOnly.words[0]->chords[0];
    const auto& c1 = *chordsOnly.words[0]->chords[1];
    EXPECT_EQ(c0.x, 0);
    EXPECT_EQ(c1.x, c0.x + c0.width + chordsOnly.chordBlank.cx);

    // An empty line: no word, its caret at the indent, one row high.
    const EditorLine& empty = *section->getLine(2);
    EXPECT_TRUE(empty.words.empty());
    EXPECT_EQ(empty.size.cx, empty.indentWidth + empty.repeatWidth);
    EXPECT_EQ(empty.size.cy, empty.rowHeight);
    EXPECT_EQ(empty.getCursorRect(0).left, empty.rect.left + empty.indentWidth);

    const EditorLine& words = *section->getLine(3);
    ASSERT_EQ(words.words.size(), 4u);
    EXPECT_EQ(words.words[0]->leading, 2);
    EXPECT_EQ(words.words[0]->start, 0);
    EXPECT_EQ(words.words[1]->text.toUtf8(), "grace");
    EXPECT_EQ(words.words[1]->trailing, 1); // the tab
    EXPECT_EQ(words.words[2]->trailing, 2);
    EXPECT_EQ(words.words[3]->trailing, 1);
    EXPECT_EQ(words.getDisplayText().toUtf8(), "  Amazing grace how  sweet ");
    EXPECT_EQ(words.words[1]->chords.size(), 1u); // "A" at 14, the last "e" of grace
    EXPECT_EQ(words.words[1]->chords[0]->offset, 4);
}

TEST(LineLayout, AdjacentChordsNeverOverlapAndWidenTheirWord)
{
    Page page;
    auto profile = editorProfile();
    EditorSong song;
    auto* section = oneSection(song, {makeLine(u"Hallelujah amen", {{"Cmaj7", 1}, {"Dsus4/F#", 2}, {"Em", 13}})});
    page.render(song, profile);
    const EditorLine& line = *section->getLine(0);
    ASSERT_EQ(line.words.size(), 2u);
    const auto& word = *line.words[0];
    ASSERT_EQ(word.chords.size(), 2u);
    const auto& first = *word.chords[0];
    const auto& second = *word.chords[1];
    EXPECT_EQ(first.x, word.positions[1]);
    EXPECT_GE(second.x, first.x + first.width + line.chordBlank.cx);
    EXPECT_EQ(word.width, std::max(word.positions.back(), second.x + second.width + line.chordBlank.cx));
    EXPECT_GT(word.width, word.positions.back()); // the long chords widened it
    EXPECT_EQ(line.words[1]->x, word.x + word.width);
    // The chord rectangles as drawn.
    const CRect a = line.getChord(0)->rect;
    const CRect b = line.getChord(1)->rect;
    EXPECT_LT(a.right, b.left);
    EXPECT_EQ(a.bottom, line.rect.top + line.chordRowHeight);
    EXPECT_EQ(a.top, line.rect.top);
}

TEST(LineLayout, CaretAndHitsStandOnTheDrawnGlyphs)
{
    Page page;
    auto profile = editorProfile();
    EditorSong song;
    auto* section = oneSection(song, {makeLine(u"AVAWAY To", {{"G", 3}})});
    section->getLine(0)->indent = 1;
    page.render(song, profile);
    const EditorLine& line = *section->getLine(0);
    const int textLeft = line.rect.left + line.indentWidth;

    // The caret after the last character stands where the whole text ends when drawn at once
    // (kerning included), within a pixel of rounding.
    GFont font = line.textFont;
    font.select(page.dc());
    const int drawnWidth = page.dc().GetTextExtent(line.text).cx;
    const CRect end = line.getCursorRect(line.length());
    EXPECT_NEAR(end.left - textLeft, drawnWidth, 1);
    EXPECT_EQ(end.Width(), 1);
    EXPECT_EQ(end.bottom, line.rect.bottom);
    EXPECT_EQ(end.top, line.rect.bottom - (line.size.cy - line.chordRowHeight));
    EXPECT_EQ(line.getCursorRect(99).left, end.left);

    // Every caret lies right of the one before, and a click just inside each character's left
    // half finds it, just inside its right half the next position.
    int previous = -1;
    const int textRow = end.top + 2;
    for (int p = 0; p < line.length(); ++p) {
        SCOPED_TRACE(p);
        const CRect caret = line.getCursorRect(p);
        const CRect next = line.getCursorRect(p + 1);
        EXPECT_GT(caret.left, previous);
        previous = caret.left;
        int position = -2;
        int chord = -2;
        int area = -2;
        line.hitTest(CPoint(caret.left, textRow), position, chord, area);
        EXPECT_EQ(position, p);
        EXPECT_EQ(area, 2);
        line.hitTest(CPoint(next.left - 1, textRow), position, chord, area);
        EXPECT_EQ(position, p + 1);
    }
    int position = 0;
    int chord = 0;
    int area = 0;
    const CRect chordRect = line.getChord(0)->rect;
    line.hitTest(CPoint(chordRect.left + 1, chordRect.top + 1), position, chord, area);
    EXPECT_EQ(chord, 0);
    EXPECT_EQ(area, 1);
    line.hitTest(CPoint(line.rect.right - 1, textRow), position, chord, area);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(area, 0);
}

TEST(SectionLayout, InformationColumnAndHeights)
{
    Page page;
    auto profile = editorProfile();
    EditorSong song;
    auto* shortSection = oneSection(song, {makeLine(u"one line")});
    auto* chorus = song.addSection(new EditorSection());
    chorus->type = 2;
    chorus->repeatCount = 3;
    for (int i = 0; i < 5; ++i)
        chorus->addLine(makeLine(u"a chorus line"));
    auto* empty = song.addSection(new EditorSection());
    page.render(song, profile);

    // A section is at least three information rows high.
    EXPECT_EQ(shortSection->size.cy, std::max(3 * shortSection->rowHeight, shortSection->getLine(0)->size.cy));
    EXPECT_EQ(empty->size.cy, 3 * empty->rowHeight);
    EXPECT_GT(empty->rowHeight, 0);
    EXPECT_EQ(chorus->size.cy, 5 * chorus->getLine(0)->size.cy);
    EXPECT_FALSE(shortSection->modified);
    // The chorus is indented one step and carries its repeat mark.
    EXPECT_GT(chorus->indentWidth, 0);
    EXPECT_EQ(shortSection->indentWidth, 0);
    EXPECT_GT(chorus->repeatWidth, 0);
    EXPECT_EQ(chorus->size.cx, chorus->getLine(0)->size.cx + chorus->repeatWidth + chorus->indentWidth);
    EXPECT_GE(profile.infoWidth(), 3 * chorus->blankWidth + chorus->valueWidth + chorus->labelWidth);
    EXPECT_EQ(chorus->getLine(0)->rect.left, chorus->rect.left + profile.infoWidth() + chorus->indentWidth);
    EXPECT_EQ(song.size.cx, std::max({shortSection->size.cx, chorus->size.cx, empty->size.cx, song.header.size.cx,
                                      song.footer.size.cx})
                                + profile.infoWidth());

    // The information column widens for a long singer name and shrinks again when it goes.
    const int normal = profile.infoWidth();
    chorus->singers = 8;
    page.render(song, profile);
    EXPECT_GT(profile.infoWidth(), normal);
    chorus->singers = 0;
    page.render(song, profile);
    EXPECT_EQ(profile.infoWidth(), normal);
}

TEST(HeaderLayout, KeyAndSequenceTexts)
{
    struct Case {
        const char* key;
        int capo;
        bool chords;
        bool brackets;
        const char* text;
    };
    const Case cases[] = {
        {"E", 2, true, false, "Capo 2: D (E)"},
        {"E", 2, true, true, "E (Capo 2: D)"},
        {"E", 2, false, false, "E"},
        {"E", 0, true, false, "E"},
        {"C", 2, true, false, "Capo 2: Bb (C)"},
        {"Am", 3, true, false, "Capo 3: F#m (Am)"},
    };
    auto profile = editorProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cantica::SongInfo info;
        info.setKey(VLString(c.key));
        profile.capoPosition(c.capo);
        profile.showChords(c.chords);
        profile.capoChordsInBrackets(c.brackets);
        EXPECT_EQ(EditorHeader::keyText(info, profile).toUtf8(), c.text);
    }

    Page page;
    profile = editorProfile();
    profile.showKey(true);
    profile.showSequence(true);
    EditorSong song;
    song.info.setKey(u"E");
    for (int type : {1, 2, 1})
        song.addSection(new EditorSection())->type = type;
    song.generateSectionIDs();
    page.render(song, profile);
    ASSERT_EQ(song.header.lines.size(), 2u);
    EXPECT_EQ(song.header.lines[0].text.toUtf8(), "E");
    EXPECT_EQ(song.header.lines[1].text.toUtf8(), "Auto Play Sequence: V1,C1,V2,C1");
    EXPECT_GT(song.header.size.cy, song.header.lines[0].size.cy + song.header.lines[1].size.cy);
    EXPECT_EQ(song.getSection(0)->rect.top, song.header.size.cy);

    profile.showKey(false);
    profile.showSequence(false);
    page.render(song, profile);
    EXPECT_EQ(song.header.size.cy, 0);
}

TEST(SongLayout, RendersFillsTextAndRepeatBracket)
{
    Page page(900, 700);
    auto profile = editorProfile();
    EditorSong song;
    song.info.setAuthor(u"A. Writer");
    auto* section = oneSection(song, {makeLine(u"Glory", {{"C", 0}})});
    for (int i = 0; i < 4; ++i)
        section->addLine(makeLine(u"to the king"));
    EditorLine* repeated = section->getLine(0);
    repeated->repeat = 2;
    page.render(song, profile);
    const CRect r = section->rect;
    const CRect last = section->getLine(4)->rect;
    const CRect bracketLine = repeated->rect;
    const int bracketX = bracketLine.left + (repeated->size.cx - repeated->repeatWidth - repeated->indentWidth)
        + repeated->textBlank.cx;
    const QImage& image = page.finish();
    auto colour = [&image](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };

    // Label, value and body fills near the section's bottom, below the information rows.
    EXPECT_EQ(colour(r.left + 1, r.bottom - 2), 0xDDDDDDu);
    EXPECT_EQ(colour(r.left + section->labelWidth + 1, r.bottom - 2), 0xEEEEEEu);
    EXPECT_EQ(colour(r.right - 2, r.bottom - 2), 0xF8F8F8u);
    EXPECT_EQ(colour(last.right - 2, last.top + 1), 0xF8F8F8u);
    // The bracket's top stroke in the line's dark text colour.
    EXPECT_LT(qGray(image.pixel(bracketX + 1, bracketLine.top)), 128);
    // Text drawn in the first word, the chord and the footer (whose style may be light).
    auto inked = [&](const CRect& box) {
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if (qGray(image.pixel(x, y)) < 200)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(repeated->words[0]->rect));
    EXPECT_TRUE(inked(repeated->getChord(0)->rect));
    EXPECT_TRUE(inked(song.footer.rect));
}

} // namespace
} // namespace editortest
