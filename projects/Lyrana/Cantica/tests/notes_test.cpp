// Reading note names and the fixed spellings of chords and keys.
#include <Cantica/cantica.h>
#include <Cantica/notes.h>

#include "printers.h"

#include <gtest/gtest.h>

using namespace cantica;

using vell::VLString;

namespace {

// One row pairs an input with its expected note, 0 for C up to 11 for B or -1 for no note, and the
// text left after the name.
struct NoteCase {
    const char* text;
    int note;
    const char* rest;
};

TEST(NoteNames, ReadsEveryTableNameAndRejectsTheRest)
{
    // An accidental belongs to the name, so "Bb7" must give 10 with "7" left, not 11 with "b7".
    const NoteCase cases[] = {
        {"C", 0, ""}, {"C#", 1, ""}, {"Db", 1, ""}, {"D", 2, ""}, {"D#", 3, ""}, {"Eb", 3, ""},
        {"E", 4, ""}, {"F", 5, ""}, {"F#", 6, ""}, {"Gb", 6, ""}, {"G", 7, ""}, {"G#", 8, ""},
        {"Ab", 8, ""}, {"A", 9, ""}, {"A#", 10, ""}, {"Bb", 10, ""}, {"B", 11, ""},
        {"Bb7", 10, "7"}, {"F#m7b5", 6, "m7b5"}, {"Am", 9, "m"}, {"Cmaj7", 0, "maj7"},
        // Names absent from the table do not fall back to their letter.
        {"Cb", -1, "Cb"}, {"Cbm", -1, "Cbm"}, {"Fb", -1, "Fb"}, {"E#", -1, "E#"}, {"B#7", -1, "B#7"},
        // Case counts; German H and empty texts are no notes.
        {"b", -1, "b"}, {"am", -1, "am"}, {"H", -1, "H"}, {"", -1, ""}, {" C", -1, " C"},
    };
    for (const NoteCase& c : cases) {
        // No row expects this seed, so a call that failed to write the remainder would show up,
        // even for an empty text.
        VLString rest = "unchanged";
        EXPECT_EQ(theBaseApp.getNoteNumber(VLString(c.text), rest), c.note) << c.text;
        EXPECT_EQ(rest, VLString(c.rest)) << c.text;
        EXPECT_EQ(theBaseApp.getNoteNumber(VLString(c.text)), c.note) << c.text;
    }
}

TEST(NoteNames, TakesTheNameOffTheFrontInPlace)
{
    VLString text = "Ebsus4";
    // The argument itself is shortened: "Ebsus4" yields 3 and keeps "sus4".
    EXPECT_EQ(SongChord::getNoteNumber(text), 3);
    EXPECT_EQ(text, VLString("sus4"));
    VLString word = "Hm";
    EXPECT_EQ(SongChord::getNoteNumber(word), -1);
    EXPECT_EQ(word, VLString("Hm"));
}

TEST(NoteNames, ChordsAndKeysDifferOnlyInNoteEight)
{
    // The array index is the note number; index 8 is "G#" here and "Ab" for keys.
    const char* chordNames[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    const char* keyNames[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    for (int note = 0; note < 12; ++note) {
        EXPECT_EQ(cantica::chordNoteName(note), VLString(chordNames[note]));
        EXPECT_EQ(cantica::keyNoteName(note), VLString(keyNames[note]));
        // For note 0 this compares -12 with 24: numbers whole octaves apart, negative ones
        // included, must share a name.
        EXPECT_EQ(cantica::chordNoteName(note - 12), cantica::chordNoteName(note + 24));
    }
}

} // namespace
