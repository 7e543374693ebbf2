// The ".sng" form: its written bytes, a round trip that keeps section types and properties,
// and reading other programs' files.
#include <Cantica/song.h>
#include <Cantica/songfile.h>
#include <Cantica/songsng.h>

#include "songfiletesthelpers.h"

#include <gtest/gtest.h>

using namespace cantica;

using vell::VLString;
using namespace songtest;

// The text form is compared whole, then the file form by its first bytes. saveToText gives bare
// line feeds and no byte order mark, while saveToFile adds the mark, ends lines with CR LF and
// writes two bytes per character, although the prolog and elements are the same.
TEST(SongSng, WritesUtf16WithCrLfAndItsOwnNamespace)
{
    Song song;
    song.uuid(u"s&1");
    song.updated(vell::VLLocalTime(2021, 2, 3, 4, 5, 6));
    song.info().setTitle(u"A < B");
    // Index entries have no element in this form, so nothing between the attributes tags below may
    // mention this one.
    song.info().addIndex(u"not written");
    auto chorus = std::make_unique<SongSection>(2);
    chorus->repeat(2);
    addLine(*chorus, u"x & y", {{"G", 0}});
    song.addSection(std::move(chorus));
    // The section was made without an id. As the first section of type 2 it becomes C1, which the
    // expected verse tag carries.
    song.generateSectionIDs();

    EXPECT_EQ(song.saveToText(cantica::kSongFileSng, XmlProlog::write).toUtf8(),
              "<?xml version=\"1.0\" encoding=\"UNICODE\"?>\n"
              "<song xmlns=\"creativelifestyles/song\">\n"
              "<uuid>s&amp;1</uuid><updated>20210203040506</updated>\n"
              "<attributes>\n"
              "\t<title>A &lt; B</title>\n"
              "</attributes>\n"
              "<verses>\n"
              "\n"
              "<verse type=\"Chorus\" id=\"C1\" repeat=\"2\">\n"
              "x &amp; y\n"
              "</verse>\n"
              "</verses>\n"
              "</song>\n");

    TempFolder folder;
    const VLString path = folder.file("a.sng");
    ASSERT_EQ(song.saveToFile(path, cantica::kSongFileSng), VL_STATUS_SUCCESS);
    const std::string bytes = readBytes(path);
    const std::u16string expectedStart = u"\uFEFF<?xml version=\"1.0\" encoding=\"UNICODE\"?>\r\n<song";
    std::string expectedBytes;
    // Each UTF-16 unit is laid out low byte first: U+FEFF becomes FF FE, and '<' becomes 3C 00.
    // Spelling out the bytes keeps the check independent of the byte order of the machine that
    // runs it.
    for (char16_t unit : expectedStart) {
        expectedBytes += static_cast<char>(unit & 0xFF);
        expectedBytes += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(bytes.substr(0, expectedBytes.size()), expectedBytes);
}

// Everything the form can hold is compared with the source song field by field. Chords are the
// exception: each line read back must have none, and the loss report must name them.
TEST(SongSng, OwnFilesKeepSectionTypesAndPropertiesButNotChords)
{
    Song song = richSong();
    TempFolder folder;
    const VLString path = folder.file("rich.sng");
    ASSERT_EQ(song.saveToFile(path, cantica::kSongFileSng), VL_STATUS_SUCCESS);
    Song loaded;
    ASSERT_EQ(loaded.loadFromFile(path), VL_STATUS_SUCCESS);
    EXPECT_EQ(loaded.loadedFileType(), cantica::kSongFileSng);
    EXPECT_EQ(loaded.uuid(), song.uuid());
    EXPECT_EQ(loaded.updated(), song.updated());
    EXPECT_EQ(loaded.info().attributes(), song.info().attributes());
    ASSERT_EQ(loaded.info().getReferenceCount(), 1);
    EXPECT_EQ(loaded.info().getReference(0), song.info().getReference(0));
    EXPECT_EQ(loaded.info().getIndexCount(), 0);

    // A fatal check, because the loop takes its bound from the source song and uses the same index
    // on the loaded one.
    ASSERT_EQ(loaded.getSectionCount(), song.getSectionCount());
    for (int i = 0; i < song.getSectionCount(); ++i) {
        SCOPED_TRACE(i);
        const SongSection* expected = song.getSection(i);
        const SongSection* read = loaded.getSection(i);
        EXPECT_EQ(read->type(), expected->type());
        EXPECT_EQ(read->id(), expected->id());
        EXPECT_EQ(read->singers(), expected->singers());
        EXPECT_EQ(read->repeat(), expected->repeat());
        EXPECT_EQ(read->indent(), expected->indent());
        EXPECT_EQ(read->target(), expected->target());
        EXPECT_EQ(read->spaceBefore(), expected->spaceBefore());
        EXPECT_EQ(read->keepWithPrevious(), expected->keepWithPrevious());
        // The line loop runs to the count of the section read but also indexes the expected one,
        // so the counts have to agree first.
        ASSERT_EQ(read->getLineCount(), expected->getLineCount());
        for (int j = 0; j < read->getLineCount(); ++j) {
            EXPECT_EQ(read->getLine(j)->text(), expected->getLine(j)->text());
            EXPECT_FALSE(read->getLine(j)->hasChords());
        }
    }
    // What was lost is what the form said it could not hold.
    EXPECT_TRUE(cantica::describeSngLosses(song).contains(u"chords"));
}

TEST(SongSng, ReadsOtherProgramsFilesByVerseId)
{
    Song song;
    ASSERT_EQ(song.loadFromFile(dataFile("sng-foreign.sng")), VL_STATUS_SUCCESS);
    EXPECT_EQ(song.uuid(), VLString(u"sng-1"));
    EXPECT_EQ(song.updated(), vell::VLLocalTime(2010, 2, 3, 4, 5, 6));
    EXPECT_EQ(song.info().title(), VLString(u"Él & Ñandú"));
    EXPECT_EQ(song.info().author(), VLString(u"Ōno"));
    // Here 1 is a verse, 2 a chorus and 3 a bridge; 7 is the type that an id of "Coda" gives in
    // the table of the next test.
    const int types[] = {1, 2, 7, 1, 3};
    ASSERT_EQ(song.getSectionCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(song.getSection(i)->type(), types[i]) << i;
    ASSERT_EQ(song.getSection(0)->getLineCount(), 2);
    // Blanks at both ends of a lyric stay in this form, whereas the plain text reader drops them.
    EXPECT_EQ(song.getSection(0)->getLine(1)->text(), VLString(u"  indented second  "));
    EXPECT_EQ(song.getSection(1)->getLine(0)->text(), VLString(u"Chorus 合唱"));
}

// A type name that is known wins over the id, so "PreChorus" with id V1 gives 4. An unknown name
// such as "refrain" falls back to the id, and chorus1 gives 2. With neither usable the section is
// a verse, type 1. The order of the two attributes does not matter.
TEST(SongSng, VerseTypeComesFromTheTypeNameElseFromTheId)
{
    struct Case {
        const char* attributes;
        int type;
    };
    const Case cases[] = {
        {"id=\"chorus2\"", 2},
        {"id=\"Coda\"", 7},
        {"id=\"x\"", 1},
        {"", 1},
        {"id=\"V1\" type=\"PreChorus\"", 4},
        {"type=\"intro\" id=\"verse1\"", 6},
        {"id=\"chorus1\" type=\"refrain\"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Song song;
        // The attributes are pasted into the start tag as they stand. The empty case leaves
        // "<verse >", which is still well-formed XML.
        ASSERT_EQ(song.loadFromText(VLString(std::string("<?xml version=\"1.0\"?><song><verses><verse ")
                                             + c.attributes + ">a</verse></verses></song>")),
                  VL_STATUS_SUCCESS);
        ASSERT_EQ(song.getSectionCount(), 1);
        EXPECT_EQ(song.getSection(0)->type(), c.type);
    }
    // Called directly, the id reader ignores case and the number behind the name, here even with a
    // blank between them.
    EXPECT_EQ(cantica::sngSectionTypeFromId(u"BRIDGE 2"), 3);
}
