// Chord parsing, transposition of every chord form, spelling and display-profile spelling.
#include <Cantica/notes.h>
#include <Cantica/songchord.h>
#include <Cantica/songdisplayprofile.h>

#include "printers.h"

#include <gtest/gtest.h>

using namespace cantica;

using vell::VLString;

namespace {

struct ParseCase {
    const char* text;
    int root;
    const char* suffix;
    int bass;
};

TEST(SongChordParse, ReadsRootSuffixAndBass)
{
    const ParseCase cases[] = {
        {"Am7", 9, "m7", -1},       {"G/B", 7, "", 11},        {"C#m7b5/G#", 1, "m7b5", 8},
        {"Bbmaj7/D", 10, "maj7", 2}, {"F#", 6, "", -1},         {"Dsus4", 2, "sus4", -1},
        {"C/X", -1, "", -1},         {"D/F#add", -1, "", -1},     {"E/Ab", 4, "", 8},
        {"Hm", -1, "", -1},          {"/G", -1, "", -1},        {"N.C.", -1, "", -1},
        {"", -1, "", -1},            {"Cb", -1, "", -1},        {"am/C", -1, "", 0},
    };
    for (const ParseCase& c : cases) {
        const SongChord chord(c.text, 4);
        EXPECT_EQ(chord.chord(), c.root) << c.text;
        EXPECT_EQ(chord.postfix(), VLString(c.suffix)) << c.text;
        EXPECT_EQ(chord.bass(), c.bass) << c.text;
        EXPECT_EQ(chord.offset(), 4) << c.text;
        EXPECT_EQ(chord.isValid(), c.root >= 0) << c.text;
    }
}

TEST(SongChordParse, TextsThatNameNoChordAreKeptVerbatim)
{
        // A bass that is not a whole note name would be shortened by spelling the chord back.
    const char* const annotations[] = {"N.C.", "H7",  "%",    "x",       "/G",
                                       "(x2) rit.", " Hm ", "am/C", "C/X", "G/B7", "D/F#add"};
    for (const char* text : annotations) {
        SCOPED_TRACE(text);
        SongChord chord(text, 3);
        EXPECT_FALSE(chord.isValid());
        EXPECT_TRUE(chord.isUnparsed());
        EXPECT_TRUE(chord.isStorable());
        EXPECT_EQ(chord.storedText(), VLString(text));
        chord.transpose(7);
        EXPECT_EQ(chord.storedText(), VLString(text));
        EXPECT_EQ(chord.toString(2, true), VLString());
    }
    for (const char* text : {"", " ", "\t"}) {
        const SongChord empty(text);
        EXPECT_FALSE(empty.isStorable()) << text;
        EXPECT_EQ(empty.storedText(), VLString()) << text;
    }
    SongChord chord("N.C.");
    chord = VLString("D/F#");
    EXPECT_FALSE(chord.isUnparsed());
    EXPECT_EQ(chord.storedText(), VLString("D/F#"));
}

TEST(SongChordParse, AssigningTextKeepsTheOffset)
{
    SongChord chord("G", 7);
    chord = VLString("Em/B");
    EXPECT_EQ(chord.offset(), 7);
    EXPECT_EQ(chord.toString(), VLString("Em/B"));
    chord = VLString("x");
    EXPECT_FALSE(chord.isValid());
    EXPECT_EQ(chord.bass(), -1);
    EXPECT_EQ(chord.toString(), VLString());
}

// Every chord form: naturals, sharps, flats, minors, extensions and slash chords.
const char* const kChordForms[] = {"C", "C#", "Db", "D", "Eb", "E", "F", "F#m7", "Gb", "G/B",
                                   "G#dim", "Ab/Eb", "Am", "A#", "Bbmaj7/D", "B", "C#m7b5/G#",
                                   "Dsus4/A", "E7/G#", "Fm/C"};

TEST(SongChordTranspose, EveryFormMovesUpAndDownAndBack)
{
    for (const char* text : kChordForms) {
        const SongChord original(text, 3);
        for (int n = 1; n <= 11; ++n) {
            for (int direction : {1, -1}) {
                SongChord moved = original;
                moved.transpose(direction * n);
                EXPECT_EQ(moved.chord(), cantica::wrapNote(original.chord() + direction * n)) << text << " by " << direction * n;
                EXPECT_GE(moved.chord(), 0);
                EXPECT_LE(moved.chord(), 11);
                EXPECT_EQ(moved.bass(), original.bass() < 0 ? -1 : cantica::wrapNote(original.bass() + direction * n))
                    << text << " by " << direction * n;
                EXPECT_EQ(moved.postfix(), original.postfix());
                EXPECT_EQ(moved.offset(), 3);
                // The spelled form of a moved chord is the spelled transposition of the original.
                EXPECT_EQ(moved.toString(), original.toString(direction * n)) << text << " by " << direction * n;
                moved.transpose(-direction * n);
                EXPECT_EQ(moved, original) << text << " by " << direction * n << " and back";
            }
        }
    }
}

struct SpellCase {
    const char* text;
    int transpose;
    bool both;
    const char* expected;
};

TEST(SongChordTranspose, SpellsWithTheFixedChordNames)
{
    const SpellCase cases[] = {
        {"G/B", 2, false, "A/C#"},  {"G/B", 2, true, "G/B(A/C#)"}, {"B", 1, false, "C"},
        {"C", -1, false, "B"},      {"C", 13, false, "C#"},        {"Am", 12, true, "Am(Am)"},
        {"Am", -12, true, "Am"},    {"Db", 0, false, "C#"},         {"Gb", 2, false, "G#"},
        {"A#m", 0, false, "Bbm"},   {"F#m7", 1, false, "Gm7"},     {"E7/G#", -2, false, "D7/F#"},
        {"Ab/Eb", 1, true, "G#/Eb(A/E)"}, {"C#m7b5/G#", 5, false, "F#m7b5/C#"},
        {"N.C.", 3, true, ""},
    };
    for (const SpellCase& c : cases)
        EXPECT_EQ(SongChord(c.text).toString(c.transpose, c.both), VLString(c.expected))
            << c.text << " by " << c.transpose;
}

TEST(SongChordTranspose, InvalidChordStaysInvalid)
{
    SongChord chord("H7");
    chord.transpose(5);
    EXPECT_FALSE(chord.isValid());
    EXPECT_EQ(chord.bass(), -1);
}

SongDisplayProfile builtInProfile(int flags)
{
    SongDisplayProfile profile;
    profile.useBuiltInKeyTables(true, false);
    profile.flags(flags);
    return profile;
}

struct DisplayCase {
    int flags;
    int key;
    const char* text;
    int transpose;
    int localTranspose;
    int capo;
    const char* expected;
};

TEST(SongChordDisplay, SpellsForTheProfileKeyTransposeAndCapo)
{
    const int chords = SongDisplayProfile::kShowChords;
    const int brackets = chords | SongDisplayProfile::kCapoChordsInBrackets;
    const int bass = SongDisplayProfile::kShowBass;
    const DisplayCase cases[] = {
        {chords, 0, "G/B", 0, 0, 0, "G/B"},
        {chords, 0, "G#m", 0, 0, 0, "Abm"},         // key C spells note 8 as Ab
        {chords, 4, "G#m", 0, 0, 0, "G#m"},         // key E spells it G#
        {chords, 8, "C#", 0, 0, 0, "Db"},           // key Ab spells note 1 as Db
        {chords, 3, "F#", 0, 0, 0, "Gb"},           // key Eb spells note 6 as Gb
        {chords, 0, "C", 2, 0, 0, "D"},
        {chords, 0, "C", 1, 1, 0, "D"},
        {chords, 0, "C", -3, 0, 0, "A"},            // negative sums wrap upwards
        {chords, 0, "D", 0, 0, -2, "C"},            // a capo of 2 (passed negated) plays D as C
        {brackets, 0, "D/F#", 0, 0, -2, "D/F#(C/E)"},
        {brackets, 0, "D", 0, 0, 0, "D"},           // no brackets without a capo
        {chords, 0, "N.C.", 0, 0, 0, ""},
        {bass, 0, "G/B", 0, 0, 0, "B"},
        {bass, 0, "Am7", 2, 0, 0, "B"},             // bass-only shows the root without a bass
        {bass | SongDisplayProfile::kCapoChordsInBrackets, 0, "E/G#", 0, 0, 0, "Ab"},
        {0, 0, "G", 0, 0, 0, ""},
    };
    for (const DisplayCase& c : cases) {
        SongDisplayProfile profile = builtInProfile(c.flags);
        profile.setCurrentKey(c.key);
        EXPECT_EQ(SongChord(c.text).getDisplayString(&profile, c.transpose, c.localTranspose, c.capo),
                  VLString(c.expected))
            << c.text << " key " << c.key << " transpose " << c.transpose << " capo " << c.capo;
    }
    EXPECT_EQ(SongChord("G").getDisplayString(nullptr, 0, 0, 0), VLString());
}

TEST(SongChordDisplay, ProfileNamesOverrideTheBuiltInOnes)
{
    SongDisplayProfile profile; // no tables of its own: built-in English names stand in
    profile.showChords(true);
    EXPECT_EQ(SongChord("Bb7").getDisplayString(&profile, 0, 0, 0), VLString("Bb7"));
    profile.setNoteName(0, 10, "B");
    profile.setNoteName(0, 11, "H");
    EXPECT_EQ(SongChord("Bb7/B").getDisplayString(&profile, 0, 0, 0), VLString("B7/H"));
}

} // namespace
