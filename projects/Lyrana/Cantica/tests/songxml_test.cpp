// The ".song" form: its exact layout, round trips of a rich song, chords past the end of a
// line, encoding of every text, and what the element readers make of each attribute.
#include <Cantica/song.h>
#include <Cantica/songfile.h>

#include "songfiletesthelpers.h"

#include <gtest/gtest.h>

#include <Markloom/xmlfile.h>

using namespace cantica;

using vell::VLString;
using namespace songtest;

namespace {

// Base song for the tests below. The uuid and time are fixed so that the written text can be
// compared literally. "Come and " is 9 characters, so the D at offset 9 stands right before
// "sing".
Song oneVerseSong()
{
    Song song;
    song.uuid(u"u");
    song.updated(vell::VLLocalTime(2024, 1, 2, 3, 4, 5));
    auto verse = std::make_unique<SongSection>(1);
    addLine(*verse, u"Come and sing", {{"G", 0}, {"D", 9}});
    song.addSection(std::move(verse));
    song.generateSectionIDs();
    return song;
}

Song loadSongText(const std::string& body)
{
    Song song;
    // A non-fatal check, since googletest's ASSERT macros work only in functions that return void.
    // After a failure the song is still returned, and the caller's own checks go on with it.
    EXPECT_EQ(song.loadFromText(VLString("<?xml version=\"1.0\"?>\n" + body)), VL_STATUS_SUCCESS);
    return song;
}

} // namespace

TEST(SongXml, WritesTheSongElementLayout)
{
    Song song = oneVerseSong();
    // Chord elements are cut into the lyric at their offsets: G at 0 opens the line, D at 9 splits
    // it. An info element is written even when it has nothing to hold.
    EXPECT_EQ(song.saveToText(cantica::kSongFileSong, XmlProlog::omit).toUtf8(),
              "<song xmlns=\"orvanta/song\">\n"
              "<uuid>u</uuid><updated>20240102030405</updated>\n"
              "<info>\n"
              "</info>\n"
              "\n"
              "<block type=\"Verse\" id=\"V1\">\n"
              "<line><chord>G</chord>Come and <chord>D</chord>sing</line>\n"
              "</block>\n"
              "</song>\n");
    EXPECT_TRUE(song.saveToText(cantica::kSongFileSong, XmlProlog::write)
                    .toUtf8()
                    .starts_with("<?xml version=\"1.0\"?>\n<song "));
}

TEST(SongXml, RichSongRoundTripsThroughAFileAndSavesByteStable)
{
    TempFolder folder;
    Song original = richSong();
    const VLString path = folder.file("rich.song");
    ASSERT_EQ(original.saveToFile(path, cantica::kSongFileSong), VL_STATUS_SUCCESS);
    // The second save goes to the same path, so the first bytes are kept in memory to compare
    // with.
    const std::string firstBytes = readBytes(path);
    // Unlike the .sng and plain text files, this form keeps bare line feeds on disk.
    EXPECT_EQ(firstBytes.find('\r'), std::string::npos);

    Song loaded;
    ASSERT_EQ(loaded.loadFromFile(path), VL_STATUS_SUCCESS);
    EXPECT_EQ(loaded.loadedFileType(), cantica::kSongFileSong);
    EXPECT_EQ(loaded.filename(), path);
    EXPECT_EQ(dumpSong(loaded), dumpSong(original));

    ASSERT_EQ(loaded.saveToFile(path, cantica::kSongFileSong), VL_STATUS_SUCCESS);
    EXPECT_EQ(readBytes(path), firstBytes);
}

// Saving must leave the uuid in the song object too, not only in the text. Otherwise the song in
// memory and its saved copy would go by different ids, and each save could make up another one.
TEST(SongXml, SongWithoutUuidIsGivenOneThatItKeeps)
{
    Song song = oneVerseSong();
    song.uuid(VLString());
    const VLString text = song.saveToText(cantica::kSongFileSong, XmlProlog::write);
    ASSERT_TRUE(song.hasUUID());
    Song loaded;
    ASSERT_EQ(loaded.loadFromText(text), VL_STATUS_SUCCESS);
    EXPECT_EQ(loaded.uuid(), song.uuid());
}

TEST(SongXml, ChordsPastTheEndOfTheLyricKeepTheirOffsets)
{
    Song song;
    auto section = std::make_unique<SongSection>(6);
    // A line with no lyric at all, so even the chord at 0 has no character to stand on.
    addLine(*section, u"", {{"G", 0}, {"C", 4}, {"D", 8}});
    // The lyric ends at 3: E sits exactly at the end, A three places behind it and B7 seven.
    addLine(*section, u"End", {{"E", 3}, {"A", 6}, {"B7", 10}});
    addLine(*section, u"Go", {{"F", 5}});
    song.addSection(std::move(section));
    song.generateSectionIDs();

    Song loaded;
    ASSERT_EQ(loaded.loadFromText(song.saveToText(cantica::kSongFileSong, XmlProlog::write)), VL_STATUS_SUCCESS);
    ASSERT_EQ(loaded.getSectionCount(), 1);
    // One row per line. The -1 cells only fill up the third row; its line has a single chord, so
    // they are not compared.
    const int expected[3][3] = {{0, 4, 8}, {3, 6, 10}, {5, -1, -1}};
    const char* texts[3] = {"", "End", "Go"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SongLine* line = loaded.getSection(0)->getLine(i);
        const SongLine* source = song.getSection(0)->getLine(i);
        // The number of chords must match before the loop, which indexes both lines with the same
        // k.
        ASSERT_EQ(line->getChordCount(), source->getChordCount());
        for (int k = 0; k < line->getChordCount(); ++k) {
            EXPECT_EQ(line->getChord(k)->offset(), expected[i][k]);
            EXPECT_EQ(line->getChord(k)->toString(), source->getChord(k)->toString());
        }
        // The lyric itself is unchanged: no blanks are added for the chords behind it.
        EXPECT_EQ(line->text().toUtf8(), texts[i]);
    }
    // Saved again it is the same text.
    EXPECT_EQ(loaded.saveToText(cantica::kSongFileSong, XmlProlog::write),
              song.saveToText(cantica::kSongFileSong, XmlProlog::write));
}

TEST(SongXml, ControlCharactersAreWrittenSoEveryXmlReaderTakesTheFile)
{
    // Form feed and U+0001 are no XML 1.0 characters at all: each becomes U+FFFD, which keeps
    // the chord offsets behind it. In attribute values tab, line feed and carriage return are
    // written as references, so they read back as themselves instead of blanks.
    Song song = oneVerseSong();
    // The literal is split before "c" because \x01c would be read as one hex escape. The offsets
    // run a 0, form feed 1, b 2, U+0001 3, c 4, so G stands before "c". Dropping the two control
    // characters instead of replacing them would leave "c" at 2 and the chord behind it.
    addLine(*song.getSection(0), u"a\fb\x01" u"c", {{"G", 4}});
    song.getSection(0)->getLine(1)->setAttribute(u"note", u"x\ty\nz\rw\f");
    song.info().setTitle(u"Title\x01\f");
    // References are written in both forms, so this attribute can be checked on every pass of the
    // loop.
    SongReference reference(u"other", u"r\x02");
    reference.setAttribute(u"where", u"p\tq");
    song.info().addReference(reference);

    for (int type : {cantica::kSongFileSong, cantica::kSongFileSng}) {
        SCOPED_TRACE(type);
        const VLString text = song.saveToText(type, XmlProlog::write);
        for (char16_t forbidden : {u'\f', u'\x01', u'\x02'})
            EXPECT_LT(text.find(forbidden), 0);
        EXPECT_TRUE(text.contains(u"where=\"p&#9;q\""));
        xml::XmlFile strict;
        // The text also has to pass the XML reader directly, not only the song's own loader.
        ASSERT_EQ(strict.loadFromString(text, true), VL_STATUS_SUCCESS);
        Song loaded;
        ASSERT_EQ(loaded.loadFromText(text), VL_STATUS_SUCCESS);
        EXPECT_EQ(loaded.info().title(), VLString(u"Title\uFFFD\uFFFD"));
        EXPECT_EQ(loaded.getSection(0)->getLine(1)->text(), VLString(u"a\uFFFDb\uFFFD" u"c"));
        EXPECT_EQ(loaded.info().getReference(0).getAttribute(u"where"), VLString(u"p\tq"));
        // Chords are lost in .sng, so the offset is checked for .song alone, together with the
        // line's own attribute. In "note" the tab, line feed and carriage return come back as they
        // were, and only the form feed is replaced.
        if (type == cantica::kSongFileSong) {
            EXPECT_EQ(loaded.getSection(0)->getLine(1)->getChord(0)->offset(), 4);
            EXPECT_EQ(loaded.getSection(0)->getLine(1)->getStringAttribute(u"note", {}),
                      VLString(u"x\ty\nz\rw\uFFFD"));
        }
    }
}

// The time is written as year, month, day, hour, minute and second without separators. A day the
// month lacks makes the reader ignore the whole time, yet the load succeeds. February 29 is
// refused for 2010 and taken for 2012, a leap year.
TEST(SongXml, AnUpdateTimeOnADayTheMonthLacksIsNotRead)
{
    struct Case {
        const char16_t* updated;
        int year; // 0: not read
    };
    const Case cases[] = {
        {u"20090231120000", 0}, {u"20110431120000", 0}, {u"20100229120000", 0},
        {u"20120229120000", 2012}, {u"20110430120000", 2011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VLString(c.updated).toUtf8());
        Song song;
        ASSERT_EQ(song.loadFromText(VLString(u"<?xml version=\"1.0\"?><song><updated>") + c.updated
                                    + u"</updated></song>"),
                  VL_STATUS_SUCCESS);
        // The years in the table end at 2012, so a year after 2020 cannot have come from the text.
        if (c.year == 0)
            EXPECT_GT(song.updated().year(), 2020); // still the time of the load
        else
            EXPECT_EQ(song.updated().year(), c.year);
    }
}

TEST(SongXml, EveryTextIsEncodedAndReadsBackUnchanged)
{
    Song song = oneVerseSong();
    song.uuid(u"<a&b>\"");
    song.info().setTitle(u"Rock & Roll <live>");
    // The chord at 2 falls between the blank and the "<", so the lyric is cut right before a
    // character that needs encoding. Offsets count the lyric's characters, not the longer written
    // "&lt;". The "]]>" is there because XML does not allow it unescaped in text.
    addLine(*song.getSection(0), u"1 < 2 && \"3\" > 0 ']]>", {{"Am", 2}});
    const VLString text = song.saveToText(cantica::kSongFileSong, XmlProlog::write);
    EXPECT_TRUE(text.contains(u"<uuid>&lt;a&amp;b&gt;&quot;</uuid>"));
    EXPECT_TRUE(text.contains(u"<title>Rock &amp; Roll &lt;live&gt;</title>"));

    Song loaded;
    ASSERT_EQ(loaded.loadFromText(text), VL_STATUS_SUCCESS);
    EXPECT_EQ(dumpSong(loaded), dumpSong(song));
}

TEST(SongXml, NamesThatAreNoXmlNamesAreLeftOutSoTheFileStillReads)
{
    Song song = oneVerseSong();
    // Names of information attributes become element names when saved. A blank inside the name or
    // a digit at its start would make a tag that no XML reader accepts, and the whole file would
    // be lost with it.
    song.info().setAttribute(u"two words", vell::VLValue(u"x"));
    song.info().setAttribute(u"1st", vell::VLValue(u"y"));
    song.info().setTitle(u"kept");
    song.getSection(0)->getLine(0)->setAttribute(u"a<b", u"z");
    Song loaded;
    ASSERT_EQ(loaded.loadFromText(song.saveToText(cantica::kSongFileSong, XmlProlog::write)), VL_STATUS_SUCCESS);
    EXPECT_EQ(loaded.info().title(), VLString(u"kept"));
    EXPECT_FALSE(loaded.info().hasAttribute(u"two words"));
    // Only the badly named attribute of the line goes; its chords stay.
    EXPECT_EQ(loaded.getSection(0)->getLine(0)->getChordCount(), 2);
    // What is left out is said before saving.
    EXPECT_TRUE(cantica::describeSaveLosses(song, cantica::kSongFileSong).contains(u"attribute names that are no XML names"));
    // The loaded song no longer has such names, so its report must be empty. That shows the
    // message above depends on the names and is not given for every song.
    EXPECT_TRUE(cantica::describeSaveLosses(loaded, cantica::kSongFileSong).isEmpty());
}

TEST(SongXml, SectionAttributesAreWrittenOnlyWhenSetAndReadBack)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing. Each one
        // changes a single property of a fresh section.
        void (*setUp)(SongSection&);
        const char* written;  // expected in the block tag, or "" for nothing beyond type and id
    };
    // Values equal to the default write nothing, as with a repeat of 1. The target is a set of
    // bits: 5 gives "Leader,Audience", and the next test reads "band, leader" as 3, so leader is
    // 1, band 2 and audience 4.
    const Case cases[] = {
        {"defaults", [](SongSection&) {}, ""},
        {"repeat 1", [](SongSection& s) { s.repeat(1); }, ""},
        {"repeat 3", [](SongSection& s) { s.repeat(3); }, " repeat=\"3\""},
        {"singers", [](SongSection& s) { s.setSingers(5); }, " singers=\"Choir\""},
        {"target", [](SongSection& s) { s.target(5); }, " target=\"Leader,Audience\""},
        {"small space", [](SongSection& s) { s.spaceBefore(1); }, " spacebefore=\"small\""},
        {"large space", [](SongSection& s) { s.spaceBefore(5); }, " spacebefore=\"large\""},
        {"keep", [](SongSection& s) { s.keepWithPrevious(true); }, " keepwithprevious=\"1\""},
        {"indent", [](SongSection& s) { s.indent(-2); }, " indent=\"-2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongSection section(4);
        section.id(u"P1");
        c.setUp(section);
        const std::string text = section.writeToText(cantica::kSongFileSong).toUtf8();
        EXPECT_EQ(text, "\n<block type=\"PreChorus\" id=\"P1\"" + std::string(c.written) + ">\n</block>\n");

        // The block is wrapped in a song element without a namespace, which the reader accepts.
        Song loaded = loadSongText("<song>" + text + "</song>");
        ASSERT_EQ(loaded.getSectionCount(), 1);
        const SongSection* read = loaded.getSection(0);
        EXPECT_EQ(read->type(), 4);
        EXPECT_EQ(read->repeat(), section.repeat());
        EXPECT_EQ(read->singers(), section.singers());
        EXPECT_EQ(read->target(), section.target());
        // Only "small" and "large" exist in the file, so the exact amount is not kept: 0 stays 0,
        // 1 stays 1, and the 5 of the large case reads back as 2.
        EXPECT_EQ(read->spaceBefore(), section.spaceBefore() == 0 ? 0 : section.spaceBefore() == 1 ? 1 : 2);
        EXPECT_EQ(read->keepWithPrevious(), section.keepWithPrevious());
        EXPECT_EQ(read->indent(), section.indent());
    }
}

// One document gathers the odd inputs: names in mixed case, unknown elements and attributes, a
// time that cannot be read and a type that does not exist. None of them may stop the load or
// disturb the parts around them.
TEST(SongXml, ReadersToleratePartsTheyDoNotKnowAndOlderSpellings)
{
    Song song = loadSongText(
        "<SONG xmlns=\"orvanta/song\"><Unknown><block/></Unknown>"
        "<updated>not a time</updated>"
        "<INFO><Title>T</Title><theme>Grace</theme><index></index><index>I</index><empty/>"
        "<reference>Ps 23</reference><reference Type=\"ccli\" n=\"1\">123</reference></INFO>"
        "<block type=\"chorus\" continue=\"1\" id=\"X9\" target=\"band, leader\" spacebefore=\"LARGE\">"
        "<LINE indent=\" 3x\" repeat=\"2\" Colour=\"red\">Ha<CHORD>Am7</CHORD>lle<b>x</b>lu<chord>Hm</chord>jah"
        "<chord>N.C.</chord></LINE><other/></block>"
        "<block type=\"nonsense\" keepwithprevious=\"0\"><line/></block></SONG>");
    EXPECT_EQ(song.loadedFileType(), cantica::kSongFileSong);
    EXPECT_EQ(song.info().title(), VLString(u"T"));
    // An empty element is kept as an attribute with an empty value. The value alone would not tell
    // it from a missing one, hence the second check.
    EXPECT_EQ(song.info().getAttribute(u"empty"), VLString());
    EXPECT_TRUE(song.info().hasAttribute(u"empty"));
    // "theme" is read as a category.
    ASSERT_EQ(song.info().getCategoryCount(), 1);
    EXPECT_EQ(song.info().getCategory(0), VLString(u"Grace"));
    // The index element without text is skipped, so only "I" counts.
    ASSERT_EQ(song.info().getIndexCount(), 1);
    ASSERT_EQ(song.info().getReferenceCount(), 2);
    // A reference without a type gets "other".
    EXPECT_EQ(song.info().getReference(0).type(), VLString(u"other"));
    EXPECT_EQ(song.info().getReference(1).type(), VLString(u"ccli"));
    EXPECT_EQ(song.info().getReference(1).getAttribute(u"n"), VLString(u"1"));

    // The block inside the unknown element is not taken for a section, so only the two direct
    // children count.
    ASSERT_EQ(song.getSectionCount(), 2);
    const SongSection* chorus = song.getSection(0);
    // The id in the file is not kept: X9 gives way to C1, made from the type and its number.
    EXPECT_EQ(chorus->id(), VLString(u"C1"));
    // The older attribute "continue" sets the same flag as "keepwithprevious".
    EXPECT_TRUE(chorus->keepWithPrevious());
    EXPECT_EQ(chorus->target(), 3);
    EXPECT_EQ(chorus->spaceBefore(), 2);
    EXPECT_TRUE(chorus->hasChords());
    const SongLine* line = chorus->getLine(0);
    EXPECT_EQ(line->text(), VLString(u"Hallelujah"));
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 3x" gives 3.
    EXPECT_EQ(line->indent(), 3);
    EXPECT_EQ(line->repeat(), 2);
    EXPECT_EQ(line->getStringAttribute(u"colour", VLString()), VLString(u"red"));
    ASSERT_EQ(line->getChordCount(), 3);  // Hm and N.C. name no chord but are kept as written
    // Offsets count the lyric gathered so far: "Ha" gives 2, with "lle" and "lu" it is 7, and
    // "jah" brings it to 10. The unknown b element is dropped with its text; its "x" would
    // otherwise move the later chords by one.
    EXPECT_EQ(line->getChord(0)->offset(), 2);
    EXPECT_EQ(line->getChord(1)->storedText(), VLString(u"Hm"));
    EXPECT_EQ(line->getChord(1)->offset(), 7);
    EXPECT_EQ(line->getChord(2)->storedText(), VLString(u"N.C."));
    EXPECT_EQ(line->getChord(2)->offset(), 10);
    // An unknown type name falls back to a verse, which is then numbered V1.
    EXPECT_EQ(song.getSection(1)->type(), 1);
    EXPECT_EQ(song.getSection(1)->id(), VLString(u"V1"));
}

TEST(SongXml, SongSetAndDocumentsWithoutASong)
{
    Song fromSet = loadSongText("<set><title>x</title><song><block><line>In a set</line></block></song>"
                                "<song><block><line>second</line></block></song></set>");
    // Of a set only the first song is read; the second one adds no section.
    ASSERT_EQ(fromSet.getSectionCount(), 1);
    EXPECT_EQ(fromSet.getSection(0)->getLine(0)->text(), VLString(u"In a set"));

    // A song inside any other root element is not searched for. The load reports success, so
    // callers can tell this case only by the file type and the missing sections.
    Song none = loadSongText("<playlist><song/></playlist>");
    EXPECT_EQ(none.getSectionCount(), 0);
    EXPECT_EQ(none.loadedFileType(), cantica::kSongFileNone);

    Song song;
    // A null node is answered with a status instead of being followed.
    EXPECT_EQ(song.loadFromXmlNode(nullptr), VL_STATUS_BAD_REPLY);
}

TEST(SongXml, InformationAndLineAttributesTheReaderDoesNotKnowSurviveLoadThenSave)
{
    // Written exactly as the saver lays it out, since the result is compared as a whole. "ccli",
    // "Notes" and "empty" have to keep their spelling and order, and so do the line attributes
    // "style" and "x-tempo". The chord stands behind the last letter of "Line".
    const std::string text =
        "<?xml version=\"1.0\"?>\n"
        "<song xmlns=\"orvanta/song\">\n"
        "<uuid>u</uuid><updated>20240102030405</updated>\n"
        "<info>\n"
        "\t<title>T</title>\n"
        "\t<ccli>1234567</ccli>\n"
        "\t<Notes>Slow &amp; quiet &lt;second time&gt;</Notes>\n"
        "\t<empty></empty>\n"
        "\t<index>Other title</index>\n"
        "\t<category>Advent</category>\n"
        "\t<reference type=\"scripture\" version=\"NIV\" verses=\"1-3\">Ps 23</reference>\n"
        "</info>\n"
        "\n"
        "<block type=\"Verse\" id=\"V1\">\n"
        "<line singers=\"Men\" repeat=\"2\" style=\"echo\" x-tempo=\"slow\">Line<chord>Am</chord></line>\n"
        "</block>\n"
        "</song>\n";
    Song song;
    ASSERT_EQ(song.loadFromText(VLString(text)), VL_STATUS_SUCCESS);
    EXPECT_EQ(song.saveToText(cantica::kSongFileSong, XmlProlog::write).toUtf8(), text);
}
