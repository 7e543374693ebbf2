// The display log on a fixed clock: one record per item shown, a bible book once, and values
// that cannot forge records.
#include "presentertestsupport.h"

#include <Presenter/models/displaylog.h>
#include <Presenter/models/playlistitem.h>

#include <Cantica/bible.h>
#include <Cantica/biblebook.h>
#include <Cantica/biblechapter.h>

#include <desktop/testing/qtapptest.h>
#include <vellrt/vlfile.h>

#include <ctime>

using namespace presenter;
using vell::VLString;

namespace {

// Runs a DisplayLog in a temporary folder with its clock fixed, so whole log texts can be compared
// exactly. The fixture's helpers build bible and text items, the tests pass them to writeLog in a
// chosen order, and readLog reads the file back with each time line reduced to "@". What counts is
// the sequence of writes: whether a call adds a record depends on what was logged before it.
constexpr std::time_t kShownAt = 1700000000;

// The record's first line at kShownAt, in local time as the log writes it.
std::string stamp()
{
    std::tm local{};
    localtime_r(&kShownAt, &local);
    char text[32];
    std::strftime(text, sizeof text, "[%Y%m%d%H%M%S]\n", &local);
    return text;
}

// The log's text with each record's time line replaced by "@".
std::string readLog(const DisplayLog& log)
{
    std::vector<uint8_t> bytes;
    if (vell::VLFile::readAll(log.path(), bytes) != VL_STATUS_SUCCESS)
        return {};
    std::string text(bytes.begin(), bytes.end());
    const std::string time = stamp();
    // The search resumes at the "@" just written, which cannot match again because a time line
    // starts with "[".
    for (size_t at = text.find(time); at != std::string::npos; at = text.find(time, at))
        text.replace(at, time.size(), "@");
    return text;
}

class DisplayLogTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_EQ(m_bible.importFromFile(VLString(PRESENTER_PROGRAM_DIR "/tests/data/small-bible.xml")), VL_STATUS_SUCCESS);
    }
    PlaylistItemRef passage(int book, int verse)
    {
        cantica::BibleChapter* chapter = m_bible.book(book)->chapter(0);
        // A negative verse selects the chapter itself; otherwise verse is an index into the
        // chapter.
        cantica::BibleObject* object = verse < 0 ? static_cast<cantica::BibleObject*>(chapter) : chapter->verse(verse);
        PlaylistItemRef item = PlaylistItem::create();
        item->buildFromBible(BiblePassageRef(object, [](cantica::BibleObject*) {}));
        return item;
    }
    PlaylistItemRef text(const char* title)
    {
        PlaylistItemRef item = PlaylistItem::create();
        item->buildFromText(kFormatText, VLString(title), VLString("body"), VLString(), VLString());
        return item;
    }

    QTemporaryDir m_folder;
    cantica::Bible m_bible;
    // Declared after m_folder because its initializer uses the folder's path; members are built in
    // declaration order.
    DisplayLog log{VLString(m_folder.path().toStdString()), [] { return kShownAt; }};
};

TEST_F(DisplayLogTest, OneRecordPerItemAndEscapedValues)
{
    // Written raw, the line feed would start a line reading "type=forged"; the final backslash
    // must be doubled so that it cannot be taken for an escape.
    PlaylistItemRef first = text("Welcome\ntype=forged\\");
    ASSERT_EQ(log.writeLog(*first), VL_STATUS_SUCCESS);
    ASSERT_EQ(log.writeLog(*first), VL_STATUS_SUCCESS); // another section of the same item
    PlaylistItemRef page = PlaylistItem::create();
    presentertest::FakePresenter app;
    page->buildFromUrl(app.fileTypes(), VLString("https://example.org/\r\n[x]"));
    ASSERT_EQ(log.writeLog(*page), VL_STATUS_SUCCESS);
    ASSERT_EQ(log.writeLog(*first), VL_STATUS_SUCCESS); // the item again after another one
    // Four writes give three records: the immediate repeat adds none, the return after the web
    // page does.
    EXPECT_EQ(readLog(log), "@type=text\ntitle=Welcome\\ntype=forged\\\\\n\n"
                            "@type=webpage\nurl=https://example.org/\\r\\n[x]\n\n"
                            "@type=text\ntitle=Welcome\\ntype=forged\\\\\n\n");
}

TEST_F(DisplayLogTest, ABibleBookIsLoggedOnceAcrossItems)
{
    ASSERT_EQ(log.writeLog(*passage(0, -1)), VL_STATUS_SUCCESS);
    ASSERT_EQ(log.writeLog(*passage(0, 1)), VL_STATUS_SUCCESS); // same book, another item
    ASSERT_EQ(log.writeLog(*passage(1, 0)), VL_STATUS_SUCCESS);
    EXPECT_EQ(readLog(log), "@type=bible\ntitle=Plain Test Bible\nbook=Jonah\n\n"
                            "@type=bible\ntitle=Plain Test Bible\nbook=Ruth\n\n");
}

} // namespace
