// Header and footer of a laid-out song: key line with local transpose and capo, tempo, time
// signature, sequence, page numbers; author, copyright and reference.
#include <gtest/gtest.h>

#include "laidoutsong.h"

namespace {

using cantica::SongDisplayProfile;
using stanzaview::SongDisplay;
using stanzaview::SongDisplayHeader;

// The two flags work as a pair: with kShowHeader alone the header stays empty even for a song that
// has a key, as the sequence test below shows.
constexpr int kKeyLine = SongDisplayProfile::kShowHeader | SongDisplayProfile::kShowKey;

// One row of the table below. Rows are filled by position, and four of the fields are neighbouring
// ints, so swapping two of them still compiles and silently tests something else. The expected
// right column comes last and defaults to empty, which lets rows without tempo or time signature
// leave it out.
struct HeaderCase {
    const char* name;
    int flags;
    int transpose = 0;
    int localTranspose = 0;
    int capo = 0;
    int settingsTempo = 0;
    const char* tempoAttribute = "";
    const char* timeSignature = "";
    const char* left = "";
    std::vector<const char*> right = {};
};

// Each row starts from the key G. The transpose replaces the key shown (2 up gives A), while a
// local transpose or capo keeps G and appends a note with the resulting key. Three semitones up
// from G is Bb. A capo at 2 lowers the key to play by two, to F.
TEST(SongDisplayHeader, BuildsTheKeyTempoAndTimeSignatureLines)
{
    // The local transpose and capo notes depend on the chords flag: the row that sets both without
    // it expects a plain "G".
    const int chords = kKeyLine | SongDisplayProfile::kShowChords;
    const HeaderCase cases[] = {
        {"key alone", kKeyLine, 0, 0, 0, 0, "", "", "G"},
        {"key moved by the transpose", kKeyLine, 2, 0, 0, 0, "", "", "A"},
        {"local transpose down writes its own sign", chords, 0, -2, 0, 0, "", "", "G [Transpose -2: F]"},
        {"local transpose up gets a plus", chords, 0, 3, 0, 0, "", "", "G [Transpose +3: Bb]"},
        {"capo", chords, 0, 0, 2, 0, "", "", "G (Capo 2: F)"},
        {"transpose and capo without chords shown", kKeyLine, 0, -2, 2, 0, "", "", "G"},
        {"tempo from the attribute", kKeyLine | SongDisplayProfile::kShowTempo, 0, 0, 0, 0, "72", "", "G",
         {"Tempo: 72 bpm"}},
        {"tempo from the settings wins", kKeyLine | SongDisplayProfile::kShowTempo, 0, 0, 0, 90, "72", "", "G",
         {"Tempo: 90 bpm"}},
        {"no tempo anywhere", kKeyLine | SongDisplayProfile::kShowTempo, 0, 0, 0, 0, "", "", "G"},
        {"time signature then tempo",
         kKeyLine | SongDisplayProfile::kShowTempo | SongDisplayProfile::kShowTimeSignature, 0, 0, 0, 0, "60", "3/4",
         "G", {"Time Signature:  3/4", "Tempo: 60 bpm"}},
        {"time signature not shown", kKeyLine, 0, 0, 0, 0, "", "3/4", "G"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutSong laid(fixtures::makeProfile(c.flags));
        laid.song.info().setKey("G");
        // Tests the first character, so a row with an empty string leaves the attribute unset
        // instead of setting it to empty. The pointer itself must not be null, which the ""
        // defaults ensure.
        if (*c.tempoAttribute)
            laid.song.info().setAttribute("tempo", vell::VLString(c.tempoAttribute));
        if (*c.timeSignature)
            laid.song.info().setAttribute("timesignature", vell::VLString(c.timeSignature));
        laid.settings.transpose(c.transpose);
        laid.settings.localTranspose(c.localTranspose);
        laid.settings.capoPosition(c.capo);
        // Zero stands for no tempo in the settings and lets the song's attribute through: 0 with
        // "72" shows 72, 90 with "72" shows 90.
        laid.settings.tempo(c.settingsTempo);
        // Comes after all the setters, because the header checked below is the result of this
        // layout.
        laid.layout(1000, 500);
        const SongDisplay& display = laid.display;

        const SongDisplayHeader& header = *display.getHeader();
        // An ASSERT, since the next line indexes the first entry. A failure here leaves the whole
        // test, so the remaining rows do not run.
        ASSERT_EQ(header.leftLines().size(), 1u);
        EXPECT_EQ(header.leftLines()[0].text, vell::VLString(c.left));
        ASSERT_EQ(header.rightLines().size(), c.right.size());
        // The right column is as wide as its longest line, at 10 pixels a character.
        int rightWidth = 0;
        for (size_t i = 0; i < c.right.size(); ++i) {
            EXPECT_EQ(header.rightLines()[i].text, vell::VLString(c.right[i]));
            rightWidth = std::max(rightWidth, vell::VLString(c.right[i]).length() * 10);
        }
        // Width: both columns; height: the taller column and one more line.
        const int lines = std::max<int>(1, int(c.right.size()));
        // With time signature and tempo the right lines are 20 and 13 characters long, so the
        // width is 10 + 200 = 210 and the height (2 + 1) * 20 = 60. With the right column empty,
        // the left line still counts as one, giving a height of 40.
        EXPECT_EQ(header.size(), CSize(vell::VLString(c.left).length() * 10 + rightWidth, (lines + 1) * 20));
        // The header takes its height off the top of the working rectangle.
        EXPECT_EQ(display.workingRect().top, display.margin() + header.size().cy);
    }
}

// The flags and settings are of the kind that produce notes in the table above. Without a key the
// line is dropped whole, so no transpose or capo note is left standing by itself.
TEST(SongDisplayHeader, ASongWithoutAKeyShowsNoKeyWhateverItsTransposeAndCapo)
{
    LaidOutSong laid(fixtures::makeProfile(kKeyLine | SongDisplayProfile::kShowChords));
    laid.song.info().setAttribute("key", vell::VLString());
    laid.settings.transpose(2);
    laid.settings.localTranspose(1);
    laid.settings.capoPosition(2);
    laid.layout(1000, 500);
    EXPECT_TRUE(laid.display.getHeader()->leftLines().empty());
}

// The same song is laid out twice, so it is passed without a move. The first profile asks for no
// content: the header must then take no height at all, not even the spare line that the key line
// brings with it.
TEST(SongDisplayHeader, SequenceRowAndAnEmptyHeader)
{
    cantica::Song song;
    song.info().setKey("D");
    song.info().sequence("V1,C1,V2");

    LaidOutSong empty(fixtures::makeProfile(SongDisplayProfile::kShowHeader), song);
    empty.layout(500, 500);
    EXPECT_EQ(empty.display.getHeader()->size(), CSize(0, 0));

    LaidOutSong laid(fixtures::makeProfile(SongDisplayProfile::kShowHeader | SongDisplayProfile::kShowSequence), song);
    laid.layout(500, 500);
    const SongDisplayHeader& header = *laid.display.getHeader();
    ASSERT_EQ(header.sequenceEntries().size(), 3);
    EXPECT_EQ(header.sequenceEntries()[1], vell::VLString("C1"));
    // An entry's width leaves out the comma after it: "V2" is two characters, 20 pixels.
    EXPECT_EQ(header.sequenceWidths()[2], 20);
    EXPECT_EQ(header.sequenceWidth(), 80); // three entries and two commas
    EXPECT_EQ(header.size(), CSize(80, 20));
}

// Six blocks of 40 with five gaps of 20 need 340. A height of 200 leaves 180 between the margins,
// room for three blocks (160) but not four (220), hence two printed pages. On the screen there is
// only ever one page, and at 800 everything fits on one, so both give an empty text.
TEST(SongDisplayHeader, PageNumbersOnlyWhenPrintingSeveralPages)
{
    const struct {
        bool printing;
        int height;
        const char* text;
    } cases[] = {{true, 200, "2 of 2"}, {false, 200, ""}, {true, 800, ""}};
    for (const auto& c : cases) {
        LaidOutSong laid(fixtures::makeProfile(SongDisplayProfile::kSeveralPagesWhenPrinting),
                         fixtures::makeUniformSong(6, 2));
        laid.measurer.printing = c.printing;
        laid.layout(800, c.height);
        XDC xdc;
        // Must run before the text is asked for, because rendering a page makes it the current
        // one. Rendering the last page gives the first number in "2 of 2".
        laid.display.renderPage(xdc, laid.display.getPageCount());
        EXPECT_EQ(SongDisplayHeader::pageNumberText(laid.display, c.printing), vell::VLString(c.text))
            << c.printing << " " << c.height;
    }
}

TEST(SongDisplayFooter, AuthorAndCopyrightShareARowBelowTheReference)
{
    const struct {
        const char* name;
        int flags;
        CSize size;
        CSize author;
        CSize copyright;
    } cases[] = {
        // Half of the 480 working width is 240: "Public Domain" fits, the author wraps.
        {"both shown", SongDisplayProfile::kShowAuthor | SongDisplayProfile::kShowCopyright, CSize(230, 80),
         CSize(230, 40), CSize(130, 20)},
        {"copyright only", SongDisplayProfile::kShowCopyright, CSize(130, 60), CSize(0, 0), CSize(130, 20)},
        {"neither: the reference and a line of space", 0, CSize(0, 40), CSize(0, 0), CSize(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutSong laid(fixtures::makeProfile(SongDisplayProfile::kShowFooter | c.flags), fixtures::makeUniformSong(1, 1));
        laid.song.info().setAuthor("John Newton and William Cowper of Olney");
        laid.song.info().setCopyright("Public Domain");
        laid.song.info().setAttribute("reference", vell::VLString("Ps 23"));
        laid.layout(500, 400);
        const SongDisplay& display = laid.display;
        const stanzaview::SongDisplayFooter& footer = *display.getFooter();
        EXPECT_EQ(footer.size(), c.size);
        // The author has 39 characters, 390 pixels, and breaks after the 23rd to stay within 240.
        // That gives 230 by 40. A part that is not shown has size zero.
        EXPECT_EQ(footer.authorSize(), c.author);
        EXPECT_EQ(footer.copyrightSize(), c.copyright);
        EXPECT_EQ(footer.referenceSize(), CSize(50, 20));
        // Placed at the bottom of the working area.
        EXPECT_EQ(footer.rect().bottom, 400 - display.margin());
        EXPECT_EQ(display.workingRect().bottom, footer.rect().top);
    }
}

} // namespace
