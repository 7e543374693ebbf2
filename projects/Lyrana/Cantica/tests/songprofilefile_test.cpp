// The ".sdp" form: the exact layout, round trips (under a decimal-comma locale too), what a
// hand-edited file may lack or hold wrongly, and the failures of reading and saving.
#include <gtest/gtest.h>

#include <Cantica/keytables.h>
#include <Cantica/songconfig.h>
#include <Cantica/songdisplayprofile.h>

#include "songfiletesthelpers.h"

#include <clocale>
#include <locale>

namespace {

using cantica::SongDisplayProfile;
using cantica::SongTextStyle;
using songtest::TempFolder;
using vell::VLString;

// The bits the file carries.
constexpr int kFileFlags = 0xFFFFF & ~0x80 & ~0x1000;

// The start of the text expected from wordsProfile(), up to the third line colour; the colours
// after it are left unchecked. The 18 elements from words to wraplines hold 0 or 1, and nine of
// them are 1, as many as the bits set in the flags 0x18F31. The ampersand of the title must come
// out as an entity.
const char* const kHead =
    "<?xml version=\"1.0\"?>\n"
    "<profile xmlns=\"orvanta/songdisplayprofile\">\n"
    "\t<name>Words</name>\n"
    "\t<title>Words &amp; more</title>\n"
    "\t<target>\n"
    "\t\t<screen>1</screen>\n\t\t<print>1</print>\n\t\t<projection>0</projection>\n"
    "\t\t<stagemirror>0</stagemirror>\n\t\t<editor>0</editor>\n\t\t<viewer>0</viewer>\n"
    "\t</target>\n"
    "\t<display>\n"
    "\t\t<pagebackgroundcolor>#ffffff</pagebackgroundcolor>\n"
    "\t\t<words>1</words>\n\t\t<chords>0</chords>\n\t\t<bass>0</bass>\n\t\t<music>0</music>\n"
    "\t\t<header>1</header>\n\t\t<footer>1</footer>\n\t\t<author>1</author>\n\t\t<tempo>0</tempo>\n"
    "\t\t<timesignature>0</timesignature>\n\t\t<copyright>1</copyright>\n"
    "\t\t<capochordsinbrackets>0</capochordsinbrackets>\n\t\t<annotations>0</annotations>\n"
    "\t\t<sequence>0</sequence>\n\t\t<localtranspose>0</localtranspose>\n"
    "\t\t<multicolumns>1</multicolumns>\n\t\t<variablecolumnwidths>1</variablecolumnwidths>\n"
    "\t\t<key>1</key>\n\t\t<wraplines>1</wraplines>\n"
    "\t\t<transpose>-2</transpose>\n"
    "\t\t<highlightFadeTime>3</highlightFadeTime>\n"
    "\t\t<highlightBgColor>#ffff64</highlightBgColor>\n"
    "\t</display>\n"
    "\t<linecolors>\n"
    "\t\t<Default>#000000</Default>\n\t\t<All>#000000</All>\n\t\t<Women>#87009a</Women>\n";

// Shows that a named style writes only what differs from the default style. Verse is equal to it,
// so its element is empty. Chorus writes its indent, and it writes Bold as well as Italic although
// only Italic differs: the two style bits go out as a pair.
const char* const kStylesAndFirstKey =
    "\t<textstyles>\n"
    "\t\t<default>\n"
    "\t\t\t<FontName>Arial</FontName>\n\t\t\t<FontPtSize>18</FontPtSize>\n"
    "\t\t\t<FontMinPtSize>4.5</FontMinPtSize>\n\t\t\t<FontMaxPtSize>18</FontMaxPtSize>\n"
    "\t\t\t<FontColor>#000000</FontColor>\n\t\t\t<Indent>0</Indent>\n"
    "\t\t\t<Bold>0</Bold>\n\t\t\t<Italic>0</Italic>\n"
    "\t\t</default>\n"
    "\t\t<style name=\"Verse\">\n\t\t</style>\n"
    "\t\t<style name=\"Chorus\">\n"
    "\t\t\t<Indent>1</Indent>\n\t\t\t<Bold>0</Bold>\n\t\t\t<Italic>1</Italic>\n"
    "\t\t</style>\n";

// The opening of key 0, with its capo and transposition ahead of the chord names. Chords carry
// their own index, so a reader need not count them.
const char* const kFirstKey =
    "\t<keys>\n"
    "\t\t<key index=\"0\" name=\"C\">\n"
    "\t\t\t<capo>0</capo>\n\t\t\t<localtranspose>0</localtranspose>\n"
    "\t\t\t<chord index=\"0\">C</chord>\n";

// The profile whose saved text kHead, kStylesAndFirstKey and kFirstKey spell out. A change to any
// value here must be matched in those texts.
SongDisplayProfile wordsProfile()
{
    SongDisplayProfile profile;
    // Type 3 is binary 11 and appears in the file as screen 1 and print 1, with the other targets
    // 0. The size 18 appears as both FontPtSize and FontMaxPtSize.
    profile.create("Words", "Words & more", 3, 0x18F31, 18, 0, false, false, false);
    profile.transpose(-2);
    return profile;
}

TEST(SongProfileFile, WritesTheExactLayout)
{
    const std::string text = wordsProfile().saveToText().toUtf8();
    // Only as many characters as kHead has are compared, so a difference shows up as text against
    // text; the two searches that follow accept their piece at any position.
    EXPECT_EQ(text.substr(0, std::string(kHead).size()), kHead);
    EXPECT_NE(text.find(kStylesAndFirstKey), std::string::npos);
    EXPECT_NE(text.find(kFirstKey), std::string::npos);
    // Samples from further on: key 8 is spelled Ab and note 1 Db, so flat names are expected here
    // and not G# or C#.
    EXPECT_NE(text.find("\t\t<key index=\"8\" name=\"Ab\">\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t<chord index=\"1\">Db</chord>\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\t\t</key>\n\t</keys>\n</profile>\n"));
}

// A comma decimal separator for the whole program, whether or not such a locale is installed.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

class DecimalCommaLocale {
public:
    // Changes both number settings of the process: the C++ global locale, which streams created
    // afterwards take up, and LC_NUMERIC, which C functions such as strtod and printf follow.
    DecimalCommaLocale() : m_saved(std::locale())
    {
        // The locale takes ownership of the facet, because its reference count starts at 0, and
        // deletes it with its last user.
        std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
        // A null name only asks for the current setting. The answer is copied into a string at
        // once, since later setlocale calls may overwrite the buffer it points to.
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        m_savedNumeric = old ? old : "C";
        // The first installed name wins. If none is installed, LC_NUMERIC stays as it was and only
        // the C++ side uses a comma.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, name))
                break;
        }
    }
    // Puts both settings back, so that tests run later in the same process do not inherit the
    // comma.
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_savedNumeric.c_str());
        std::locale::global(m_saved);
    }

private:
    std::locale m_saved;
    std::string m_savedNumeric;
};

TEST(SongProfileFile, RoundTripKeepsEverythingTheFileCarriesUnderADecimalCommaLocale)
{
    // Must be declared before the profiles are saved and read, and stays in force until the test
    // ends, so that both directions run with the comma.
    DecimalCommaLocale comma;
    SongDisplayProfile original;
    // All 20 flag bits are set, so a bit the file drops can be told from one that was never on.
    // The angle brackets in the title need escaping.
    original.create("Guitar", "Guitar <capo>", 5, 0xFFFFF, 24, 20, true, true, true);
    original.transpose(-3);
    // A fraction is needed here: a whole number would look the same with either decimal separator.
    original.highlightFadeTime(2.5);
    // The three bytes differ, so swapping red and blue in only one direction would show; a grey
    // would hide it.
    original.pageBackgroundColor(0x102030);
    original.highlightBackgroundColor(0x405060);
    original.setLineColor(9, 0xABCDEF);
    // Set only to show that columns are not saved: the profile read back has 0 columns and gap 0.
    original.setColumns(3, 250, 12);
    original.style(cantica::kStyleChorus).face("Gentium & Co");
    // 40/3 needs 17 significant digits to come back as the same double, so writing it with the
    // usual six would change the size.
    original.style(cantica::kStyleChorus).pointSize(13.333333333333334);
    original.style(cantica::kStyleVerse).styleBits(cantica::kStyleBold);
    original.setKeyName(3, "Es");
    original.setNoteName(3, 6, "Ges");
    original.defaultCapoPosition(2, 7);

    SongDisplayProfile read;
    ASSERT_EQ(read.loadFromText(original.saveToText()), VL_STATUS_SUCCESS);
    EXPECT_EQ(read.name(), original.name());
    EXPECT_EQ(read.title(), original.title());
    EXPECT_EQ(read.type(), 5);
    // Compared with the mask and not with original.flags(), because bits 0x80 and 0x1000 were set
    // but have no place in the file.
    EXPECT_EQ(read.flags(), kFileFlags);
    EXPECT_EQ(read.transpose(), -3);
    EXPECT_EQ(read.highlightFadeTime(), 2.5);
    EXPECT_EQ(read.pageBackgroundColor(), 0x102030u);
    EXPECT_EQ(read.highlightBackgroundColor(), 0x405060u);
    for (int i = 0; i < SongDisplayProfile::kLineColorCount; ++i)
        EXPECT_EQ(read.getLineColor(i), original.getLineColor(i)) << i;
    for (int s = 0; s < cantica::kStyleCount; ++s)
        EXPECT_EQ(read.style(s), original.style(s)) << s;
    for (int key = 0; key < SongDisplayProfile::kKeyCount; ++key) {
        EXPECT_EQ(read.getKeyName(key), original.getKeyName(key));
        EXPECT_EQ(read.defaultCapoPosition(key), original.defaultCapoPosition(key));
        EXPECT_EQ(read.defaultLocalTranspose(key), original.defaultLocalTranspose(key));
        for (int note = 0; note < 12; ++note)
            EXPECT_EQ(read.getNoteName(key, note, 0), original.getNoteName(key, note, 0)) << key << "/" << note;
    }
    EXPECT_EQ(read.columns(), 0);
    EXPECT_EQ(read.columnGap(), 0);
}

// A Default style that is bold must not turn every style bold on each save and load.
TEST(SongProfileFile, StyleThatIsNotBoldUnderABoldDefaultStaysNotBold)
{
    SongDisplayProfile original = wordsProfile();
    original.style(cantica::kStyleDefault).styleBits(cantica::kStyleBold | cantica::kStyleItalic);
    original.style(cantica::kStyleVerse).styleBits(0);
    SongDisplayProfile read;
    ASSERT_EQ(read.loadFromText(original.saveToText()), VL_STATUS_SUCCESS);
    SongDisplayProfile again;
    ASSERT_EQ(again.loadFromText(read.saveToText()), VL_STATUS_SUCCESS);
    EXPECT_EQ(again.style(cantica::kStyleDefault).styleBits(), cantica::kStyleBold | cantica::kStyleItalic);
    EXPECT_EQ(again.style(cantica::kStyleVerse).styleBits(), 0);
    EXPECT_EQ(again.style(cantica::kStyleChorus).styleBits(), cantica::kStyleItalic);
}

// Layout asks for every line colour and every note name: a file without them must answer.
TEST(SongProfileFile, ProfileWithoutLineColoursOrKeysAnswersFromTheBuiltInTables)
{
    SongDisplayProfile profile;
    ASSERT_EQ(profile.loadFromText("<?xml version=\"1.0\"?><profile><name>Bare</name>"
                                   "<linecolors><Women>#010203</Women></linecolors>"
                                   "<keys><key index=\"4\"><chord index=\"8\">Gis</chord></key></keys>"
                                   "</profile>"),
              VL_STATUS_SUCCESS);
    ASSERT_EQ(profile.lineColorCount(), SongDisplayProfile::kLineColorCount);
    // The file writes red, green, blue, while the number keeps red in the lowest byte: #010203
    // becomes 0x030201.
    EXPECT_EQ(profile.getLineColor(2), 0x030201u);
    // Colour 3 is not in the file, so the built-in one answers, even though a linecolors element
    // is present.
    EXPECT_EQ(profile.getLineColor(3), 0x8A0009u);
    EXPECT_EQ(profile.chordSetCount(), SongDisplayProfile::kKeyCount);
    for (int key = 0; key < 12; ++key) {
        for (int note = 0; note < 12; ++note) {
            // One of the 144 names comes from the file; the other 143, including the remaining 11
            // of key 4, must be the built-in ones.
            const VLString expected = key == 4 && note == 8 ? VLString("Gis") : cantica::builtInNoteName(key, note);
            EXPECT_EQ(profile.getNoteName(key, note, 0), expected);
        }
    }
    EXPECT_EQ(profile.styleCount(), 0); // no textstyles: no styles, as the file says
}

TEST(SongProfileFile, KeyNameIsEncodedInItsAttribute)
{
    SongDisplayProfile original = wordsProfile();
    // Holds the characters that would end or break an attribute. The tab matters too: an XML
    // parser turns a raw tab in an attribute into a space, so it has to be written as a character
    // reference.
    original.setKeyName(1, "C\"<&>'\t");
    const VLString text = original.saveToText();
    SongDisplayProfile read;
    ASSERT_EQ(read.loadFromText(text), VL_STATUS_SUCCESS);
    EXPECT_EQ(read.getKeyName(1), VLString("C\"<&>'\t"));
    // The key after it is intact, so the odd name did not disturb what follows.
    EXPECT_EQ(read.getKeyName(2), VLString("D"));
}

// The default element fills all styles first, then each style element overrides what it names.
// Element and style names match in any letter case, an unknown style name falls to the Default
// style, and a style without a name is skipped.
TEST(SongProfileFile, StyleElementsChangeOnlyWhatTheyHold)
{
    SongDisplayProfile profile;
    ASSERT_EQ(profile.loadFromText("<?xml version=\"1.0\"?><profile><textstyles>"
                                   "<default><FontName>Base</FontName><FontPtSize>20</FontPtSize><Bold>1</Bold></default>"
                                   "<style name=\"verse\"><FontPtSize>30</FontPtSize></style>"
                                   "<STYLE name=\"Nonsense\"><FontName>Zero</FontName></STYLE>"
                                   "<style><FontName>NoName</FontName></style>"
                                   "</textstyles></profile>"),
              VL_STATUS_SUCCESS);
    ASSERT_EQ(profile.styleCount(), cantica::kStyleCount);
    EXPECT_EQ(profile.style(cantica::kStyleVerse).face(), VLString("Base"));
    EXPECT_EQ(profile.style(cantica::kStyleVerse).pointSize(), 30.0);
    EXPECT_EQ(profile.style(cantica::kStyleVerse).styleBits(), cantica::kStyleBold);
    // Zero came from the unknown name Nonsense. NoName stands later in the file and would have
    // replaced it if the nameless style were applied.
    EXPECT_EQ(profile.style(cantica::kStyleDefault).face(), VLString("Zero"));
    // Chorus took its face from the default element before Nonsense changed the Default style, and
    // that later change does not reach it.
    EXPECT_EQ(profile.style(cantica::kStyleChorus).face(), VLString("Base"));
    EXPECT_EQ(profile.style(cantica::kStyleChorus).pointSize(), 20.0);
    // The file gives no minimum, so the value stays 6; it is not worked out from the size of 20.
    EXPECT_EQ(profile.style(cantica::kStyleChorus).minPointSize(), 6.0);
}

TEST(SongProfileFile, KeyIndexesOutsideTheKeysAreSkipped)
{
    SongDisplayProfile profile;
    ASSERT_EQ(profile.loadFromText("<?xml version=\"1.0\"?><profile><keys>"
                                   "<key index=\"12\" name=\"Twelve\"><capo>5</capo></key>"
                                   "<key index=\"-1\" name=\"Minus\"><capo>5</capo></key>"
                                   "<key index=\"x\" name=\"Text\"/>"
                                   "<key index=\"2\" name=\"Re\"><capo>2</capo>"
                                   "<chord index=\"12\">Bad</chord><chord index=\"0\">Do</chord></key>"
                                   "</keys></profile>"),
              VL_STATUS_SUCCESS);
    // An index that is not a number must not be taken for 0, which would have renamed this key to
    // Text.
    EXPECT_EQ(profile.getKeyName(0), VLString("C"));
    // Key 11 is where 12 would land if clamped, or -1 if wrapped round. Its name and its capo of 0
    // show that neither happens.
    EXPECT_EQ(profile.getKeyName(11), VLString("B"));
    EXPECT_EQ(profile.getKeyName(2), VLString("Re"));
    EXPECT_EQ(profile.defaultCapoPosition(2), 2);
    EXPECT_EQ(profile.defaultCapoPosition(11), 0);
    EXPECT_EQ(profile.getNoteName(2, 0, 0), VLString("Do"));
    EXPECT_EQ(profile.getNoteName(2, 0, 0), VLString("Do"));
}

TEST(SongProfileFile, ReadingFailuresAreReportedAndLeaveACleanProfile)
{
    TempFolder temp;
    SongDisplayProfile profile = wordsProfile();
    // Well-formed XML with the wrong root gets its own status, and the name the profile had before
    // the call is gone.
    EXPECT_EQ(profile.loadFromText("<?xml version=\"1.0\"?><other/>"), VL_STATUS_BAD_REPLY);
    EXPECT_TRUE(profile.name().isEmpty());
    // The root is right, but text without the XML declaration is refused as a parse error.
    EXPECT_EQ(profile.loadFromText("<profile><name>x</name></profile>"), VL_STATUS_PARSE_ERROR);
    songtest::writeBytes(temp.file("broken.sdp"), "<?xml version=\"1.0\"?><profile><name>");
    // Filled again so that the empty name below proves that the failed load cleared it.
    profile = wordsProfile();
    EXPECT_NE(profile.loadFromFile(temp.file("broken.sdp")), VL_STATUS_SUCCESS);
    EXPECT_TRUE(profile.name().isEmpty());
    EXPECT_TRUE(profile.filename().isEmpty());
}

TEST(SongProfileFile, SaveWritesAtomicallyAndReportsFailures)
{
    TempFolder temp;
    SongDisplayProfile profile = wordsProfile();
    ASSERT_EQ(profile.saveToFile(temp.file("Words.sdp")), VL_STATUS_SUCCESS);
    SongDisplayProfile read;
    ASSERT_EQ(read.loadFromFile(temp.file("Words.sdp")), VL_STATUS_SUCCESS);
    EXPECT_EQ(read.filename(), temp.file("Words.sdp"));
    // The file holds exactly the bytes of saveToText() in UTF-8, with no byte order mark or
    // changed line ends.
    EXPECT_EQ(songtest::readBytes(temp.file("Words.sdp")), profile.saveToText().toUtf8());

    // A folder where the file should be, and a missing folder: refused even for root.
    std::filesystem::create_directory(temp.path() / "taken.sdp");
    EXPECT_EQ(profile.saveToFile(temp.file("taken.sdp")), VL_STATUS_NOT_A_FILE);
    // A system error is passed on as its errno value in the status type.
    EXPECT_EQ(profile.saveToFile(temp.file("missing/Words.sdp")), static_cast<vl_status>(ENOENT));
    // The profile takes the new file name even though the save failed.
    EXPECT_EQ(profile.filename(), temp.file("missing/Words.sdp"));
    // Words.sdp and the folder taken.sdp are the two entries. A temporary file left by a refused
    // save, or a created folder "missing", would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 2);
}

TEST(SongTextStyleForms, RegistryFormRoundTripsAndDefaultsWhenAbsent)
{
    const VLString group = "tests/TextStyle";
    // Clears what an earlier, interrupted run may have stored, since the group has to be absent
    // for the first half.
    cantica::theAppConfig().removeRegistryKey(group);
    SongTextStyle missing;
    // Changed first, so that the load has to reset the face and not merely leave the style alone.
    missing.face("Changed");
    missing.loadFromRegistry(group);
    EXPECT_EQ(missing, SongTextStyle());

    SongTextStyle style;
    style.face("Liberation Serif");
    style.pointSize(13.5);
    style.minPointSize(7.25);
    style.maxPointSize(30);
    style.styleBits(cantica::kStyleItalic);
    style.color(0xC4C4FF);
    style.indent(2);
    style.saveToRegistry(group);
    SongTextStyle read;
    read.loadFromRegistry(group);
    // Removed before the comparison; the values are already in read, and the group is gone
    // whatever the result.
    cantica::theAppConfig().removeRegistryKey(group);
    EXPECT_EQ(read, style);
}

} // namespace
