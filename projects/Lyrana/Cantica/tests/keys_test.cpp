// Song keys: reading, naming, transposing, and keyless songs answering alike everywhere.
#include <Cantica/cantica.h>
#include <Cantica/songinfo.h>

#include "printers.h"

#include <gtest/gtest.h>

using namespace cantica;

using vell::VLString;

namespace {

// Checks how SongInfo reads, names and transposes its key, with notes counted in semitones from C
// = 0 to B = 11. Each test builds its songs from a key text through this helper, then compares the
// numeric view (keyInfo, keyNumber) or the text view (keyName, keySuffix) with a table or with
// each other. Keys without a readable note get tests of their own, since they must not move when
// transposed.
SongInfo infoWithKey(const char* key)
{
    SongInfo info;
    info.setKey(key);
    return info;
}

struct KeyInfoCase {
    const char* key;
    int transpose;
    bool relativeMajor;
    int note;
    const char* suffix;
};

TEST(SongKey, ReadsNoteAndSuffix)
{
    // The relative major of a minor key lies three semitones up: Em by 1 is 4 + 1 + 3 = 8, and Am
    // is 9 + 3 = 12, wrapped to 0. Negative sums wrap as well: F by -17 is 5 - 17 = -12, so 0.
    // "Dmaj" begins its suffix with m but is not shifted as minor.
    const KeyInfoCase cases[] = {
        {"Am", 0, true, 0, "m"},   {"Am", 0, false, 9, "m"},  {"AM", 0, true, 0, "M"},
        {"Bb", 3, false, 1, ""},   {"C#m", -2, false, 11, "m"}, {"Em", 1, true, 8, "m"},
        {"G/B", 0, false, 7, "/B"}, {"F", -17, false, 0, ""},  {"Dmaj", 0, true, 2, "maj"},
    };
    for (const KeyInfoCase& c : cases) {
        const SongInfo info = infoWithKey(c.key);
        // No row expects -5 or "x", so an output that keyInfo left unset would fail.
        int note = -5;
        VLString suffix = "x";
        info.keyInfo(c.transpose, note, suffix, c.relativeMajor);
        EXPECT_EQ(note, c.note) << c.key << " by " << c.transpose;
        EXPECT_EQ(suffix, VLString(c.suffix)) << c.key;
        EXPECT_EQ(info.keyNumber(c.transpose, c.relativeMajor), c.note) << c.key;
    }
    EXPECT_EQ(infoWithKey("C#m").keySuffix(), VLString("m"));
}

struct KeyNameCase {
    const char* key;
    int transpose;
    const char* expected;
};

TEST(SongKey, NamesEveryNotePartOfTheKey)
{
    // Notes after a separator move too: G/B by 2 becomes A/C#. Each note has one spelling, so even
    // a transposition by 0 turns Db into C#. Lowercase "am" is not read as a note and stays as it
    // is.
    const KeyNameCase cases[] = {
        {"G/B", 2, "A/C#"},   {"Em", 1, "Fm"},      {"Bb-F", -2, "Ab-Eb"}, {"C#m", 0, "C#m"},
        {"G", 1, "Ab"},       {"Db", 0, "C#"},      {"A#", 0, "Bb"},       {"E", 4, "Ab"},
        {"C;G.D,", 7, "G;D.A,"}, {"Modal", 3, "Modal"}, {"am", 5, "am"},  {"", 4, ""},
        {"C", -1, "B"},       {"C", 25, "C#"},
    };
    for (const KeyNameCase& c : cases)
        EXPECT_EQ(infoWithKey(c.key).keyName(c.transpose), VLString(c.expected)) << c.key << " by " << c.transpose;
}

TEST(SongKey, TransposeStoresTheKeyNameAndComesBack)
{
    SongInfo info = infoWithKey("F#m/C#");
    // Each round writes the key twice, so a wrong spelling or a bass note left behind would carry
    // into later rounds.
    for (int n = 1; n <= 11; ++n) {
        info.transpose(n);
        info.transpose(-n);
        EXPECT_EQ(info.keyNumber(), 6);
        EXPECT_EQ(info.keySuffix(), VLString("m/C#"));
    }
    // F# is 6, and 6 + 3 = 9 is A; the bass C# goes from 1 to 4, which is E.
    info.transpose(3);
    EXPECT_EQ(info.getAttribute("key"), VLString("Am/E"));
}

TEST(SongKey, KeylessSongReadsAsCForTablesButShowsNoKey)
{
    // None of these begins with a capital note letter, so the number stays 0 whatever the
    // transposition, instead of following n.
    for (const char* key : {"", "am", "Modal", "/G"}) {
        SongInfo info = infoWithKey(key);
        for (int n = -13; n <= 13; ++n) {
            EXPECT_EQ(info.keyNumber(n), 0) << "'" << key << "' by " << n;
            EXPECT_EQ(info.keyNumber(n, true), 0) << "'" << key << "' by " << n;
        }
    }
    EXPECT_FALSE(infoWithKey("Modal").hasKeyNote());
    EXPECT_EQ(infoWithKey("Modal").keyName(2), VLString("Modal"));
    SongInfo none;
    none.clear();
    EXPECT_FALSE(none.hasKeyNote());
    for (int n = -13; n <= 13; ++n)
        EXPECT_EQ(none.keyName(n), VLString()) << "by " << n;
    EXPECT_EQ(none.keySuffix(), VLString());
    // Transposing a song without a key stores none.
    none.transpose(2);
    EXPECT_FALSE(none.hasAttribute("key"));
    EXPECT_TRUE(infoWithKey("Bb").hasKeyNote());
}

TEST(SongKey, KeyNumberAgreesWithKeyNameForRealKeys)
{
    for (const char* key : {"C", "Am", "G/B", "Bb-F", "C#m7", "Eb"}) {
        const SongInfo info = infoWithKey(key);
        // The range passes an octave both ways to cover wrapping. For example, Bb-F by -2 is named
        // "Ab-Eb", whose first note is 8, as is 10 - 2.
        for (int n = -13; n <= 13; ++n)
            EXPECT_EQ(theBaseApp.getNoteNumber(info.keyName(n)), info.keyNumber(n)) << key << " by " << n;
    }
}

} // namespace
