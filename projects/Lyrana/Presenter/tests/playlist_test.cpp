// Playlist items and playlist files: the builders, the file form written, read and written
// again byte for byte, the reader's tolerance, and saving that never loses a playlist.
#include "presentertestsupport.h"
#include "../../../../platform/vellrt/tests/atomicfilefaults.h"

#include <Presenter/models/playlistmodel.h>
#include <Presenter/models/textobjects.h>

#include <Cantica/bible.h>
#include <Cantica/biblebook.h>
#include <Cantica/biblechapter.h>
#include <Cantica/bibleverse.h>
#include <Cantica/songline.h>
#include <Cantica/songsection.h>

#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/testing/qtapptest.h>

#include <QPainter>
#include <vellrt/vlfile.h>

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace presenter;
using presentertest::FakePresenter;
using presentertest::makeSong;
using vell::VLString;

namespace {

VLString dataFile(const char* name)
{
    return VLString(std::string(PRESENTER_PROGRAM_DIR) + "/tests/data/" + name);
}

std::string readBytes(const VLString& path)
{
    std::vector<uint8_t> bytes;
    if (vell::VLFile::readAll(path, bytes) != VL_STATUS_SUCCESS)
        return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

std::vector<VLString> bodies(const PlaylistItem& item)
{
    std::vector<VLString> result;
    for (const DisplayObjectRef& object : item.objects())
        if (object->kind() == kKindText)
            result.push_back(static_cast<const TextDisplayObject&>(*object).body());
    return result;
}

class PlaylistTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_EQ(m_bible.importFromFile(dataFile("small-bible.xml")), VL_STATUS_SUCCESS);
        lookup.songByUuid = [this](const VLString& uuid) {
            for (const cantica::SongRef& song : songs)
                if (song->uuid() == uuid)
                    return song;
            return cantica::SongRef();
        };
        lookup.bibleByTitle = [this](const VLString& title) { return title == m_bible.title() ? &m_bible : nullptr; };
    }
    VLString path(const char* name) const { return VLString(m_folder.filePath(QString::fromLatin1(name)).toStdString()); }
    VLString touch(const char* name, const char* content = "x")
    {
        const VLString file = path(name);
        EXPECT_EQ(vell::VLFile::writeAtomically(file, content, std::strlen(content)), VL_STATUS_SUCCESS);
        return file;
    }
    cantica::BibleChapter* jonah2() { return m_bible.book(0)->chapter(0); }
    BiblePassageRef borrowed(cantica::BibleObject* object)
    {
        return BiblePassageRef(object, [](cantica::BibleObject*) {});
    }

    QTemporaryDir m_folder;
    FakePresenter app;
    cantica::Bible m_bible;
    std::vector<cantica::SongRef> songs;
    PlaylistLookup lookup;
};

TEST_F(PlaylistTest, SongBuilderKeepsAudienceSectionsAndTheirLines)
{
    // Band-only sections give no object and map to -1; empty lines are left out of a body.
    const cantica::SongRef song = makeSong("Morning", "A. Writer", "", {{2, {"band only"}},
                                                                       {0, {"one", "", "two"}},
                                                                       {4 | 2, {"three"}},
                                                                       {1, {"stage"}}});
    PlaylistItemRef item = PlaylistItem::create();
    ASSERT_TRUE(item->buildFromSong(song));
    EXPECT_EQ(bodies(*item), (std::vector<VLString>{VLString("one\ntwo"), VLString("three")}));
    EXPECT_EQ(item->sectionMap(), (std::vector<int>{-1, 0, 1, -1}));
    EXPECT_EQ(item->objectForSection(2), 1);
    EXPECT_EQ(item->objectForSection(-1), -1);
    EXPECT_EQ(item->objectForSection(4), -1);
    EXPECT_EQ(item->displayTitle(), VLString("Morning"));
    const auto& first = static_cast<const TextDisplayObject&>(*item->objects()[0]);
    EXPECT_EQ(first.footer(), VLString("A. Writer"));
    EXPECT_EQ(first.owner().lock(), item);

    PlaylistItemRef withCopyright = PlaylistItem::create();
    withCopyright->buildFromSong(makeSong("", "Author", "(c) Someone", {{0, {"first line", "second"}}}));
    EXPECT_EQ(static_cast<const TextDisplayObject&>(*withCopyright->objects()[0]).footer(), VLString("(c) Someone"));
    EXPECT_EQ(withCopyright->displayTitle(), VLString("first line"));

    PlaylistItemRef bandOnly = PlaylistItem::create();
    ASSERT_TRUE(bandOnly->buildFromSong(makeSong("B", "", "", {{2, {"x"}}, {8, {"y"}}})));
    EXPECT_TRUE(bandOnly->objects().empty());
    EXPECT_EQ(bandOnly->sectionMap(), (std::vector<int>{-1, -1}));
    EXPECT_FALSE(bandOnly->buildFromSong(cantica::SongRef()));
}

TEST_F(PlaylistTest, TextBuilderSplitsParagraphsAtBlankRuns)
{
    struct Case {
        const char* text;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"one\r\n\r\n\r\ntwo", {"one", "two"}},
        {"one\ntwo", {"one\ntwo"}},
        {"  a \t\r\n b \n\n\n", {"a\nb"}},
        {"\n\nonly\n", {"only"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        PlaylistItemRef item = PlaylistItem::create();
        ASSERT_TRUE(item->buildFromText(kFormatBible, VLString("T"), VLString(c.text), VLString("H"), VLString("F")));
        std::vector<VLString> expected;
        for (const char* e : c.expected)
            expected.push_back(VLString(e));
        EXPECT_EQ(bodies(*item), expected) << c.text;
        EXPECT_EQ(item->kind(), kItemText);
        for (const DisplayObjectRef& object : item->objects())
            EXPECT_EQ(static_cast<const TextDisplayObject&>(*object).header(), VLString("H"));
    }
}

// A text file gives the same paragraphs whatever its line ends and encoding.
TEST_F(PlaylistTest, TextFileParagraphsDoNotDependOnItsLineEnds)
{
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("o\0n\0e\0\r\0\n\0t\0w\0o\0\r\0\n\0\r\0\n\0", 24) +
                              std::string("t\0h\0r\0e\0e\0\r\0\n\0", 14);
    const std::string cases[] = {"one\ntwo\n\nthree\n", "one\r\ntwo\r\n\r\nthree\r\n", utf16};
    for (const std::string& content : cases) {
        const VLString file = path("notes.txt");
        ASSERT_EQ(vell::VLFile::writeAtomically(file, content.data(), content.size()), VL_STATUS_SUCCESS);
        PlaylistItemRef item = PlaylistItem::create();
        ASSERT_TRUE(item->buildFromFile(app.fileTypes(), file));
        EXPECT_EQ(item->kind(), kItemTextFile);
        EXPECT_EQ(bodies(*item), (std::vector<VLString>{VLString("one\ntwo"), VLString("three")})) << &content - cases;
    }
}

TEST_F(PlaylistTest, BibleChapterGivesOneObjectPerVerse)
{
    PlaylistItemRef item = PlaylistItem::create();
    ASSERT_TRUE(item->buildFromBible(borrowed(jonah2())));
    ASSERT_EQ(item->objects().size(), 3u);
    for (int v = 0; v < 3; ++v) {
        const auto& verse = static_cast<const TextDisplayObject&>(*item->objects()[size_t(v)]);
        EXPECT_EQ(verse.header(), VLString::format("Jonah 2:%d", v + 1));
        EXPECT_EQ(verse.footer(), VLString("Plain Test Bible"));
        EXPECT_EQ(verse.formatIndex(), kFormatBible);
    }
    // The title bar of the selected and live panes names the passage.
    EXPECT_EQ(item->displayTitle(), VLString("Jonah 2"));
    PlaylistItemRef verse = PlaylistItem::create();
    ASSERT_TRUE(verse->buildFromBible(borrowed(jonah2()->verse(2))));
    EXPECT_EQ(verse->displayTitle(), VLString("Jonah 2:3"));
    EXPECT_FALSE(item->buildFromBible(nullptr));
}

TEST_F(PlaylistTest, WriteReadWriteIsByteIdentical)
{
    const VLString picture = presentertest::writePng(m_folder, "picture.png", Qt::red);
    const VLString background = presentertest::writePng(m_folder, "back.png", Qt::blue);
    PlaylistModel model;

    PlaylistItemRef text = PlaylistItem::create();
    text->buildFromText(kFormatBible, VLString("Fish & Chips <Menu>"), VLString("a & b\n\n<c>"), VLString("Head"),
                        VLString("Foot \"q\""));
    DisplayFont font;
    font.hAlign(2);
    text->setFont(font);
    text->setTransition(DisplayTransition(3, 750));
    text->setBackgroundImageFile(background, 2);
    model.append(text);

    PlaylistItemRef colored = PlaylistItem::create();
    colored->buildFromText(kFormatText, VLString(), VLString("plain"), VLString(), VLString());
    colored->setBackgroundColor(0x112233);
    model.append(colored);

    for (const char* name : {"clip.mp3", "slides.ppt", "notes.txt"}) {
        PlaylistItemRef media = PlaylistItem::create();
        ASSERT_TRUE(media->buildFromFile(app.fileTypes(), touch(name, "para one\n\npara two\n")));
        model.append(media);
    }
    PlaylistItemRef image = PlaylistItem::create();
    ASSERT_TRUE(image->buildFromImage(theImageMgr.add(picture)));
    model.append(image);
    PlaylistItemRef page = PlaylistItem::create();
    page->buildFromUrl(app.fileTypes(), VLString("https://example.org/?a=1&b=2"));
    model.append(page);

    songs.push_back(makeSong("Database Song", "W", "", {{0, {"la"}}}));
    PlaylistItemRef song = PlaylistItem::create();
    song->buildFromSong(songs.back());
    model.append(song);

    PlaylistItemRef leader = PlaylistItem::create();
    leader->buildFromSong(makeSong("Leader Song", "L", "", {{0, {"from the leader"}}}));
    leader->setLeaderItem(true);
    model.append(leader);

    PlaylistItemRef chapter = PlaylistItem::create();
    chapter->buildFromBible(borrowed(jonah2()));
    model.append(chapter);
    PlaylistItemRef verse = PlaylistItem::create();
    verse->buildFromBible(borrowed(jonah2()->verse(1)));
    model.append(verse);

    const VLString first = path("first.playlist");
    ASSERT_EQ(model.write(first), VL_STATUS_SUCCESS);
    const std::string written = readBytes(first);
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\"?>\n<presenteritemlist xmlns=\"orvanta/presenteritemlist\">\n", 0), 0u);
    EXPECT_NE(written.find("<bgimage mode=\"tile\">"), std::string::npos);

    PlaylistModel again;
    const PlaylistReadResult result = again.read(first, app.fileTypes(), lookup);
    EXPECT_TRUE(result.complete());
    ASSERT_EQ(again.count(), model.count());
    EXPECT_TRUE(result.backupPath.isEmpty());

    EXPECT_EQ(again.item(0)->title(), VLString("Fish & Chips <Menu>"));
    EXPECT_EQ(bodies(*again.item(0)), (std::vector<VLString>{VLString("a & b"), VLString("<c>")}));
    EXPECT_TRUE(again.item(0)->hasFont());
    EXPECT_EQ(again.item(0)->backgroundImageMode(), 2);
    EXPECT_EQ(again.item(2)->kind(), kItemMedia);
    EXPECT_EQ(again.item(3)->kind(), kItemPowerpoint);
    EXPECT_EQ(again.item(4)->kind(), kItemTextFile);
    EXPECT_EQ(again.item(7)->song(), songs.back());
    EXPECT_TRUE(again.item(8)->isLeaderItem());
    ASSERT_TRUE(again.item(8)->song());
    EXPECT_EQ(again.item(8)->song()->info().title(), VLString("Leader Song"));
    EXPECT_EQ(again.item(9)->objects().size(), 3u);
    EXPECT_EQ(again.item(10)->objects().size(), 1u);
    EXPECT_EQ(describeAsShown(again), describeAsShown(model));

    const VLString second = path("second.playlist");
    ASSERT_EQ(again.write(second), VL_STATUS_SUCCESS);
    EXPECT_EQ(readBytes(second), written);
}

// A file the Presenter cannot show (a type it does not list, a picture that does not decode)
// is still the operator's item: it keeps its file through a save and a read.
TEST_F(PlaylistTest, FileItemsThatShowNothingKeepTheirFile)
{
    PlaylistModel model;
    for (const char* name : {"sermon.pdf", "broken.png"}) {
        PlaylistItemRef item = PlaylistItem::create();
        ASSERT_TRUE(item->buildFromFile(app.fileTypes(), touch(name, "not what its name says")));
        model.append(item);
    }
    const VLString first = path("files.playlist");
    ASSERT_EQ(model.write(first), VL_STATUS_SUCCESS);

    PlaylistModel again;
    const PlaylistReadResult result = again.read(first, app.fileTypes(), lookup);
    EXPECT_TRUE(result.complete());
    ASSERT_EQ(again.count(), 2);
    EXPECT_EQ(again.item(0)->source(), path("sermon.pdf"));
    EXPECT_EQ(again.item(0)->displayTitle(), VLString("Media: sermon.pdf"));
    EXPECT_EQ(again.item(1)->source(), path("broken.png"));
    const VLString second = path("files-again.playlist");
    ASSERT_EQ(again.write(second), VL_STATUS_SUCCESS);
    EXPECT_EQ(readBytes(second), readBytes(first));
}

// The transition the operator sets on a picture, media or web page item is shown with it
// after the playlist is read again, as it was before it was saved.
TEST_F(PlaylistTest, ItemTransitionOfItemsWithoutSectionsSurvivesARead)
{
    const VLString picture = presentertest::writePng(m_folder, "picture.png", Qt::red);
    PlaylistModel model;
    PlaylistItemRef image = PlaylistItem::create();
    ASSERT_TRUE(image->buildFromImage(theImageMgr.add(picture)));
    model.append(image);
    PlaylistItemRef media = PlaylistItem::create();
    ASSERT_TRUE(media->buildFromFile(app.fileTypes(), touch("clip.mp3")));
    model.append(media);
    PlaylistItemRef page = PlaylistItem::create();
    ASSERT_TRUE(page->buildFromUrl(app.fileTypes(), VLString("https://example.org/")));
    model.append(page);
    for (const PlaylistItemRef& item : model.items())
        item->setTransition(DisplayTransition(3, 750));
    const VLString file = path("transitions.playlist");
    ASSERT_EQ(model.write(file), VL_STATUS_SUCCESS);

    PlaylistModel again;
    ASSERT_TRUE(again.read(file, app.fileTypes(), lookup).complete());
    ASSERT_EQ(again.count(), 3);
    for (const PlaylistItemRef& item : again.items()) {
        EXPECT_TRUE(item->hasTransition());
        ASSERT_EQ(item->objects().size(), 1u);
        EXPECT_TRUE(item->objects()[0]->hasOwnTransition()) << item->kind();
        EXPECT_EQ(item->objects()[0]->ownTransition(), DisplayTransition(3, 750)) << item->kind();
    }
}

// A text item whose text is only blanks (the text dialog accepts it) has no section, yet it is
// the operator's titled row: it is still there when the playlist is read again.
TEST_F(PlaylistTest, TextItemWithoutSectionsKeepsItsRow)
{
    PlaylistModel model;
    PlaylistItemRef divider = PlaylistItem::create();
    divider->buildFromText(kFormatText, VLString("Sermon"), VLString(" \r\n \n"), VLString(), VLString());
    ASSERT_TRUE(divider->objects().empty());
    model.append(divider);
    const VLString file = path("divider.playlist");
    ASSERT_EQ(model.write(file), VL_STATUS_SUCCESS);

    PlaylistModel again;
    const PlaylistReadResult result = again.read(file, app.fileTypes(), lookup);
    EXPECT_TRUE(result.complete());
    ASSERT_EQ(again.count(), 1);
    EXPECT_EQ(again.item(0)->kind(), kItemText);
    EXPECT_EQ(again.item(0)->title(), VLString("Sermon"));
    EXPECT_TRUE(result.backupPath.isEmpty());
}

TEST_F(PlaylistTest, ReaderToleratesWhatItDoesNotKnow)
{
    PlaylistModel model;
    const PlaylistReadResult result = model.read(dataFile("tolerant.playlist"), app.fileTypes(), lookup);
    EXPECT_EQ(result.status, VL_STATUS_SUCCESS);
    EXPECT_EQ(result.restored, 2); // the text, and the row of the missing song
    EXPECT_EQ(result.dropped, 1);  // the item without content
    ASSERT_EQ(model.count(), 2);
    EXPECT_EQ(model.item(1)->missingSource(), VLString("song no-such-uuid"));
    const PlaylistItem& item = *model.item(0);
    EXPECT_EQ(item.kind(), kItemText);
    EXPECT_EQ(item.textType(), kFormatBible);
    EXPECT_EQ(item.displayTitle(), VLString("Kept"));
    ASSERT_EQ(item.objects().size(), 2u);
    EXPECT_EQ(item.objects()[0]->formatIndex(), kFormatSong);
    EXPECT_EQ(item.objects()[1]->formatIndex(), kFormatBible);
    EXPECT_EQ(item.objects()[0]->backgroundColor(), kNoColor);
    EXPECT_EQ(item.objects()[1]->backgroundColor(), 0x00FF00u);
}

// An item whose type is missing or unknown but that holds text is kept as text: read as a song it
// was written back without its text, so the next read lost it.
TEST_F(PlaylistTest, ItemOfNoKnownTypeHoldingTextSurvivesASaveAndARead)
{
    for (const char* typeAttribute : {"", " type=\"slides\""}) {
        const std::string content = std::string("<?xml version=\"1.0\"?>\n<presenteritemlist><item") +
                                    typeAttribute +
                                    " title=\"Words\"><text type=\"bible\"><body>One</body></text></item>"
                                    "</presenteritemlist>\n";
        PlaylistModel model;
        ASSERT_TRUE(model.read(touch("untyped.playlist", content.c_str()), app.fileTypes(), lookup).complete());
        ASSERT_EQ(model.count(), 1) << typeAttribute;
        EXPECT_EQ(model.item(0)->kind(), kItemText) << typeAttribute;
        const VLString file = path("untyped-again.playlist");
        ASSERT_EQ(model.write(file), VL_STATUS_SUCCESS);

        PlaylistModel again;
        ASSERT_TRUE(again.read(file, app.fileTypes(), lookup).complete()) << typeAttribute;
        ASSERT_EQ(again.count(), 1) << typeAttribute;
        ASSERT_EQ(again.item(0)->objects().size(), 1u) << typeAttribute;
    }
}

// Items of each kind with an empty, a missing or a whole text: what reads is written so that it
// reads back the same (a song item holding text, and a bible item whose passage was not found
// holding text, once lost it on the write, and vanished on the next read; text beside a passage
// or an address that was found was shown, and gone after the next save); a passage that is not
// installed keeps its row without text; what holds nothing is refused on the first read,
// counted as dropped.
TEST_F(PlaylistTest, ItemsWithEmptyOrMissingTextsRoundTripOrAreRefused)
{
    struct Case {
        const char* item;
        bool kept;
        int kind;
    };
    const Case cases[] = {
        {"<item type=\"song\"><text></text></item>", true, kItemSong},
        {"<item type=\"song\"><text/></item>", true, kItemSong},
        {"<item type=\"song\"><text><body></body></text></item>", true, kItemSong},
        {"<item type=\"song\"><text type=\"bible\"><body>One</body><footer>f</footer></text></item>", true, kItemSong},
        {"<item type=\"song\" leaderautoitem=\"1\"><text><body>Lead</body></text></item>", true, kItemSong},
        {"<item type=\"song\"></item>", false, kItemSong},
        {"<item type=\"bible\"><passage bible=\"Plain Test Bible\" book=\"Obadiah\" chapter=\"1\"/>"
         "<text type=\"bible\"><body>The vision</body><header>Obadiah 1:1</header></text></item>",
         true, kItemBible},
        {"<item type=\"bible\" title=\"Psalm 23\"><passage bible=\"Not Installed\" book=\"Psalms\" chapter=\"23\"/>"
         "<text><body>The Lord</body></text><text><body>He makes me</body></text></item>",
         true, kItemBible},
        {"<item type=\"bible\"><passage bible=\"Not Installed\" book=\"Psalms\" chapter=\"23\"/></item>", true,
         kItemBible},
        {"<item type=\"bible\"><passage book=\"Psalms\" chapter=\"23\"/></item>", false, kItemBible},
        {"<item type=\"bible\"><passage bible=\"Plain Test Bible\" book=\"Jonah\" chapter=\"2\" verse=\"1\"/>"
         "<text><body>Beside the verse</body></text></item>",
         true, kItemBible},
        {"<item type=\"webpage\"><url>https://example.org/</url><text><body>Beside the page</body></text></item>", true,
         kItemWebpage},
        {"<item type=\"text\"><text></text></item>", true, kItemText},
        {"<item type=\"text\"><text><body>Two</body></text><text/></item>", true, kItemText},
        {"<item type=\"text\"></item>", false, kItemText},
        {"<item><text></text></item>", true, kItemText},
        {"<item></item>", false, kItemSong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        PlaylistModel model;
        const std::string content = std::string("<?xml version=\"1.0\"?>\n<presenteritemlist>") + c.item + "</presenteritemlist>";
        const PlaylistReadResult first = model.read(touch("items.playlist", content.c_str()), app.fileTypes(), lookup);
        ASSERT_EQ(first.status, VL_STATUS_SUCCESS);
        EXPECT_EQ(first.restored, c.kept ? 1 : 0);
        EXPECT_EQ(first.dropped, c.kept ? 0 : 1);
        if (!c.kept)
            continue;
        ASSERT_EQ(model.count(), 1);
        EXPECT_EQ(model.item(0)->kind(), c.kind);
        const VLString written = model.toText();

        PlaylistModel again;
        const PlaylistReadResult second = again.readText(written, app.fileTypes(), lookup);
        ASSERT_TRUE(second.complete()) << written.toUtf8();
        ASSERT_EQ(again.count(), 1) << written.toUtf8();
        EXPECT_EQ(again.item(0)->kind(), c.kind);
        EXPECT_EQ(bodies(*again.item(0)), bodies(*model.item(0)));
        EXPECT_EQ(again.toText(), written);
    }
}

// Every shape of item Open shows is shown alike after Save As and Open: its row, titles, sample
// box, settings and every section. Items whose picture, medium, slide show, text file or address
// was missing while they held text were written without that text and lost, or kept their row
// and lost their text; a title element was shown and not written; a song item whose song was
// missing showed a blank title until a save gave it its title attribute, and changed format;
// the item's background missed the sections read after it until a save gave it to them; a
// section element given to a picture was shown and not written; a picture added as a file was
// titled as media until a save made it a picture item; a background picture that did not load
// was written without its file; a control character that a damaged file holds was shown, and
// replaced by the save.
TEST_F(PlaylistTest, EveryShapeOpenShowsIsShownAlikeAfterASaveAndAnOpen)
{
    const std::string picture = presentertest::writePng(m_folder, "picture.png", Qt::red).toUtf8();
    const char* const shapes[] = {
        "<item type=\"image\" title=\"Welcome\"><text><body>Welcome all</body></text></item>",
        "<item type=\"media\" title=\"Clip\"><text type=\"song\"><body>Sing along</body><footer>F</footer></text></item>",
        "<item type=\"powerpoint\" title=\"Slides\"><text><body>Slide one</body></text><text><body>Two</body></text>"
        "<section index=\"1\"><bgcolor>#00ff00</bgcolor></section></item>",
        "<item type=\"textfile\" title=\"Notes\"><text><body>A note</body></text></item>",
        "<item type=\"image\" texttype=\"bible\"><text><body>In the beginning</body></text></item>",
        "<item type=\"webpage\" title=\"Page\"><text><body>Read this</body></text></item>",
        "<item type=\"webpage\"><url></url><text><body>Beside an empty address</body></text></item>",
        "<item type=\"webpage\"><url>https://example.org/</url><title>Our page</title></item>",
        "<item type=\"text\" title=\"Attribute\"><text><body>x</body></text><title>Element</title></item>",
        "<item type=\"song\" title=\"Amazing\"><song>gone</song><text type=\"song\"><body>Verse</body></text></item>",
        "<item type=\"song\" title=\"Amazing\"><text><body>Verse</body></text><song>gone</song></item>",
        "<item type=\"bible\" title=\"Psalm 23\"><passage bible=\"Not Installed\" book=\"Psalms\" chapter=\"23\"/>"
        "<text><body>The Lord</body></text></item>",
        "<item type=\"text\" title=\"T\"><bgcolor>#102030</bgcolor><text><body>x</body></text><text><body>y</body></text>"
        "<section index=\"1\"><bgcolor>#ff0000</bgcolor></section></item>",
        "<item type=\"text\" title=\"T\"><bgimage mode=\"tile\">{picture}</bgimage><text><body>x</body></text></item>",
        "<item type=\"image\"><image>{picture}</image><section index=\"0\"><bgcolor>#ff0000</bgcolor></section></item>",
        "<item type=\"media\"><media>{picture}</media></item>",
        "<item type=\"bible\" title=\"\x02\"><text><body>The \x1E\x01Lord</body><header>\x7F</header></text></item>",
        "<item type=\"song\" leaderautoitem=\"1\"><song><title>Car\x01ried</title><section><line>held\x02</line></section>"
        "</song></item>",
        "<item type=\"text\" title=\"T\"><text><body>x</body></text><bgimage mode=\"fit\">/missing/back.png</bgimage>"
        "<section index=\"0\"><bgimage mode=\"tile\">/missing/other.png</bgimage></section></item>",
    };
    for (const char* shape : shapes) {
        std::string item = shape;
        if (const size_t at = item.find("{picture}"); at != std::string::npos)
            item.replace(at, 9, picture);
        SCOPED_TRACE(item);
        const std::string content = "<?xml version=\"1.0\"?>\n<presenteritemlist>" + item + "</presenteritemlist>";
        PlaylistModel opened;
        const PlaylistReadResult first = opened.read(touch("shape.playlist", content.c_str()), app.fileTypes(), lookup);
        EXPECT_TRUE(first.complete());
        EXPECT_EQ(opened.count(), 1);
        const VLString saved = path("shape-saved.playlist");
        EXPECT_EQ(opened.write(saved), VL_STATUS_SUCCESS);

        PlaylistModel again;
        EXPECT_TRUE(again.read(saved, app.fileTypes(), lookup).complete()) << readBytes(saved);
        EXPECT_EQ(describeAsShown(again), describeAsShown(opened)) << readBytes(saved);
        EXPECT_EQ(again.toUtf8Text(), readBytes(saved));
    }
}

// A hand-written item reads the same whatever the order of its elements: the item's settings
// reach the sections whose texts come after them, and a section's own settings still win. A
// background picture before the text showed a dark red page instead of the picture.
TEST_F(PlaylistTest, AnItemsElementsAreReadInAnyOrder)
{
    const std::string picture = presentertest::writePng(m_folder, "back.png", Qt::blue).toUtf8();
    const std::string texts = "<text><body>x</body></text><text><body>y</body></text>";
    const std::string background = "<bgimage mode=\"tile\">" + picture + "</bgimage>";
    const std::string section = "<section index=\"1\"><bgcolor>#ff0000</bgcolor></section>";
    const auto item = [](const std::string& children) {
        return "<?xml version=\"1.0\"?>\n<presenteritemlist><item type=\"text\" title=\"T\">" + children +
               "</item></presenteritemlist>";
    };
    PlaylistModel written;
    ASSERT_TRUE(written.read(touch("written.playlist", item(texts + background + section).c_str()), app.fileTypes(),
                             lookup)
                    .complete());
    const PlaylistItem& first = *written.item(0);
    ASSERT_EQ(first.objects().size(), 2u);
    ASSERT_TRUE(first.objects()[0]->backgroundImage());
    EXPECT_TRUE(first.objects()[0]->backgroundImage()->isLoaded());
    EXPECT_EQ(first.objects()[1]->backgroundColor(), Color(0x0000FF)); // the section's red

    for (const std::string& children : {background + texts + section, section + background + texts,
                                        section + texts + background}) {
        SCOPED_TRACE(children);
        PlaylistModel opened;
        ASSERT_TRUE(opened.read(touch("any.playlist", item(children).c_str()), app.fileTypes(), lookup).complete());
        EXPECT_EQ(describeAsShown(opened), describeAsShown(written));
    }
}

// An item whose song, passage, picture, medium, slide show or text file is missing when the
// playlist is opened (the song database not readable yet, a bible not installed, a drive away)
// is saved with what named its source and with its texts: opened again while the source is
// still missing it shows the same and is saved the same; once the source is there it is the
// song, passage or file again. It was saved with its texts alone and stayed text for good.
TEST_F(PlaylistTest, ItemsMissingTheirSourceFollowItOnceItIsBack)
{
    struct Case {
        const char* item;
        int kind;                                          // once the source is back
        std::function<void()> bringBack;                   // makes the source available
        std::function<bool(const PlaylistItem&)> isSource; // the item is made from it
    };
    const VLString picture = path("gone.png");
    const VLString clip = path("gone.mp3");
    const VLString slides = path("gone.ppt");
    const VLString notes = path("gone.txt");
    const cantica::SongRef song = makeSong("Amazing", "", "", {{0, {"from the database"}}});
    bool bibleInstalled = false;
    PlaylistLookup whileMissing = lookup;
    whileMissing.bibleByTitle = [&](const VLString& title) { return bibleInstalled ? lookup.bibleByTitle(title) : nullptr; };
    const auto isFile = [](const VLString& file) { return [file](const PlaylistItem& item) { return item.source() == file; }; };
    const Case cases[] = {
        {"<item type=\"song\" title=\"Amazing\"><song>{uuid}</song><text type=\"song\"><body>Verse</body></text></item>",
         kItemSong, [&] { songs.push_back(song); }, [&](const PlaylistItem& item) { return item.song() == song; }},
        {"<item type=\"song\"><text><body>Verse</body></text><song>{uuid}</song></item>", kItemSong,
         [&] { songs.push_back(song); }, [&](const PlaylistItem& item) { return item.song() == song; }},
        {"<item type=\"image\" title=\"Welcome\"><image>{picture}</image><text><body>Welcome all</body></text></item>",
         kItemImage, [&] { presentertest::writePng(m_folder, "gone.png", Qt::red); }, isFile(picture)},
        {"<item type=\"media\" title=\"Clip\"><media>{clip}</media><text type=\"song\"><body>Sing</body></text>"
         "<displaytransition type=\"3\" duration=\"750\"/></item>",
         kItemMedia, [&] { touch("gone.mp3"); }, isFile(clip)},
        {"<item type=\"powerpoint\"><media>{slides}</media><text><body>One</body></text><text><body>Two</body></text>"
         "<section index=\"1\"><bgcolor>#00ff00</bgcolor></section></item>",
         kItemPowerpoint, [&] { touch("gone.ppt"); }, isFile(slides)},
        {"<item type=\"textfile\" title=\"Notes\"><media>{notes}</media><text><body>A note</body></text></item>",
         kItemTextFile, [&] { touch("gone.txt", "first\n\nsecond\n"); }, isFile(notes)},
        {"<item type=\"bible\" title=\"Jonah 2\"><passage bible=\"Plain Test Bible\" book=\"Jonah\" chapter=\"2\"/>"
         "<text><body>Then Jonah prayed</body></text></item>",
         kItemBible, [&] { bibleInstalled = true; },
         [&](const PlaylistItem& item) { return item.passage().get() == jonah2(); }},
        {"<item type=\"bible\"><passage bible=\"Plain Test Bible\" book=\"Jonah\" chapter=\"2\" verse=\"3\"/>"
         "<text><body>A verse</body></text></item>",
         kItemBible, [&] { bibleInstalled = true; },
         [&](const PlaylistItem& item) { return item.passage().get() == jonah2()->verse(2); }},
    };
    for (const Case& c : cases) {
        std::string item = c.item;
        for (const auto& [name, value] : {std::pair{"{uuid}", song->uuid()}, std::pair{"{picture}", picture},
                                          std::pair{"{clip}", clip}, std::pair{"{slides}", slides},
                                          std::pair{"{notes}", notes}})
            if (const size_t at = item.find(name); at != std::string::npos)
                item.replace(at, std::strlen(name), value.toUtf8());
        SCOPED_TRACE(item);
        songs.clear();
        bibleInstalled = false;
        for (const VLString& file : {picture, clip, slides, notes})
            std::remove(file.toUtf8().c_str());

        const std::string content = "<?xml version=\"1.0\"?>\n<presenteritemlist>" + item + "</presenteritemlist>";
        PlaylistModel opened;
        ASSERT_TRUE(opened.read(touch("missing.playlist", content.c_str()), app.fileTypes(), whileMissing).complete());
        ASSERT_EQ(opened.count(), 1);
        const VLString saved = path("missing-saved.playlist");
        ASSERT_EQ(opened.write(saved), VL_STATUS_SUCCESS);
        PlaylistModel copied; // the selected item added to the playlist again, say
        copied.append(PlaylistItem::copyShared(*opened.item(0)));
        EXPECT_EQ(copied.toUtf8Text(), readBytes(saved));

        PlaylistModel stillMissing;
        EXPECT_TRUE(stillMissing.read(saved, app.fileTypes(), whileMissing).complete());
        EXPECT_EQ(describeAsShown(stillMissing), describeAsShown(opened)) << readBytes(saved);
        EXPECT_EQ(stillMissing.toUtf8Text(), readBytes(saved));

        c.bringBack();
        PlaylistModel back;
        ASSERT_TRUE(back.read(saved, app.fileTypes(), whileMissing).complete());
        ASSERT_EQ(back.count(), 1);
        EXPECT_EQ(back.item(0)->kind(), c.kind) << readBytes(saved);
        EXPECT_TRUE(c.isSource(*back.item(0))) << readBytes(saved);
    }
}

// A text file item whose file is missing, converted to text, is a text item for good: it does
// not turn back into the file when the file is there again.
TEST_F(PlaylistTest, ItemConvertedToTextStaysTextWhenItsSourceComesBack)
{
    const VLString notes = path("notes.txt");
    const std::string content = "<?xml version=\"1.0\"?>\n<presenteritemlist><item type=\"textfile\" title=\"Notes\"><media>" +
                                notes.toUtf8() + "</media><text><body>A note</body></text></item></presenteritemlist>";
    PlaylistModel model;
    ASSERT_TRUE(model.read(touch("converted.playlist", content.c_str()), app.fileTypes(), lookup).complete());
    app.answer = 6;
    app.acceptTextItem = true;
    ASSERT_TRUE(model.item(0)->convertToText(app));
    const VLString saved = path("converted-saved.playlist");
    ASSERT_EQ(model.write(saved), VL_STATUS_SUCCESS);

    touch("notes.txt", "from the file\n");
    PlaylistModel again;
    ASSERT_TRUE(again.read(saved, app.fileTypes(), lookup).complete());
    ASSERT_EQ(again.count(), 1);
    EXPECT_EQ(again.item(0)->kind(), kItemText);
    EXPECT_EQ(bodies(*again.item(0)), std::vector<VLString>{VLString("A note")});
}

// What Open shows of the items whose source is missing: their own kind, title and text.
TEST_F(PlaylistTest, ItemsMissingTheirSourceShowTheirKindTitleAndText)
{
    const char* content = "<?xml version=\"1.0\"?>\n<presenteritemlist>"
                           "<item type=\"song\" title=\"Amazing\"><song>gone</song><text type=\"song\"><body>Verse</body></text></item>"
                           "<item type=\"textfile\" title=\"Notes\"><text><body>A note</body></text></item>"
                           "<item type=\"webpage\"><url>https://example.org/</url><title>Our page</title></item>"
                           "</presenteritemlist>";
    PlaylistModel model;
    ASSERT_TRUE(model.read(touch("missing.playlist", content), app.fileTypes(), lookup).complete());
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(model.item(0)->kind(), kItemSong);
    EXPECT_EQ(model.item(0)->displayTitle(), VLString("Amazing"));
    EXPECT_EQ(model.item(0)->textType(), kFormatSong);
    EXPECT_EQ(bodies(*model.item(0)), std::vector<VLString>{VLString("Verse")});
    EXPECT_EQ(model.item(1)->kind(), kItemTextFile);
    EXPECT_EQ(model.item(1)->displayTitle(), VLString("Notes"));
    EXPECT_EQ(model.item(2)->displayTitle(), VLString("Our page"));
}

// A playlist the Presenter wrote holds its songs, passages, pictures, media, slide shows and text
// files by reference only. Opened while they are away (the song database not there, the bible not
// installed, the drive with the files not mounted) every item keeps its row, named by what it
// misses, and is saved as it was written, with every section setting; opened once they are back,
// each is its source again and shown as before. Such items were dropped without a word, and a
// save wrote the playlist without them.
TEST_F(PlaylistTest, ItemsWrittenByReferenceKeepTheirRowWhileTheirSourceIsAway)
{
    const std::filesystem::path stick = m_folder.filePath(QStringLiteral("stick")).toStdString();
    const std::filesystem::path unmounted = m_folder.filePath(QStringLiteral("stick-away")).toStdString();
    std::filesystem::create_directory(stick);
    const auto onStick = [&](const char* name, const std::string& content) {
        const VLString file((stick / name).string());
        EXPECT_EQ(vell::VLFile::writeAtomically(file, content.data(), content.size()), VL_STATUS_SUCCESS);
        return file;
    };
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((stick / "picture.png").string()), "PNG"));
    ASSERT_TRUE(red.save(QString::fromStdString((stick / "back.png").string()), "PNG"));
    const VLString picture((stick / "picture.png").string());
    const VLString back((stick / "back.png").string());
    const VLString clip = onStick("clip.mp3", "x");
    const VLString slides = onStick("slides.ppt", "x");
    const VLString notes = onStick("notes.txt", "first\n\nsecond\n");
    const cantica::SongRef song = makeSong("Amazing", "", "", {{0, {"one"}}, {0, {"two"}}, {0, {"three"}}});
    songs.push_back(song);
    bool bibleInstalled = true;
    PlaylistLookup whileAway = lookup;
    whileAway.bibleByTitle = [&](const VLString& title) { return bibleInstalled ? lookup.bibleByTitle(title) : nullptr; };

    std::string written;
    std::string shown;
    std::vector<CachedImageRef> icons; // the file types' pictures stay, as in a running program
    {
        PlaylistModel model;
        DisplayFont font;
        font.hAlign(2);
        PlaylistItemRef songItem = PlaylistItem::create();
        ASSERT_TRUE(songItem->buildFromSong(song));
        songItem->setFont(font);
        songItem->objects()[0]->setBackgroundImage(back, 2);
        songItem->objects()[1]->setOwnTransition(DisplayTransition(3, 750));
        songItem->objects()[2]->setBackgroundColor(0x00FF00);
        model.append(songItem);
        PlaylistItemRef chapter = PlaylistItem::create();
        ASSERT_TRUE(chapter->buildFromBible(borrowed(jonah2())));
        chapter->objects()[1]->setBackgroundColor(0x0000FF);
        model.append(chapter);
        PlaylistItemRef image = PlaylistItem::create();
        ASSERT_TRUE(image->buildFromImage(theImageMgr.add(picture)));
        image->setTransition(DisplayTransition(2, 400));
        model.append(image);
        for (const VLString& file : {clip, slides, notes}) {
            PlaylistItemRef item = PlaylistItem::create();
            ASSERT_TRUE(item->buildFromFile(app.fileTypes(), file));
            model.append(item);
        }
        for (int row : {3, 4, 5})
            icons.push_back(model.item(row)->ownImage());
        model.item(5)->setBackgroundColor(0x102030);
        model.item(5)->objects()[1]->setBackgroundColor(0xFF0000);
        ASSERT_EQ(model.write(path("service.playlist")), VL_STATUS_SUCCESS);
        written = readBytes(path("service.playlist"));
        shown = describeAsShown(model);
    }
    songs.clear();
    bibleInstalled = false;
    std::filesystem::rename(stick, unmounted);
    presentertest::forgetUnheldPictures();

    PlaylistModel away;
    const PlaylistReadResult read = away.read(path("service.playlist"), app.fileTypes(), whileAway);
    EXPECT_TRUE(read.complete());
    EXPECT_TRUE(read.backupPath.isEmpty());
    ASSERT_EQ(away.count(), 6);
    // The song is named by the title the playlist kept beside its UUID.
    EXPECT_NE(written.find("<song title=\"Amazing\">" + song->uuid().toUtf8() + "</song>"), std::string::npos);
    const VLString missing[] = {VLString("song Amazing"), VLString("passage Jonah 2 of Plain Test Bible"),
                                VLString("picture ") + picture, VLString("file ") + clip,
                                VLString("file ") + slides, VLString("file ") + notes};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(away.item(row)->missingSource(), missing[row]) << row;
        EXPECT_EQ(away.item(row)->displayTitle(), VLString("Missing ") + missing[row]) << row;
        EXPECT_TRUE(away.item(row)->objects().empty()) << row;
    }
    ASSERT_EQ(away.write(path("saved-away.playlist")), VL_STATUS_SUCCESS);
    EXPECT_EQ(readBytes(path("saved-away.playlist")), written);
    PlaylistModel copied; // rows copied, as the selected item added again
    for (const PlaylistItemRef& item : away.items())
        copied.append(PlaylistItem::copyShared(*item));
    EXPECT_EQ(copied.toUtf8Text(), written);

    songs.push_back(song);
    bibleInstalled = true;
    std::filesystem::rename(unmounted, stick);
    PlaylistModel found;
    EXPECT_TRUE(found.read(path("saved-away.playlist"), app.fileTypes(), whileAway).complete());
    EXPECT_EQ(describeAsShown(found), shown);
    EXPECT_EQ(found.toUtf8Text(), written);

    // The rows read while their sources were away find them where they are now, as read anew.
    EXPECT_EQ(away.findMissingSources(app.fileTypes(), whileAway), 6);
    EXPECT_EQ(describeAsShown(away), shown);
    EXPECT_EQ(away.toUtf8Text(), written);
    EXPECT_EQ(away.findMissingSources(app.fileTypes(), whileAway), 0);
}

// A playlist written before songs' titles were kept names a missing song by its UUID, and is
// written back as it was read.
TEST_F(PlaylistTest, ASongRowWithoutItsTitleIsNamedByItsUuidAndWrittenAsItWas)
{
    const std::string row = "<item type=\"song\">\n\t<song>0f8fad5b-d9cb-469f-a165-70867728950e</song>\n</item>\n";
    PlaylistModel model;
    ASSERT_TRUE(model.readText(VLString("<?xml version=\"1.0\"?>\n<presenteritemlist>\n" + row + "</presenteritemlist>\n"),
                               app.fileTypes(), lookup)
                    .complete());
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.item(0)->missingSource(), VLString("song 0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(model.item(0)->missingKind(), MissingSource::Song);
    EXPECT_NE(model.toUtf8Text().find(row), std::string::npos) << model.toUtf8Text();
}

// An item holding fewer texts than its missing song has sections keeps the settings of the
// sections it does not hold, and the item's menus reach them too: once the song is back, every
// section shows what the operator gave it. They were lost by the first save.
TEST_F(PlaylistTest, ItemHoldingFewerTextsThanItsMissingSongKeepsEverySectionsSettings)
{
    const cantica::SongRef song = makeSong("Amazing", "", "", {{0, {"one"}}, {0, {"two"}}, {0, {"three"}}});
    const std::string content = "<?xml version=\"1.0\"?>\n<presenteritemlist><item type=\"song\"><song>" +
                                song->uuid().toUtf8() +
                                "</song><text type=\"song\"><body>one</body></text>"
                                "<section index=\"0\"><bgcolor>#ff0000</bgcolor></section>"
                                "<section index=\"2\"><bgcolor>#00ff00</bgcolor></section></item></presenteritemlist>";
    PlaylistModel away;
    ASSERT_TRUE(away.read(touch("fewer.playlist", content.c_str()), app.fileTypes(), lookup).complete());
    ASSERT_EQ(away.count(), 1);
    EXPECT_EQ(bodies(*away.item(0)), std::vector<VLString>{VLString("one")});
    DisplayFont font;
    font.hAlign(2);
    away.item(0)->setFont(font);
    ASSERT_EQ(away.write(path("fewer-saved.playlist")), VL_STATUS_SUCCESS);

    songs.push_back(song);
    PlaylistModel back;
    ASSERT_TRUE(back.read(path("fewer-saved.playlist"), app.fileTypes(), lookup).complete());
    ASSERT_EQ(back.count(), 1);
    ASSERT_EQ(back.item(0)->song(), song);
    ASSERT_EQ(back.item(0)->objects().size(), 3u);
    const auto section = [&](size_t i) { return static_cast<const TextDisplayObject&>(*back.item(0)->objects()[i]); };
    EXPECT_EQ(section(0).backgroundColor(), 0x0000FFu); // #ff0000, as a Windows colour
    EXPECT_EQ(section(2).backgroundColor(), 0x00FF00u);
    for (size_t i : {size_t(0), size_t(2)}) {
        EXPECT_TRUE(section(i).hasOwnFont()) << i;
        EXPECT_EQ(section(i).ownFont(), font) << i;
    }
}

// describeAsShown is what the playlist tests and the fuzz target compare a read with a save and a
// read again by: a field it does not show could be lost by a save with every comparison alike.
// Changing any one field of a playlist changes its description.
TEST_F(PlaylistTest, EveryFieldShownChangesTheDescription)
{
    for (const char* name : {"section.png", "back.png", "picture.png", "other.png"})
        presentertest::writePng(m_folder, name, Qt::red);
    for (const char* name : {"clip.mp3", "clip2.mp3", "slides.ppt", "slides2.ppt"})
        touch(name);
    DisplayFont itemFont;
    itemFont.hAlign(2);
    DisplayFont sectionFont;
    sectionFont.hAlign(1);
    DisplayFont otherFont;
    otherFont.hAlign(0);
    const auto transition = [](int type, int duration) { return DisplayTransition(type, duration).toXmlString().toUtf8(); };
    const std::string folder = m_folder.path().toStdString() + "/";
    const std::string base =
        "<?xml version=\"1.0\"?>\n<presenteritemlist>"
        "<item type=\"text\" texttype=\"text\" title=\"Words\"><text type=\"text\"><body>First</body>"
        "<header>Head</header><footer>Foot</footer></text><text type=\"song\"><body>Second</body></text>"
        "<title>Shown</title>" + itemFont.toXmlString().toUtf8() + transition(3, 750) +
        "<section index=\"0\">" + sectionFont.toXmlString().toUtf8() + transition(2, 400) +
        "<bgcolor>#102030</bgcolor></section>"
        "<section index=\"1\"><bgimage mode=\"fit\">" + folder + "section.png</bgimage></section></item>"
        "<item type=\"text\" title=\"Colour\"><bgcolor>#405060</bgcolor><text><body>c</body></text></item>"
        "<item type=\"text\" title=\"Picture\"><bgimage mode=\"stretch\">" + folder + "back.png</bgimage>"
        "<text><body>p</body></text></item>"
        "<item type=\"image\"><image>" + folder + "picture.png</image></item>"
        "<item type=\"media\"><media>" + folder + "clip.mp3</media></item>"
        "<item type=\"media\"><media>" + folder + "slides.ppt</media></item>"
        "<item type=\"webpage\"><url>https://example.org/</url></item>"
        "<item type=\"song\" title=\"Kept\"><song>gone-1</song><section index=\"0\"><bgcolor>#708090</bgcolor>"
        "</section></item>"
        "</presenteritemlist>";
    struct Case {
        const char* field;
        std::string from;
        std::string to;
    };
    const Case cases[] = {
        {"kind", "<item type=\"text\" texttype=\"text\" title=\"Words\">",
         "<item type=\"song\" texttype=\"text\" title=\"Words\">"},
        {"leader flag", "title=\"Words\">", "title=\"Words\" leaderautoitem=\"1\">"},
        {"title", "title=\"Words\"", "title=\"Verses\""},
        {"shown title", "<title>Shown</title>", "<title>Seen</title>"},
        {"text type", "texttype=\"text\" title=\"Words\"", "texttype=\"bible\" title=\"Words\""},
        {"missing source", "gone-1", "gone-2"},
        {"sample colour", "#405060", "#405061"},
        {"sample picture", "back.png", "other.png"},
        {"sample picture mode", "mode=\"stretch\"", "mode=\"tile\""},
        {"item font", itemFont.toXmlString().toUtf8(), otherFont.toXmlString().toUtf8()},
        {"item transition", transition(3, 750), transition(3, 900)},
        {"section format", "<text type=\"song\">", "<text type=\"bible\">"},
        {"section body", "First", "Frist"},
        {"section header", "Head", "Heading"},
        {"section footer", "Foot", "Footer"},
        {"section font", sectionFont.toXmlString().toUtf8(), otherFont.toXmlString().toUtf8()},
        {"section transition", transition(2, 400), transition(2, 500)},
        {"section background colour", "#102030", "#102031"},
        {"section background picture", "section.png", "other.png"},
        {"section background picture mode", "mode=\"fit\"", "mode=\"tile\""},
        {"picture", "picture.png", "other.png"},
        {"medium", "clip.mp3", "clip2.mp3"},
        {"slide show", "slides.ppt", "slides2.ppt"},
        {"web page", "https://example.org/", "https://example.org/other"},
        {"kept section settings", "#708090", "#708091"},
    };
    PlaylistModel model;
    ASSERT_TRUE(model.readText(VLString::fromUtf8(base), app.fileTypes(), lookup).complete());
    ASSERT_EQ(model.count(), 8);
    const std::string described = describeAsShown(model);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::string changed = base;
        const size_t at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(changed.find(c.from, at + 1), std::string::npos) << "ambiguous: " << c.from;
        changed.replace(at, c.from.size(), c.to);
        PlaylistModel other;
        ASSERT_TRUE(other.readText(VLString::fromUtf8(changed), app.fileTypes(), lookup).complete());
        EXPECT_NE(describeAsShown(other), described);
    }
}

TEST_F(PlaylistTest, FilesThatDoNotReadWholeAreKeptAsBackups)
{
    struct Case {
        const char* name;
        const char* content;
        bool parses;
    };
    const Case cases[] = {
        {"truncated.playlist", "<?xml version=\"1.0\"?>\n<presenteritemlist>\n<item type=\"text\">\n\t<text ty", false},
        {"corrupt.playlist", "\x01\x02 not xml at all <<<", false},
        {"noroot.playlist", "<?xml version=\"1.0\"?>\n<somethingelse/>\n", false},
        {"empty-item.playlist",
         "<?xml version=\"1.0\"?>\n<presenteritemlist><item type=\"song\"><song></song></item></presenteritemlist>\n",
         true},
    };
    for (const Case& c : cases) {
        const VLString file = touch(c.name, c.content);
        PlaylistModel model;
        model.append(PlaylistItem::create());
        const PlaylistReadResult result = model.read(file, app.fileTypes(), lookup);
        EXPECT_FALSE(result.complete()) << c.name;
        EXPECT_EQ(result.status == VL_STATUS_SUCCESS, c.parses) << c.name;
        EXPECT_EQ(model.count(), 0) << c.name;
        EXPECT_EQ(result.backupPath, PlaylistModel::backupPathFor(file));
        EXPECT_EQ(readBytes(result.backupPath), std::string(c.content)) << c.name;
        EXPECT_EQ(readBytes(file), std::string(c.content)) << c.name;
    }
    PlaylistModel model;
    const PlaylistReadResult missing = model.read(path("absent.playlist"), app.fileTypes(), lookup);
    EXPECT_NE(missing.status, VL_STATUS_SUCCESS);
    EXPECT_TRUE(missing.backupPath.isEmpty());
}

TEST_F(PlaylistTest, FailedWriteKeepsTheFlagAndTheOldFile)
{
    PlaylistModel model;
    PlaylistItemRef item = PlaylistItem::create();
    item->buildFromText(kFormatText, VLString("T"), VLString("new"), VLString(), VLString());
    model.append(item);
    model.setModified(true);

    // A folder that cannot be made (its parent is a file), and a file marked read-only.
    const VLString blocked = vell::VLFilename::concatPaths(touch("plainfile"), VLString("CurrentPlaylist.xml"));
    EXPECT_NE(model.write(blocked), VL_STATUS_SUCCESS);
    EXPECT_TRUE(model.modified());

    const VLString target = touch("CurrentPlaylist.xml", "old");
    ASSERT_EQ(::chmod(target.toUtf8().c_str(), 0444), 0);
    EXPECT_EQ(model.write(target), VL_STATUS_FILE_READ_ONLY);
    EXPECT_TRUE(model.modified());
    EXPECT_EQ(readBytes(target), "old");
    ASSERT_EQ(::chmod(target.toUtf8().c_str(), 0644), 0);

    EXPECT_EQ(model.write(target), VL_STATUS_SUCCESS);
    EXPECT_FALSE(model.modified());
}

// Each fault of the atomic save: the write reports it, the old playlist stays whole, the
// modified flag stays set and no temporary file is left; short writes still give the whole list.
TEST_F(PlaylistTest, InjectedSaveFaultsKeepTheOldPlaylistAndTheFlag)
{
    PlaylistModel model;
    PlaylistItemRef item = PlaylistItem::create();
    item->buildFromText(kFormatText, VLString("T"), VLString("a text long enough for several writes"), VLString(),
                        VLString());
    model.append(item);
    for (const atomicfaults::SaveFault fault : atomicfaults::kAllFaults) {
        SCOPED_TRACE(atomicfaults::faultName(fault));
        const VLString target = touch("CurrentPlaylist.xml", "old");
        model.setModified(true);
        vl_status status = VL_STATUS_SUCCESS;
        {
            atomicfaults::ScopedSaveFault injected(fault);
            status = model.write(target);
        }
        EXPECT_EQ(status, atomicfaults::expectedStatus(fault));
        EXPECT_EQ(model.modified(), status != VL_STATUS_SUCCESS);
        if (status == VL_STATUS_SUCCESS) {
            EXPECT_EQ(readBytes(target), model.toUtf8Text());
        } else {
            EXPECT_EQ(readBytes(target), "old");
        }
        EXPECT_TRUE(atomicfaults::temporaryFilesIn(VLString(m_folder.path().toStdString())).empty());
    }
}

// Reading a playlist removes the temporary files that saves killed half-way left beside it,
// never one whose writer still runs.
TEST_F(PlaylistTest, ReadRemovesStaleTemporaryFilesBesideThePlaylist)
{
    PlaylistModel model;
    PlaylistItemRef item = PlaylistItem::create();
    item->buildFromText(kFormatText, VLString("T"), VLString("x"), VLString(), VLString());
    model.append(item);
    const VLString target = path("CurrentPlaylist.xml");
    ASSERT_EQ(model.write(target), VL_STATUS_SUCCESS);
    const pid_t ended = atomicfaults::endedProcessId();
    ASSERT_GT(ended, 0);
    const VLString stale = path(("CurrentPlaylist.xml.~" + std::to_string(ended) + "-0.tmp").c_str());
    const VLString live = path(("CurrentPlaylist.xml.~" + std::to_string(::getpid()) + "-9.tmp").c_str());
    // Left as a killed writer leaves them: not through a save, which would clean up already.
    for (const VLString& file : {stale, live})
        std::ofstream(file.toUtf8()) << "part";
    ASSERT_TRUE(vell::VLFileInfo::exists(stale));

    PlaylistModel again;
    EXPECT_TRUE(again.read(target, app.fileTypes(), lookup).complete());
    EXPECT_FALSE(vell::VLFileInfo::exists(stale));
    EXPECT_TRUE(vell::VLFileInfo::exists(live));
}

TEST_F(PlaylistTest, CopiesOwnTheirObjectsAndConversionClearsTheLeaderFlag)
{
    PlaylistItemRef leader = PlaylistItem::create();
    leader->buildFromSong(makeSong("Lead", "", "", {{0, {"one"}}, {0, {"two"}}}));
    leader->setLeaderItem(true);
    PlaylistItemRef copy = PlaylistItem::copyShared(*leader);
    ASSERT_EQ(copy->objects().size(), 2u);
    EXPECT_EQ(copy->objects()[0]->owner().lock(), copy);
    EXPECT_NE(copy->objects()[0].get(), leader->objects()[0].get());
    EXPECT_EQ(copy->song(), leader->song());

    // No: nothing changes and the dialog never opens.
    app.answer = 7;
    EXPECT_FALSE(leader->convertToText(app));
    EXPECT_EQ(leader->kind(), kItemSong);
    EXPECT_TRUE(leader->isLeaderItem());
    EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "editTextItem"), 0);

    app.answer = 6;
    app.acceptTextItem = true;
    EXPECT_TRUE(leader->convertToText(app));
    EXPECT_EQ(leader->kind(), kItemText);
    EXPECT_FALSE(leader->isLeaderItem());
    EXPECT_EQ(bodies(*leader), (std::vector<VLString>{VLString("one"), VLString("two")}));
    EXPECT_EQ(leader->title(), VLString("Lead"));
}

// Convert to Text and Edit keeps each section's own font, transition and background; a section
// the edit adds takes the item's, as the item's menus give them. The converted item is shown
// alike after a save and an open.
TEST_F(PlaylistTest, ConversionToTextKeepsTheSectionsOwnSettings)
{
    const VLString picture = presentertest::writePng(m_folder, "back.png", Qt::blue);
    class EditingPresenter : public FakePresenter {
    public:
        bool dropFirst = false;
        bool changeFirst = false;
        bool editTextItem(PlaylistItem& draft) override
        {
            // The operator adds a paragraph at the end, deletes the first one, or changes the
            // first one and adds one at the end.
            std::vector<VLString> texts = bodies(draft);
            if (changeFirst) {
                texts[0] += VLString(", changed");
                texts.push_back(VLString("new"));
            } else if (dropFirst) {
                texts.erase(texts.begin());
            } else {
                texts.push_back(VLString("added"));
            }
            VLString text;
            for (const VLString& body : texts)
                text += body + VLString("\n\n");
            draft.buildFromText(draft.textType(), draft.title(), text, VLString(), VLString());
            return FakePresenter::editTextItem(draft);
        }
    } editing;
    editing.answer = 6;
    editing.acceptTextItem = true;

    PlaylistItemRef item = PlaylistItem::create();
    item->buildFromSong(makeSong("Converted", "", "", {{0, {"one"}}, {0, {"two"}}}));
    item->setBackgroundColor(0x102030);
    item->setTransition(DisplayTransition(2, 400));
    DisplayFont font;
    font.hAlign(2);
    item->setFont(font);
    DisplayObject& second = *item->objects()[1];
    second.setBackgroundImage(picture, 1);
    second.setBackgroundColor(kNoColor);
    second.setOwnTransition(DisplayTransition(3, 750));
    ASSERT_TRUE(item->convertToText(editing));

    ASSERT_EQ(bodies(*item), (std::vector<VLString>{VLString("one"), VLString("two"), VLString("added")}));
    const auto section = [&](size_t i) { return static_cast<const TextDisplayObject&>(*item->objects()[i]); };
    EXPECT_EQ(section(0).backgroundColor(), 0x102030u);
    EXPECT_FALSE(section(0).backgroundImage());
    EXPECT_EQ(section(0).ownTransition(), DisplayTransition(2, 400));
    EXPECT_EQ(section(1).backgroundColor(), kNoColor);
    ASSERT_TRUE(section(1).backgroundImage());
    EXPECT_EQ(section(1).backgroundImage()->filename(), picture);
    EXPECT_EQ(section(1).backgroundImageMode(), 1);
    EXPECT_EQ(section(1).ownTransition(), DisplayTransition(3, 750));
    EXPECT_EQ(section(2).backgroundColor(), 0x102030u);
    EXPECT_EQ(section(2).ownTransition(), DisplayTransition(2, 400));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(section(i).hasOwnFont()) << i;
        EXPECT_EQ(section(i).ownFont(), font) << i;
    }

    PlaylistModel model;
    model.append(item);
    PlaylistModel again;
    ASSERT_TRUE(again.readText(model.toText(), app.fileTypes(), lookup).complete());
    EXPECT_EQ(describeAsShown(again), describeAsShown(model));

    // Deleted paragraphs take their settings with them: the rest keep their own, not those of
    // the section that stood in their place.
    editing.dropFirst = true;
    ASSERT_TRUE(item->convertToText(editing));
    ASSERT_EQ(bodies(*item), (std::vector<VLString>{VLString("two"), VLString("added")}));
    ASSERT_TRUE(section(0).backgroundImage());
    EXPECT_EQ(section(0).backgroundImage()->filename(), picture);
    EXPECT_EQ(section(0).ownTransition(), DisplayTransition(3, 750));
    EXPECT_EQ(section(1).backgroundColor(), 0x102030u);
    EXPECT_FALSE(section(1).backgroundImage());

    // A paragraph changed in the edit that adds one keeps its own picture in its place.
    editing.changeFirst = true;
    ASSERT_TRUE(item->convertToText(editing));
    ASSERT_EQ(bodies(*item), (std::vector<VLString>{VLString("two, changed"), VLString("added"), VLString("new")}));
    ASSERT_TRUE(section(0).backgroundImage());
    EXPECT_EQ(section(0).backgroundImage()->filename(), picture);
    EXPECT_EQ(section(0).ownTransition(), DisplayTransition(3, 750));
    EXPECT_EQ(section(2).backgroundColor(), 0x102030u);
    EXPECT_FALSE(section(2).backgroundImage());
}

// Equal paragraphs pair in their order: of two equal choruses the one the edit keeps keeps its
// own background, not that of the one deleted, and a chorus added before the song takes the
// item's while the others keep theirs.
TEST_F(PlaylistTest, ConversionToTextPairsEqualParagraphsInOrder)
{
    class EditingPresenter : public FakePresenter {
    public:
        const char* edited = "";
        bool editTextItem(PlaylistItem& draft) override
        {
            draft.buildFromText(draft.textType(), draft.title(), VLString(edited), VLString(), VLString());
            return FakePresenter::editTextItem(draft);
        }
    } editing;
    editing.answer = 6;
    editing.acceptTextItem = true;
    struct Case {
        const char* edited;
        std::vector<Color> colors; // of the paragraphs after the edit
    };
    // The song's sections have the colours 1 to 4; the item has none.
    const Case cases[] = {
        {"Verse one\n\nVerse two\n\nChorus", {1, 3, 4}},                       // first chorus deleted
        {"Verse one\n\nChorus\n\nVerse two", {1, 2, 3}},                       // second chorus deleted
        {"Chorus\n\nVerse one\n\nChorus\n\nVerse two\n\nChorus", {kNoColor, 1, 2, 3, 4}}, // one added first
        {"Verse two\n\nChorus\n\nVerse one\n\nChorus", {3, 2, 1, 4}},        // verses swapped
        // A chorus changed in place in the edit that adds an ending.
        {"Verse one\n\nChorus, changed\n\nVerse two\n\nChorus\n\nEnding", {1, 2, 3, 4, kNoColor}},
        // A chorus changed where a verse came before it: which is which is not known.
        {"Verse one\n\nNew verse\n\nChorus, changed\n\nVerse two\n\nChorus", {1, kNoColor, kNoColor, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edited);
        PlaylistItemRef item = PlaylistItem::create();
        item->buildFromSong(
            makeSong("Song", "", "", {{0, {"Verse one"}}, {0, {"Chorus"}}, {0, {"Verse two"}}, {0, {"Chorus"}}}));
        for (size_t i = 0; i < 4; ++i)
            item->objects()[i]->setBackgroundColor(Color(i + 1));
        editing.edited = c.edited;
        ASSERT_TRUE(item->convertToText(editing));
        std::vector<Color> colors;
        for (const DisplayObjectRef& section : item->objects())
            colors.push_back(section->backgroundColor());
        EXPECT_EQ(colors, c.colors);
    }
}

// A song carried from the leader keeps the UUID and the time of its last change as the playlist
// holds them at every read of the file, and through a save: the same song for every program
// that names it. One that holds neither (a playlist written elsewhere) takes the same UUID at
// every read, made from its text, and stays without a time.
TEST_F(PlaylistTest, ALeaderItemsSongKeepsItsUuidAndTimeAtEveryRead)
{
    cantica::Song carried(*makeSong("Carried", "", "", {{0, {"from the leader"}}}));
    carried.uuid(VLString("5b0c8f4e-2d1a-4c3b-9e8f-7a6b5c4d3e2f"));
    carried.updated(vell::VLLocalTime(2021, 3, 14, 15, 9, 26));
    PlaylistItemRef leader = PlaylistItem::create();
    leader->buildFromSong(cantica::SongRef(std::move(carried)));
    leader->setLeaderItem(true);
    PlaylistModel model;
    model.append(leader);
    const VLString written = path("carried.playlist");
    ASSERT_EQ(model.write(written), VL_STATUS_SUCCESS);
    const VLString bare = touch("bare.playlist", "<?xml version=\"1.0\"?>\n<presenteritemlist><item type=\"song\" "
                                                 "leaderautoitem=\"1\"><song><title>Carried</title><section><line>from "
                                                 "the leader</line></section></song></item></presenteritemlist>");

    for (const VLString& file : {written, bare}) {
        SCOPED_TRACE(file.toUtf8());
        // Read twice, then saved and read again.
        const VLString saved = path("saved.playlist");
        std::vector<std::pair<VLString, vell::VLLocalTime>> reads;
        for (const VLString& from : {file, file, saved}) {
            PlaylistModel again;
            ASSERT_TRUE(again.read(from, app.fileTypes(), lookup).complete());
            ASSERT_EQ(again.count(), 1);
            const cantica::SongRef& song = again.item(0)->song();
            ASSERT_TRUE(song);
            reads.emplace_back(song->uuid(), song->updated());
            ASSERT_EQ(again.write(saved), VL_STATUS_SUCCESS);
        }
        for (const auto& [uuid, updated] : reads) {
            EXPECT_EQ(uuid.toUtf8(), reads[0].first.toUtf8());
            EXPECT_TRUE(updated == reads[0].second);
        }
        EXPECT_FALSE(reads[0].first.isEmpty());
        if (file == written) {
            EXPECT_EQ(reads[0].first, VLString("5b0c8f4e-2d1a-4c3b-9e8f-7a6b5c4d3e2f"));
            EXPECT_TRUE(reads[0].second == vell::VLLocalTime(2021, 3, 14, 15, 9, 26));
        } else {
            EXPECT_TRUE(reads[0].second.isNull());
        }
    }
}

// A leader item's song element is made once per song and kept: rebuilt from another song, the
// item writes that song; a song without a UUID gets one once and keeps it in every save.
TEST_F(PlaylistTest, LeaderItemWritesTheSongItHoldsNow)
{
    auto written = [](const PlaylistItem& item) {
        std::string bytes;
        item.appendXml(bytes);
        return bytes;
    };
    PlaylistItemRef leader = PlaylistItem::create();
    leader->buildFromSong(makeSong("First Song", "", "", {{0, {"first line"}}}));
    leader->setLeaderItem(true);
    EXPECT_NE(written(*leader).find("First Song"), std::string::npos);

    cantica::Song unnamed;
    unnamed.info().setTitle(VLString("Second Song"));
    leader->buildFromSong(cantica::SongRef(std::move(unnamed)));
    leader->setLeaderItem(true);
    const std::string second = written(*leader);
    EXPECT_EQ(second.find("First Song"), std::string::npos);
    EXPECT_NE(second.find("Second Song"), std::string::npos);
    EXPECT_NE(second.find("<uuid>"), std::string::npos);
    EXPECT_EQ(written(*leader), second);
}

} // namespace

namespace {

// A child saving two playlists in turn is killed again and again at whatever point it has
// reached; the file always reads whole as one of the two.
TEST_F(PlaylistTest, KilledSaveLeavesTheOldOrTheNewPlaylist)
{
    PlaylistModel small;
    PlaylistModel large;
    for (int i = 0; i < 30; ++i) {
        PlaylistItemRef item = PlaylistItem::create();
        item->buildFromText(kFormatText, VLString::format("Item %d", i), VLString("line one\nline two\n\nsecond"),
                            VLString("head"), VLString("foot"));
        large.append(item);
        if (i < 2)
            small.append(item);
    }
    const VLString target = path("CurrentPlaylist.xml");
    ASSERT_EQ(small.write(target), VL_STATUS_SUCCESS);
    for (int round = 0; round < 15; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (int n = 0;; ++n) {
                (n % 2 ? small : large).write(target);
                const char tick = 1;
                if (::write(ready[1], &tick, 1) != 1)
                    ::_exit(0);
            }
        }
        ::close(ready[1]);
        // Kill after a varying number of completed saves, mid-way through the next one.
        char tick = 0;
        for (int n = 0; n <= round % 4; ++n)
            ASSERT_EQ(::read(ready[0], &tick, 1), 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);

        PlaylistModel restored;
        const PlaylistReadResult result = restored.read(target, app.fileTypes(), lookup);
        ASSERT_TRUE(result.complete()) << "round " << round;
        EXPECT_TRUE(restored.count() == small.count() || restored.count() == large.count()) << restored.count();
    }
}

} // namespace

namespace {

// The header row: its colours by list state, the sample box in the item's own colour, and
// clicks tested against what was drawn.
TEST_F(PlaylistTest, HeaderRowShowsStateAndSampleBox)
{
    PlaylistItemRef item = PlaylistItem::create();
    item->buildFromText(kFormatText, VLString("Title"), VLString("x"), VLString(), VLString());
    item->setBackgroundColor(0x0000FF); // red, as a Windows colour
    QImage image = desktop::newImage(QSize(300, 60));
    QPainter painter(&image);
    CDC cdc(&painter);
    XDC dc(&cdc);
    const CRect row(0, 0, 300, 60);
    const int height = item->drawHeader(app, kViewPlaylist, dc, row, true, false);
    EXPECT_GE(height, 36);
    const CRect box = item->sampleBoxRect(kViewPlaylist);
    EXPECT_EQ(box, CRect(266, 2, 298, 34));
    EXPECT_EQ(item->hitTest(kViewPlaylist, CPoint(270, 5)), 2);
    EXPECT_EQ(item->hitTest(kViewPlaylist, CPoint(10, 5)), 1);
    EXPECT_EQ(item->hitTest(kViewPlaylist, CPoint(10, height + 5)), 0);
    EXPECT_EQ(item->hitTest(kViewLive, CPoint(10, 5)), 0); // never drawn there
    painter.end();
    const Color selectedBg = app.displayConfig().listBgColors[1];
    EXPECT_EQ(image.pixelColor(150, 30), QColor(int(selectedBg & 0xFF), int((selectedBg >> 8) & 0xFF), int(selectedBg >> 16)));
    EXPECT_EQ(image.pixelColor(box.left + 2, box.bottom - 2), QColor(Qt::red));
}

} // namespace
