// Enumeration names both ways, with unknown names and any case.
#include <Cantica/cantica.h>
#include <Cantica/songsection.h>

#include "printers.h"

#include <gtest/gtest.h>

using namespace cantica;

using vell::VLString;

namespace {

// Table-driven checks of theBaseApp's conversions between integer codes and names, one test per
// enumeration. NameCase rows run from code to expected text and ReadCase rows from text to
// expected code. The directions have separate tables because they are not inverses: several names
// can read as one code, and unknown input falls back to a fixed result. The target test then
// chains both directions through a SongSection, and the last test covers the plain string helpers.
struct NameCase {
    int code;
    const char* written;
};

struct ReadCase {
    const char* name;
    int code;
};

TEST(EnumNames, SingerTypes)
{
    // 10 and -1 lie just outside the range and must give the same name as 0.
    const NameCase written[] = {{0, "Default"}, {1, "All"}, {2, "Women"}, {3, "Men"}, {4, "Leader"},
                                {5, "Choir"}, {6, "Children"}, {7, "Adults"}, {8, "Congregation"},
                                {9, "Audience"}, {10, "Default"}, {-1, "Default"}};
    for (const NameCase& c : written)
        EXPECT_EQ(theBaseApp.getSingerTypeAsString(c.code), VLString(c.written)) << c.code;
    // Aliases share a code, so "ladies" reads as 2 but 2 is written "Women". Names are not trimmed
    // here: " men" gives 0, not 3.
    const ReadCase read[] = {{"All", 1}, {"WOMEN", 2}, {"ladies", 2}, {"LaDiEs", 2}, {"men", 3},
                             {"Leader", 4}, {"choir", 5}, {"children", 6}, {"ADULTS", 7},
                             {"Congregation", 8}, {"audience", 9}, {"Default", 0}, {"band", 0},
                             {"", 0}, {" men", 0}};
    for (const ReadCase& c : read)
        EXPECT_EQ(theBaseApp.getSingerType(VLString(c.name)), c.code) << c.name;
}

TEST(EnumNames, SectionTypes)
{
    // Codes start at 1, so 0 is out of range too and falls back to "Verse".
    const NameCase written[] = {{1, "Verse"}, {2, "Chorus"}, {3, "Bridge"}, {4, "PreChorus"},
                                {5, "Tag"}, {6, "Intro"}, {7, "Ending"}, {8, "Misc"},
                                {0, "Verse"}, {9, "Verse"}, {-3, "Verse"}};
    for (const NameCase& c : written)
        EXPECT_EQ(theBaseApp.getSectionTypeAsString(c.code), VLString(c.written)) << c.code;
    // Only the written spelling without a hyphen is known: "prechorus" gives 4, "Pre-Chorus" the
    // fallback 1.
    const ReadCase read[] = {{"verse", 1}, {"CHORUS", 2}, {"Bridge", 3}, {"prechorus", 4},
                             {"tag", 5}, {"Intro", 6}, {"ending", 7}, {"MISC", 8},
                             {"Pre-Chorus", 1}, {"refrain", 1}, {"", 1}};
    for (const ReadCase& c : read)
        EXPECT_EQ(theBaseApp.getSectionTypeFromString(VLString(c.name)), c.code) << c.name;
}

TEST(EnumNames, Targets)
{
    // Targets are bits: 1 Leader, 2 Band, 4 Audience, so 5 joins the first and last. Both 0 and 7
    // mean "All". Bit 8 has no name: alone it gives an empty string, and 9 = 8 + 1 gives just
    // "Leader".
    const NameCase written[] = {{0, "All"}, {7, "All"}, {1, "Leader"}, {2, "Band"}, {4, "Audience"},
                                {3, "Leader;Band"}, {5, "Leader;Audience"}, {6, "Band;Audience"},
                                {8, ""}, {9, "Leader"}};
    for (const NameCase& c : written)
        EXPECT_EQ(theBaseApp.getTargetAsString(c.code, ";"), VLString(c.written)) << c.code;
    EXPECT_EQ(theBaseApp.getTargetAsString(3, ","), VLString("Leader,Band"));

    // The parts between commas are trimmed and their bits combined, so "Band,All" is 2 | 7 = 7.
    // Unknown or empty parts add nothing.
    const ReadCase read[] = {{"Leader,Audience", 5}, {"band", 2}, {"LEADER,band", 3},
                             {" Leader , Band ", 3}, {"Band,All", 7}, {"all", 7}, {"All,Leader", 7},
                             {"choir", 0}, {"", 0}, {"Leader,,x", 1}};
    for (const ReadCase& c : read)
        EXPECT_EQ(theBaseApp.getTargetFromString(VLString(c.name)), c.code) << c.name;
}

TEST(EnumNames, EveryWrittenTargetReadsBackToTheSameVisibility)
{
    // A section written as "All" must stay visible on every display after a reload.
    for (int bits = 1; bits <= 7; ++bits) {
        SongSection section;
        // The loop starts at 1 because 0 would be written "All" and read back as 7. The separator
        // has to be the comma that the reader splits on.
        section.target(theBaseApp.getTargetFromString(theBaseApp.getTargetAsString(bits, ",")));
        for (int mask : {1, 2, 4})
            EXPECT_EQ(section.isTarget(mask), (bits & mask) != 0) << bits << " mask " << mask;
    }
}

TEST(EnumNames, TextStyles)
{
    const NameCase written[] = {{2, "Chorus"}, {3, "Bridge"}, {9, "Chord"}, {10, "Instruction"},
                                {11, "Number"}, {12, "Reference"}, {13, "Copyright"},
                                {0, "Verse"}, {1, "Verse"}, {4, "Verse"}, {14, "Verse"}};
    for (const NameCase& c : written)
        EXPECT_EQ(theBaseApp.getTextStyleAsString(c.code), VLString(c.written)) << c.code;
    // Unknown names read as 1, the code of "Verse".
    const ReadCase read[] = {{"chorus", 2}, {"BRIDGE", 3}, {"Chord", 9}, {"instruction", 10},
                             {"Number", 11}, {"reference", 12}, {"Copyright", 13}, {"Verse", 1},
                             {"women", 1}, {"", 1}};
    for (const ReadCase& c : read)
        EXPECT_EQ(theBaseApp.getTextStyle(VLString(c.name)), c.code) << c.name;
}

TEST(EnumNames, TextHelpers)
{
    EXPECT_EQ(theBaseApp.enclose("<", "a", ">"), VLString("<a>"));
    // Arguments are tag, content, attributes, then the text before and after; empty attributes
    // leave no space inside the tag.
    EXPECT_EQ(theBaseApp.encloseXml("key", "Am", "", "\t", "\n"), VLString("\t<key>Am</key>\n"));
    EXPECT_EQ(theBaseApp.encloseXml("ref", "x", "type=\"b\"", "", ""), VLString("<ref type=\"b\">x</ref>"));
}

} // namespace
