// The editable song tree: chords stay on their characters through every text edit, chords are
// placed one per offset, sections and lines hand over or destroy what they hold, ids and the
// play sequence follow structural changes, and the changed flag climbs.
#include "editortesthelpers.h"

#include <Cantica/songline.h>

#include <gtest/gtest.h>

#include <functional>

namespace editortest {
namespace {

using vell::VLString;

// "abcdef" with chords before (1), at (3) and after (5) position 3, at the end (6) and past
// the end (8), laid out so that the operations know its length.
std::unique_ptr<EditorLine> fixtureLine()
{
    // The raw pointer from makeLine is owned here. The chord at 8 lies two places beyond the six
    // characters, so the edits also have to deal with offsets that have no character under them.
    std::unique_ptr<EditorLine> line(makeLine(u"abcdef", {{"A", 1}, {"C", 3}, {"E", 5}, {"F", 6}, {"G", 8}}));
    line->buildWords();
    return line;
}

TEST(EditorLine, ChordOffsetsFollowEveryTextEdit)
{
    struct Case {
        const char* name;
        // An edit that splits nothing returns a null pointer; the split cases return the new tail
        // line, which the caller owns.
        std::function<std::unique_ptr<EditorLine>(EditorLine&)> edit; // returns a split-off line
        const char* text;
        const char* chords;
        const char* newText;
        const char* newChords;
        // Expected state of the line's modified flag. Removing at 6 drops the chord there and
        // pulls the one at 8 to 7, but the text stays the same and the flag is expected to stay
        // false.
        bool marksChanged;
    };
    // A chord at the edit position moves with the character it stands on: inserting one character
    // at 3 takes C from 3 to 4 and leaves A at 1. Removing character 3 takes C away with it and
    // moves E from 5 to 4. A split at 3 rebases the tail, so C lands on 0 and G goes from 8 to 5.
    const Case cases[] = {
        {"insertChar", [](EditorLine& l) { l.insertChar(u'X', 3); return nullptr; }, "abcXdef",
         "1:A 4:C 6:E 7:F 9:G", nullptr, nullptr, true},
        {"insertText", [](EditorLine& l) { l.insertText(u"XY", 3); return nullptr; }, "abcXYdef",
         "1:A 5:C 7:E 8:F 10:G", nullptr, nullptr, true},
        {"insertText at the end", [](EditorLine& l) { l.insertText(u"gh", 6); return nullptr; }, "abcdefgh",
         "1:A 3:C 5:E 8:F 10:G", nullptr, nullptr, true},
        {"removeChar", [](EditorLine& l) { l.removeChar(3); return nullptr; }, "abcef", "1:A 4:E 5:F 7:G",
         nullptr, nullptr, true},
        {"removeChar at the end", [](EditorLine& l) { l.removeChar(6); return nullptr; }, "abcdef",
         "1:A 3:C 5:E 7:G", nullptr, nullptr, false},
        {"removeChar past the end", [](EditorLine& l) { l.removeChar(8); return nullptr; }, "abcdef",
         "1:A 3:C 5:E 6:F", nullptr, nullptr, false},
        {"splitAt", [](EditorLine& l) { return std::unique_ptr<EditorLine>(l.splitAt(3)); }, "abc", "1:A", "def",
         "0:C 2:E 3:F 5:G", true},
        {"splitAt the end keeps the chords past it", [](EditorLine& l) { return std::unique_ptr<EditorLine>(l.splitAt(6)); },
         "abcdef", "1:A 3:C 5:E 6:F 8:G", "", "", false},
        {"splitAt past the end", [](EditorLine& l) { return std::unique_ptr<EditorLine>(l.splitAt(20)); },
         "abcdef", "1:A 3:C 5:E 6:F 8:G", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own line, since the edits change text, chords and flag in place.
        auto line = fixtureLine();
        auto split = c.edit(*line);
        EXPECT_EQ(line->text.toUtf8(), c.text);
        EXPECT_EQ(chordDump(*line), c.chords);
        EXPECT_EQ(line->modified, c.marksChanged);
        // Null means that no split is expected. The empty string differs: a split at or past the
        // end still returns a line, empty and marked modified, while the source line stays
        // unmarked.
        if (c.newText) {
            ASSERT_TRUE(split);
            EXPECT_EQ(split->text.toUtf8(), c.newText);
            EXPECT_EQ(chordDump(*split), c.newChords);
            EXPECT_TRUE(split->modified);
        }
    }
}

TEST(EditorLine, AppendLineShiftsChordsByTheLaidOutLength)
{
    auto line = fixtureLine();
    std::unique_ptr<EditorLine> next(makeLine(u"gh", {{"Bb", 0}, {"D", 1}, {"Em", 4}}));
    // The laid-out length is 6, so the appended offsets 0, 1 and 4 become 6, 7 and 10. The first
    // line's G at 8 keeps its place between them.
    line->appendLine(*next);
    EXPECT_EQ(line->text.toUtf8(), "abcdefgh");
    // The end chord of the first line and the first chord of the next meet at 6: the appended
    // one wins, one chord per offset.
    EXPECT_EQ(chordDump(*line), "1:A 3:C 5:E 6:Bb 7:D 8:G 10:Em");
    EXPECT_TRUE(line->modified);
    EXPECT_EQ(chordDump(*next), "0:Bb 1:D 4:Em"); // left for the caller

    // The length is the one of the last layout: an unlaid-out line appends at offset 0.
    std::unique_ptr<EditorLine> fresh(makeLine(u"xyz"));
    // Although "xyz" has three characters, buildWords was not called on it, so the chords stay at
    // 0, 1 and 4 instead of moving to 3, 4 and 7.
    fresh->appendLine(*next);
    EXPECT_EQ(chordDump(*fresh), "0:Bb 1:D 4:Em");
}

TEST(EditorLine, SetChordKeepsOneChordPerOffsetInOrder)
{
    auto line = fixtureLine();
    line->setChord(new EditorChord(u"Dm7", 3)); // replaces
    EXPECT_EQ(chordDump(*line), "1:A 3:Dm7 5:E 6:F 8:G");
    line->setChord(EditorChord(u"B", 2)); // a copy, inserted in order
    EXPECT_EQ(chordDump(*line), "1:A 2:B 3:Dm7 5:E 6:F 8:G");
    line->setChord(new EditorChord(u"", 3)); // an emptied chord takes the chord away
    EXPECT_EQ(chordDump(*line), "1:A 2:B 5:E 6:F 8:G");
    line->setChord(new EditorChord(u"N.C.", 5)); // a text that names no chord is kept as written
    EXPECT_EQ(chordDump(*line), "1:A 2:B 5:N.C. 6:F 8:G");
    line->setChord(new EditorChord(u"", 4)); // a rootless chord at a free offset is stored
    // The chords now stand at 1, 2, 4, 5, 6 and 8, so the rootless one is at index 2. An empty
    // name removes only where a chord already exists.
    EXPECT_EQ(line->getChordCount(), 6);
    EXPECT_EQ(line->getChord(2)->offset(), 4);
    EXPECT_EQ(line->getChord(0)->owner, line.get());
    EXPECT_FALSE(line->modified); // callers mark the change

    // Serves as the output argument: a hit overwrites it. The lookup needs the exact offset, so 7
    // finds nothing although 6 and 8 hold chords.
    EditorChord found(u"", 0);
    EXPECT_TRUE(line->findChordAt(8, found));
    EXPECT_EQ(found.toString().toUtf8(), "G");
    EXPECT_FALSE(line->findChordAt(7, found));

    // The argument is an index into the ordered chords, not an offset: index 0 removes A, which
    // stands at offset 1. An index out of range is ignored.
    line->removeChord(0);
    line->removeChord(42);
    EXPECT_EQ(chordDump(*line).substr(0, 3), "2:B");
}

TEST(EditorLine, SplitCopiesIndentOnlyAndLoadsSongLineValues)
{
    auto line = fixtureLine();
    line->indent = 2;
    line->singers = 3;
    line->repeat = 4;
    // The tail takes the indent but starts with singers and repeat at 0, so a split does not
    // duplicate those marks.
    std::unique_ptr<EditorLine> tail(line->splitAt(2));
    EXPECT_EQ(tail->indent, 2);
    EXPECT_EQ(tail->singers, 0);
    EXPECT_EQ(tail->repeat, 0);

    cantica::SongLine songLine;
    songLine.setText(u"Amazing grace");
    songLine.repeat(3);
    songLine.singers(2);
    songLine.addChord(cantica::SongChord(u"G", 0));
    songLine.addChord(cantica::SongChord(u"D/F#", 8));
    EditorLine loaded(songLine);
    EXPECT_EQ(loaded.repeat, 3);
    EXPECT_EQ(loaded.singers, 2);
    EXPECT_EQ(chordDump(loaded), "0:G 8:D/F#");
}

TEST(EditorLine, TransposeMarksTheTreeChanged)
{
    EditorSong song;
    auto* section = song.addSection(new EditorSection());
    EditorLine* line = section->addLine(makeLine(u"abc", {{"B", 0}, {"F#m/C#", 2}}));
    // Building the tree sets flags on the way, so they are cleared here; otherwise the checks
    // below would pass without transpose doing anything.
    song.modified = false;
    section->modified = false;
    line->modified = false;
    line->layoutDirty = false;
    song.info.setKey(u"B");
    // One semitone up moves root and bass alike, F#m/C# to Gm/D, and the song's key goes along
    // from B to C.
    song.transpose(1);
    EXPECT_EQ(chordDump(*line), "0:C 2:Gm/D");
    EXPECT_EQ(song.info.keyName(0).toUtf8(), "C");
    EXPECT_TRUE(line->modified);
    EXPECT_TRUE(line->layoutDirty);
    EXPECT_TRUE(section->modified);
    EXPECT_TRUE(song.modified);
}

TEST(EditorSection, LinesAreOwnedHandedOverOrDestroyed)
{
    EditorSection section;
    EXPECT_EQ(section.repeat(), 1);
    // A stored count of 0 still reads as 1 through repeat(), so callers can rely on at least one
    // pass.
    section.repeatCount = 0;
    EXPECT_EQ(section.repeat(), 1);

    EditorLine* first = section.addLine(makeLine(u"one"));
    EditorLine* second = section.insertLine(makeLine(u"zero"), 0);
    EXPECT_EQ(section.getLine(0), second);
    EXPECT_EQ(section.getLine(1), first);
    EXPECT_EQ(section.getLine(2), nullptr);
    EXPECT_EQ(section.getLine(-1), nullptr);
    EXPECT_EQ(first->owner, &section);
    EXPECT_TRUE(section.modified);

    // With false the line is handed to the caller, who must free it. Its owner still points to the
    // section afterwards, unlike a section taken out of a song, whose owner becomes null.
    std::unique_ptr<EditorLine> handed(section.removeLine(0, false));
    EXPECT_EQ(handed.get(), second);
    EXPECT_EQ(handed->owner, &section);
    // After the first removal the line "one" has moved to index 0 and is destroyed here, so the
    // pointer first must not be used from now on.
    EXPECT_EQ(section.removeLine(0, true), nullptr);
    EXPECT_EQ(section.getLineCount(), 0);
}

TEST(EditorSong, HitTestsFindTheElementOrTheNearest)
{
    EditorSong song;
    // With no sections there is no nearest one either, so both modes give -1.
    EXPECT_EQ(song.hitTestSection(CPoint(5, 5), true), -1);
    EXPECT_EQ(song.hitTestSection(CPoint(5, 5), false), -1);
    auto* a = song.addSection(new EditorSection());
    auto* b = song.addSection(new EditorSection());
    // Hit tests read only the stored rectangles, so setting them by hand replaces a layout pass.
    // The gap between the two sections runs from 50 to 60.
    a->rect = CRect(0, 10, 100, 50);
    b->rect = CRect(0, 60, 100, 90);
    EXPECT_EQ(song.hitTestSection(CPoint(5, 20), false), 0);
    EXPECT_EQ(song.hitTestSection(CPoint(5, 55), false), -1);
    EXPECT_EQ(song.hitTestSection(CPoint(5, 55), true), 1); // in the gap: the next one down
    EXPECT_EQ(song.hitTestSection(CPoint(5, 500), true), 1); // below the last
    EXPECT_EQ(song.hitTestSection(CPoint(5, 0), true), 0);
    EXPECT_EQ(song.hitTestSection(CPoint(100, 20), false), -1); // right edge outside

    EditorLine* line = a->addLine(makeLine(u"x"));
    line->rect = CRect(0, 10, 100, 30);
    EXPECT_EQ(a->hitTestLine(CPoint(1, 200), true), 0);
    EXPECT_EQ(a->hitTestLine(CPoint(1, 200), false), -1);
}

TEST(EditorSong, StructuralChangesRenumberAndRebuildTheSequence)
{
    struct Case {
        std::vector<int> types;
        const char* sequence;
    };
    // A single chorus is repeated after later verses and the bridge: types 1, 2, 1, 3 give C1
    // after V1, V2 and B1. With two choruses, as in 1, 2, 1, 2, each is played where it stands and
    // nothing is added.
    const Case cases[] = {
        {{1, 2, 1, 3}, "V1,C1,V2,C1,B1,C1"},
        {{1, 4, 2, 1}, "V1,P1,C1,V2,P1,C1"},
        {{1, 4, 1}, "V1,P1,P1,V2,P1"},
        {{1, 2, 1, 2}, "V1,C1,V2,C2"},
        {{6, 1, 5, 8, 7}, "I1,V1,T1,M1,E1"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EditorSong song;
        for (int type : c.types) {
            auto* section = new EditorSection();
            // The type must be set before addSection, which numbers the sections and builds the
            // sequence from it. A later change of type needs generateSectionIDs, as the header
            // layout test does.
            section->type = type;
            song.addSection(section);
        }
        EXPECT_EQ(song.sequence.toUtf8(), c.sequence);
    }

    EditorSong song;
    for (int type : {1, 2, 1}) {
        auto* section = new EditorSection();
        section->type = type;
        song.addSection(section);
    }
    EXPECT_EQ(song.sequence.toUtf8(), "V1,C1,V2,C1");
    // Ids count per type in section order, so without the first verse the former V2 becomes V1.
    std::unique_ptr<EditorSection> handed(song.removeSection(0, false));
    EXPECT_EQ(handed->owner, nullptr);
    EXPECT_EQ(song.getSection(1)->id.toUtf8(), "V1");
    EXPECT_EQ(song.sequence.toUtf8(), "C1,V1,C1");
    // Ownership goes back to the song. The section that left as V1 returns as V2 because it now
    // stands behind the other verse.
    song.insertSection(handed.release(), 99); // clamped to the end
    EXPECT_EQ(song.getSection(2)->id.toUtf8(), "V2");
    EXPECT_EQ(song.removeSection(7, true), nullptr);

    // A manual sequence stays whatever the sections do.
    song.autoSequence = false;
    song.info.sequence(u"C1,C1");
    // In manual mode this takes over the sequence stored in the song's info instead of deriving
    // one. The removal that follows deletes the chorus itself, and the sequence still names C1.
    song.buildAutoSequence();
    song.removeSection(0, true);
    EXPECT_EQ(song.sequence.toUtf8(), "C1,C1");

    // Clearing also returns the song to automatic mode, so a manual sequence does not carry over
    // to the next content.
    song.clear();
    EXPECT_EQ(song.getSectionCount(), 0);
    EXPECT_TRUE(song.autoSequence);
    EXPECT_TRUE(song.sequence.isEmpty());
}

TEST(EditorSong, ChangedFlagClimbsAndClearingDoesNot)
{
    EditorSong song;
    auto* section = song.addSection(new EditorSection());
    EditorLine* line = section->addLine(makeLine(u"x"));
    // Adding the section and the line has already set flags; all three levels must start cleared
    // for the climb to be visible.
    song.modified = false;
    section->modified = false;
    line->setModified(false);
    EXPECT_FALSE(section->modified);
    line->insertChar(u'y', 1);
    EXPECT_TRUE(section->modified);
    EXPECT_TRUE(song.modified);
    // Only setting climbs. A parent may have other changes, so clearing a section leaves the song
    // marked.
    section->setModified(false);
    EXPECT_TRUE(song.modified);
}

} // namespace
} // namespace editortest
