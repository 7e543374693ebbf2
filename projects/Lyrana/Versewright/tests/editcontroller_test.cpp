// Editing by keys, typed text and commands: every key of the table against a small song (the
// tree afterwards, the cursor and whether the document is marked), chords riding with their
// characters, and the commands with their update rules.
#include "editortesthelpers.h"

#include <Versewright/controllers/editcontroller.h>

#include <gtest/gtest.h>

namespace editortest {
namespace {

using vell::VLString;

// Verse: "Amazing grace" (G at 0, C at 8), "how sweet" (D at 4); chorus: "I once was lost"
// (Em at 2, A at its end, B past it).
void fillFixture(EditorDocument& document)
{
    EditorSong& song = document.song;
    auto* verse = song.addSection(new EditorSection());
    verse->addLine(makeLine(u"Amazing grace", {{"G", 0}, {"C", 8}}));
    verse->addLine(makeLine(u"how sweet", {{"D", 4}}));
    auto* chorus = new EditorSection();
    // Type 2 is the chorus; its sections are numbered C1, C2 and so on, as the command test below
    // expects.
    chorus->type = 2;
    chorus->addLine(makeLine(u"I once was lost", {{"Em", 2}, {"A", 15}, {"B", 18}}));
    song.addSection(chorus);
    // The tests read this flag to see whether a key or command marked the document, so the fixture
    // hands it over cleared.
    document.modified = false;
}

// The dump of the song fillFixture builds; the two must change together. Lines are parted by " / "
// and sections by " | ". The braces after a line list its chords as position:name, and an indent
// follows as "^2".
constexpr const char* kFixture = "Amazing grace{0:G 8:C} / how sweet{4:D} | I once was lost{2:Em 15:A 18:B}";

// Runs each row on a song of its own and compares four things: the whole tree, the cursor, the
// document's mark and the returned outcome.
TEST(EditKeys, EachKeyEditsOrMovesAsTheTableSays)
{
    struct Case {
        const char* name;
        // Section, line and character, counted from 0. The character may equal the line's length,
        // which is the place after its last character: 13 for "Amazing grace".
        EditorCursor from;
        UINT key;
        bool ctrl;
        bool shift;
        // How often the key counts in one call. Back with 3 from character 13 takes characters 12,
        // 11 and 10 and leaves "Amazing gr" with the cursor at 10.
        int repeat;
        const char* song; // nullptr: unchanged
        EditorCursor to;
        // Expected both of the document's flag and of the outcome's changed, so a key that only
        // moves the cursor, or finds nothing to do, must leave both false.
        bool modified;
    };
    // A chord belongs to the character at its position. Back from 9 removes character 8, the "g"
    // of "grace", and the C on it goes too. Joining lines shifts the second line's chords by the
    // first one's length: D at 4 becomes 13 + 4 = 17. A split at 8 moves C to 0 of the new line.
    // At the end of the last line, Delete takes the chords there instead: the first press removes
    // A at 15, the second B at 18, and a third finds nothing, while the cursor stays at 15.
    const Case cases[] = {
        {"Back removes the chord's character", {0, 0, 9}, VK_BACK, false, false, 1,
         "Amazing race{0:G} / how sweet{4:D} | I once was lost{2:Em 15:A 18:B}", {0, 0, 8}, true},
        {"Back three times", {0, 0, 13}, VK_BACK, false, false, 3,
         "Amazing gr{0:G 8:C} / how sweet{4:D} | I once was lost{2:Em 15:A 18:B}", {0, 0, 10}, true},
        {"Back at the song's start", {0, 0, 0}, VK_BACK, false, false, 1, nullptr, {0, 0, 0}, false},
        {"Back joins lines", {0, 1, 0}, VK_BACK, false, false, 1,
         "Amazing gracehow sweet{0:G 8:C 17:D} | I once was lost{2:Em 15:A 18:B}", {0, 0, 13}, true},
        {"Back joins sections", {1, 0, 0}, VK_BACK, false, false, 1,
         "Amazing grace{0:G 8:C} / how sweet{4:D} / I once was lost{2:Em 15:A 18:B}", {0, 2, 0}, true},
        {"Return splits before a chord", {0, 0, 8}, VK_RETURN, false, false, 1,
         "Amazing {0:G} / grace{0:C} / how sweet{4:D} | I once was lost{2:Em 15:A 18:B}", {0, 1, 0}, true},
        {"Return at the line's end keeps the chords past it", {1, 0, 15}, VK_RETURN, false, false, 1,
         "Amazing grace{0:G 8:C} / how sweet{4:D} | I once was lost{2:Em 15:A 18:B} / ", {1, 1, 0}, true},
        {"Return at character 0 starts a section", {0, 1, 0}, VK_RETURN, false, false, 1,
         "Amazing grace{0:G 8:C} | how sweet{4:D} | I once was lost{2:Em 15:A 18:B}", {1, 0, 0}, true},
        {"Return at a section's first line", {0, 0, 0}, VK_RETURN, false, false, 1,
         " | Amazing grace{0:G 8:C} / how sweet{4:D} | I once was lost{2:Em 15:A 18:B}", {1, 0, 0}, true},
        {"Delete inside the text", {0, 0, 8}, VK_DELETE, false, false, 1,
         "Amazing race{0:G} / how sweet{4:D} | I once was lost{2:Em 15:A 18:B}", {0, 0, 8}, true},
        {"Delete joins lines", {0, 0, 13}, VK_DELETE, false, false, 1,
         "Amazing gracehow sweet{0:G 8:C 17:D} | I once was lost{2:Em 15:A 18:B}", {0, 0, 13}, true},
        {"Delete joins sections", {0, 1, 9}, VK_DELETE, false, false, 1,
         "Amazing grace{0:G 8:C} / how sweet{4:D} / I once was lost{2:Em 15:A 18:B}", {0, 1, 9}, true},
        {"Delete takes end chords one by one", {1, 0, 15}, VK_DELETE, false, false, 1,
         "Amazing grace{0:G 8:C} / how sweet{4:D} | I once was lost{2:Em 18:B}", {1, 0, 15}, true},
        {"Delete at the song's end", {1, 0, 15}, VK_DELETE, false, false, 3,
         "Amazing grace{0:G 8:C} / how sweet{4:D} | I once was lost{2:Em}", {1, 0, 15}, true},
        {"Tab", {0, 0, 3}, VK_TAB, false, false, 2,
         "Amazing grace{0:G 8:C}^2 / how sweet{4:D} | I once was lost{2:Em 15:A 18:B}", {0, 0, 3}, true},
        {"Shift+Tab at indent 0", {0, 0, 3}, VK_TAB, false, true, 1, nullptr, {0, 0, 3}, false},
        {"Left to the previous line's end", {0, 1, 0}, VK_LEFT, false, false, 1, nullptr, {0, 0, 13}, false},
        {"Ctrl+Left to the word start", {0, 0, 13}, VK_LEFT, true, false, 1, nullptr, {0, 0, 8}, false},
        {"Ctrl+Left over blanks", {0, 0, 8}, VK_LEFT, true, false, 1, nullptr, {0, 0, 0}, false},
        {"Left at the song's start", {0, 0, 0}, VK_LEFT, false, false, 1, nullptr, {0, 0, 0}, false},
        {"Right to the next section", {0, 1, 9}, VK_RIGHT, false, false, 1, nullptr, {1, 0, 0}, false},
        {"Ctrl+Right past word and blanks", {0, 0, 0}, VK_RIGHT, true, false, 1, nullptr, {0, 0, 8}, false},
        {"Up cuts the character", {1, 0, 12}, VK_UP, false, false, 1, nullptr, {0, 1, 9}, false},
        {"Down in the last line", {1, 0, 3}, VK_DOWN, false, false, 1, nullptr, {1, 0, 3}, false},
        {"Ctrl+Home", {1, 0, 5}, VK_HOME, true, false, 1, nullptr, {0, 0, 0}, false},
        {"Ctrl+End", {0, 0, 0}, VK_END, true, false, 1, nullptr, {1, 0, 15}, false},
        {"A key of no use", {0, 0, 2}, VK_F1, false, false, 1, nullptr, {0, 0, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document and controller for each row, so that no edit, cursor or mark carries
        // over and rows can be added or reordered freely.
        EditorDocument document;
        fillFixture(document);
        EditController editor(document);
        editor.cursor = c.from;
        const EditOutcome outcome = editor.handleKey(c.key, c.ctrl, c.shift, c.repeat);
        // A row without a song expects the untouched fixture, so a cursor key that altered text or
        // chords would fail here too.
        EXPECT_EQ(compactDump(document.song), c.song ? c.song : kFixture);
        EXPECT_EQ(editor.cursor, c.to);
        EXPECT_EQ(document.modified, c.modified);
        EXPECT_EQ(outcome.changed, c.modified);
    }
}

// Three insertions into one line, each building on the one before, followed by input that must be
// dropped.
TEST(EditKeys, TypingRidesChordsAlongAndIgnoresControlCharacters)
{
    EditorDocument document;
    fillFixture(document);
    EditController editor(document);
    // Text typed at a chord's position goes in front of its character, so X moves C from 8 to 9,
    // still over the "g".
    editor.cursor = {0, 0, 8}; // before the chord's character
    editor.typeText(u"X");
    // Y goes in behind the "g", so C stays at 9.
    editor.cursor = {0, 0, 10}; // after it
    editor.typeText(u"Y");
    editor.cursor = {0, 0, 0}; // at a chord at the line's start
    // Two characters in one call: G moves from 0 to 2, C from 9 to 11, and the cursor ends at 2.
    editor.typeText(u"\u00e9\u20ac"); // an input method's commit string
    const EditorLine& line = *document.song.getSection(0)->getLine(0);
    EXPECT_EQ(line.text.toUtf8(), VLString(u"\u00e9\u20acAmazing XgYrace").toUtf8());
    EXPECT_EQ(chordDump(line), "2:G 11:C");
    EXPECT_EQ(editor.cursor, (EditorCursor{0, 0, 2}));
    EXPECT_TRUE(document.modified);

    // The typing above set the mark; it is cleared so that the next check sees the control
    // characters alone.
    document.modified = false;
    EXPECT_FALSE(editor.typeText(u"\u0001\t\r").changed);
    EXPECT_FALSE(document.modified);
}

// Starts from an empty song, without the fixture: the first key must find a line to work on, yet
// creating the section and line does not count as a change by the user.
TEST(EditKeys, ANewDocumentGetsOneSectionAndLineToTypeInto)
{
    EditorDocument document;
    EditController editor(document);
    EXPECT_FALSE(editor.handleKey(VK_BACK, false, false).changed);
    EXPECT_FALSE(editor.handleKey(VK_DELETE, false, false).changed);
    EXPECT_FALSE(document.modified);
    EXPECT_EQ(document.song.getSectionCount(), 1);
    EXPECT_EQ(document.song.getSection(0)->getLineCount(), 1);
    editor.typeText(u"Hi");
    EXPECT_EQ(compactDump(document.song), "Hi");

    // A cursor left pointing past the song after a deletion comes back to an existing line.
    editor.cursor = {7, 3, 9};
    editor.ensureCursorElements();
    // Section 7 is cut to 1, one past the section holding "Hi", and line and character start again
    // at 0.
    EXPECT_EQ(editor.cursor, (EditorCursor{1, 0, 0}));
}

// One long run on a single document: each block starts from the state the blocks before it left,
// so their order matters.
TEST(EditCommands, CommandsAndTheirRules)
{
    EditorDocument document;
    fillFixture(document);
    EditController editor(document);
    // An id without a rule reads as a default CommandState here; the end of the test asks
    // updateRule directly to tell such an id from a disabled one.
    auto enabled = [&](int id) { return editor.updateRule(id).value_or(CommandState{}).enabled; };
    auto checked = [&](int id) { return editor.updateRule(id).value_or(CommandState{}).checked; };
    // The cursor has not been moved, so the commands act on this first section until the linking
    // block moves it.
    EditorSection& verse = *document.song.getSection(0);

    // Types: the current one is disabled; a change renumbers.
    EXPECT_FALSE(enabled(cmd::kVerse));
    EXPECT_TRUE(enabled(cmd::kChorus));
    EXPECT_FALSE(editor.onCommand(cmd::kVerse));
    EXPECT_FALSE(document.modified);
    // With the first section now a chorus too, numbering runs in song order: it becomes C1 and the
    // old chorus moves on to C2.
    EXPECT_TRUE(editor.onCommand(cmd::kChorus));
    EXPECT_EQ(verse.id.toUtf8(), "C1");
    EXPECT_EQ(document.song.getSection(1)->id.toUtf8(), "C2");
    EXPECT_TRUE(document.modified);

    // Targets toggle and end at All.
    EXPECT_TRUE(checked(cmd::kTargetAll));
    editor.onCommand(cmd::kTargetLeader);
    EXPECT_TRUE(checked(cmd::kTargetLeader));
    EXPECT_FALSE(checked(cmd::kTargetAll));
    // Leader is already chosen; adding Band and Audience completes the set, which is stored as 0,
    // the value for All, rather than as three separate choices.
    editor.onCommand(cmd::kTargetBand);
    editor.onCommand(cmd::kTargetAudience);
    EXPECT_EQ(verse.target, 0);
    EXPECT_TRUE(checked(cmd::kTargetAll));
    EXPECT_FALSE(checked(cmd::kTargetBand));

    // Repeats and indents at their limits.
    EditorLine& line = *verse.getLine(0);
    EXPECT_FALSE(enabled(cmd::kLineRepeatDown));
    editor.onCommand(cmd::kLineRepeatUp);
    EXPECT_EQ(line.repeat, 2);
    editor.onCommand(cmd::kLineRepeatDown);
    EXPECT_EQ(line.repeat, 1);
    EXPECT_FALSE(enabled(cmd::kLineRepeatDown));
    // A disabled command also refuses to run: the repeat count is at its lowest, 1.
    EXPECT_FALSE(editor.onCommand(cmd::kLineRepeatDown));
    editor.onCommand(cmd::kSectionRepeatUp);
    EXPECT_EQ(verse.repeat(), 2);
    editor.onCommand(cmd::kSectionRepeatDown);
    EXPECT_EQ(verse.repeat(), 1);
    EXPECT_FALSE(enabled(cmd::kSectionRepeatDown));
    // Set directly to the highest indent, so that Up is refused and Down gives 8.
    line.indent = 9;
    EXPECT_FALSE(enabled(cmd::kLineIndentUp));
    EXPECT_FALSE(editor.onCommand(cmd::kLineIndentUp));
    EXPECT_TRUE(editor.onCommand(cmd::kLineIndentDown));
    EXPECT_EQ(line.indent, 8);

    // Singers: line and section values.
    EXPECT_FALSE(enabled(cmd::kLineSingersFirst));
    editor.onCommand(cmd::kLineSingersFirst + 2);
    EXPECT_EQ(line.singers, 2);
    // The line's ids count from 0, so First + 2 stored 2 above; the section's count from 1, so
    // First + 2 stores 3. The section's 0 has a command of its own, the default.
    editor.onCommand(cmd::kSectionSingersFirst + 2);
    EXPECT_EQ(verse.singers, 3);
    EXPECT_TRUE(enabled(cmd::kSectionSingersDefault));
    editor.onCommand(cmd::kSectionSingersDefault);
    EXPECT_EQ(verse.singers, 0);

    // Linking is for sections after the first.
    EXPECT_FALSE(enabled(cmd::kLink));
    EXPECT_FALSE(editor.onCommand(cmd::kLink));
    editor.cursor = {1, 0, 0};
    EXPECT_TRUE(enabled(cmd::kLink));
    editor.onCommand(cmd::kLink);
    EXPECT_TRUE(document.song.getSection(1)->keepWithPrevious);
    EXPECT_FALSE(enabled(cmd::kLink));
    EXPECT_TRUE(enabled(cmd::kUnlink));

    // The play sequence edited by clicks.
    EXPECT_FALSE(enabled(cmd::kSequenceClear));
    // Switching to editing by clicks turns the automatic sequence off and starts from an empty
    // one.
    editor.onCommand(cmd::kSequenceEdit);
    EXPECT_TRUE(checked(cmd::kSequenceEdit));
    EXPECT_FALSE(document.song.autoSequence);
    EXPECT_TRUE(document.song.sequence.isEmpty());
    editor.appendToSequence(1);
    editor.appendToSequence(0);
    // There is no section 5, so this adds nothing and takes up no place in the order.
    editor.appendToSequence(5);
    editor.appendToSequence(1);
    EXPECT_EQ(document.song.sequence.toUtf8(), "C2,C1,C2");
    // The places, counted from 1, at which the section is played: C2 stands first and third in
    // "C2,C1,C2".
    EXPECT_EQ(document.song.getSection(1)->playOrder, (std::vector<int>{1, 3}));
    editor.onCommand(cmd::kSequenceClear);
    EXPECT_TRUE(document.song.sequence.isEmpty());
    EXPECT_TRUE(document.song.getSection(1)->playOrder.empty());
    editor.onCommand(cmd::kSequenceEdit);
    EXPECT_EQ(editor.mode, 0);
    // The automatic sequence names the sections in song order again.
    editor.onCommand(cmd::kSequenceAuto);
    EXPECT_TRUE(document.song.autoSequence);
    EXPECT_EQ(document.song.sequence.toUtf8(), "C1,C2");

    // Transposition.
    editor.onCommand(cmd::kTransposeUp);
    // Each chord goes up a semitone and is written with a sharp; the positions stay.
    EXPECT_EQ(chordDump(line), "0:G# 8:C#");

    // Commands this editor does not offer are disabled and do nothing.
    document.modified = false;
    for (int id : {cmd::kUndo, cmd::kCut, cmd::kCopy, cmd::kViewChords, cmd::kViewBass, cmd::kEditBassNote,
                   cmd::kOnF3, cmd::kOnF4}) {
        SCOPED_TRACE(id);
        // These ids do have a rule, which says disabled; 30500 below has none and gives an empty
        // optional.
        ASSERT_TRUE(editor.updateRule(id).has_value());
        EXPECT_FALSE(enabled(id));
        EXPECT_FALSE(editor.onCommand(id));
    }
    EXPECT_FALSE(document.modified);
    EXPECT_FALSE(editor.updateRule(30500).has_value());
}

TEST(EditCommands, ChordDialogEditsAddsAndRemovesChords)
{
    EditorDocument document;
    fillFixture(document);
    EditController editor(document);
    EditorLine& line = *document.song.getSection(0)->getLine(0);
    std::string seen;
    auto answer = [&seen](const char* text, bool ok) {
        return [&seen, text, ok](cantica::SongChord& chord) {
            seen = chord.storedText().toUtf8();
            chord = VLString(text);
            return ok;
        };
    };
    editor.cursor = {0, 0, 8};
    EXPECT_FALSE(editor.editChordAtCursor(answer("Am7", false))); // Cancel
    EXPECT_EQ(seen, "C");
    EXPECT_FALSE(document.modified);
    EXPECT_TRUE(editor.editChordAtCursor(answer("Am7", true)));
    EXPECT_EQ(chordDump(line), "0:G 8:Am7");
    EXPECT_TRUE(document.modified);
    // A new chord in the chord row over a character, and an emptied chord taken away.
    EXPECT_TRUE(editor.editChordAt(0, 0, -1, 3, answer("D/F#", true)));
    // Chord index -1 asks for a new chord at character 3, and the dialog starts with an empty one.
    EXPECT_EQ(seen, "");
    EXPECT_EQ(chordDump(line), "0:G 3:D/F# 8:Am7");
    EXPECT_TRUE(editor.editChordAt(0, 0, 0, -1, answer("", true)));
    // Chord index 0 was G; an empty answer confirmed with OK removes it, and the other chords keep
    // their positions.
    EXPECT_EQ(chordDump(line), "3:D/F# 8:Am7");
    // The song has no section 4, so the edit is refused although the dialog would answer OK.
    EXPECT_FALSE(editor.editChordAt(4, 0, 0, 0, answer("G", true)));
}

} // namespace
} // namespace editortest
