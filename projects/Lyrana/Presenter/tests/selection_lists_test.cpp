// The selection views' lists without windows: the song list's deduplication, typed filter and
// sorted insertion, the keys' moves, and the bible tree's opening and closing.
#include "selection_testsupport.h"

#include <Presenter/selection/bibleselectionview.h>
#include <Presenter/selection/listnavigation.h>
#include <Presenter/selection/songlist.h>

#include <Cantica/bible.h>
#include <Cantica/songdatabase.h>

#include <desktop/testing/qtapptest.h>
#include <desktop/wintypes.h>

#include <random>

using namespace presenter;
using vell::VLString;

namespace {

// Text entries of songs that are never opened from disk: each song is a file entry of an
// unopened database, each text one entry of it.
class SongTexts {
public:
    cantica::SongDBFileEntry* song()
    {
        m_files.push_back(std::make_unique<cantica::SongDBFileEntry>(m_database));
        return m_files.back().get();
    }
    void add(cantica::SongDBFileEntry* file, int type, const char* text)
    {
        m_texts.push_back(std::make_unique<cantica::SongDBTextEntry>(file, type, VLString(text)));
        m_list.push_back(m_texts.back().get());
    }
    const std::vector<cantica::SongDBTextEntry*>& list() const { return m_list; }

private:
    cantica::SongDatabase m_database;
    std::vector<std::unique_ptr<cantica::SongDBFileEntry>> m_files;
    std::vector<std::unique_ptr<cantica::SongDBTextEntry>> m_texts;
    std::vector<cantica::SongDBTextEntry*> m_list;
};

std::string shownTexts(const SongList& list)
{
    std::string out;
    for (const SelectionItem* item : list.shown())
        out += (out.empty() ? "" : "|") + item->textEntry()->text().toUtf8();
    return out;
}

class SongListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* grace = texts.song();
        texts.add(grace, 0, "Amazing Grace (Live)");
        texts.add(grace, 1, "Amazing grace, how sweet");
        texts.add(grace, 2, "Grace hymn");
        texts.add(grace, 2, "Hymn of grace");
        auto* faithful = texts.song();
        texts.add(faithful, 0, "O Come, All Ye Faithful");
        // A song without a title lists its first line as title and again as first line.
        auto* untitled = texts.song();
        texts.add(untitled, 0, "Holy holy holy");
        texts.add(untitled, 1, "Holy holy holy");
        // Another song with the same text is a text of its own.
        auto* second = texts.song();
        texts.add(second, 0, "Holy holy holy");
        list.reload(texts.list());
    }

    SongTexts texts;
    SongList list;
};

TEST_F(SongListTest, EachTextOnceAndSortedWithoutBlanksOrCase)
{
    EXPECT_EQ(list.fullCount(), 7);
    // Sorted by text without blanks, without case; the two songs' equal texts keep their order.
    EXPECT_EQ(shownTexts(list), "Amazing Grace (Live)|Amazing grace, how sweet|Grace hymn|Holy holy holy|"
                                "Holy holy holy|Hymn of grace|O Come, All Ye Faithful");
    EXPECT_NE(list.shownAt(3)->fileEntry(), list.shownAt(4)->fileEntry());
    // Four texts of one song lead to the same song.
    int graceTexts = 0;
    for (const SelectionItem* item : list.shown())
        graceTexts += item->fileEntry() == list.shownAt(0)->fileEntry() ? 1 : 0;
    EXPECT_EQ(graceTexts, 4);
}

TEST_F(SongListTest, TypedFilterTable)
{
    struct Case {
        const char* typed; // \b Backspace, \x1b Escape
        const char* filter;
        const char* shown;
        SongList::CharResult last;
    };
    const Case cases[] = {
        {"gr", "gr", "Amazing Grace (Live)|Amazing grace, how sweet|Grace hymn|Hymn of grace", SongList::kFilterChanged},
        {"GRACE H", "GRACE H", "Amazing grace, how sweet|Grace hymn", SongList::kFilterChanged},
        {"o come all", "o come all", "O Come, All Ye Faithful", SongList::kFilterChanged},
        // Every character is kept; punctuation looks for a blank, as the texts' bare form has.
        {"come,", "come,", "O Come, All Ye Faithful", SongList::kFilterChanged},
        {"grace (live", "grace (live", "Amazing Grace (Live)", SongList::kFilterChanged},
        {"(&x", "(&x", "", SongList::kFilterChanged},
        {"grx\b", "gr", "Amazing Grace (Live)|Amazing grace, how sweet|Grace hymn|Hymn of grace", SongList::kFilterChanged},
        {"holy.", "holy.", "Holy holy holy|Holy holy holy", SongList::kFilterChanged},
        {"zz\x1b", "", "Amazing Grace (Live)|Amazing grace, how sweet|Grace hymn|Holy holy holy|Holy holy holy|"
                       "Hymn of grace|O Come, All Ye Faithful", SongList::kFilterChanged},
        {"\b", "", nullptr, SongList::kUnchanged},
    };
    for (const Case& c : cases) {
        list.setFilter(VLString());
        std::vector<SongList::CharResult> results;
        for (const char* p = c.typed; *p; ++p)
            results.push_back(list.onChar(static_cast<unsigned char>(*p)));
        EXPECT_EQ(list.filter(), VLString(c.filter)) << c.typed;
        EXPECT_EQ(results.back(), c.last) << c.typed;
        if (c.shown) {
            EXPECT_EQ(shownTexts(list), c.shown) << c.typed;
        }
    }
}

TEST_F(SongListTest, RemovedAndReplacedSongsLeaveBothLists)
{
    list.setFilter(VLString("grace"));
    cantica::SongDBFileEntry* grace = list.shownAt(0)->fileEntry();
    list.removeSong(grace);
    EXPECT_EQ(shownTexts(list), "");
    EXPECT_EQ(list.fullCount(), 3);
    list.setFilter(VLString());
    EXPECT_EQ(shownTexts(list), "Holy holy holy|Holy holy holy|O Come, All Ye Faithful");
}

// The shown list is built by sorted insertion; it must equal a stable sort of the matches.
TEST(SelectionInsertSorted, MatchesStableSortOnRandomInputs)
{
    std::mt19937 random(4711);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::pair<int, int>> values; // (key, arrival)
        const int count = int(random() % 60);
        for (int i = 0; i < count; ++i)
            values.emplace_back(int(random() % 8), i);
        if (round % 3 == 0) // mostly sorted input, as the database's list is
            std::sort(values.begin(), values.begin() + count / 2);
        const auto less = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; };
        std::vector<std::pair<int, int>> inserted;
        for (const auto& value : values)
            insertSorted(inserted, value, less);
        std::vector<std::pair<int, int>> expected = values;
        std::stable_sort(expected.begin(), expected.end(), less);
        ASSERT_EQ(inserted, expected) << "round " << round;
    }
}

TEST(SelectionNavigation, KeysMoveWithinTheList)
{
    struct Case {
        int key, selected, count, page, target;
        bool forward;
    };
    const Case cases[] = {
        {int(VK_DOWN), -1, 5, 3, 0, true},   // nothing selected: the first entry
        {int(VK_UP), -1, 5, 3, -1, false},   // nothing selected: nothing
        {int(VK_DOWN), 4, 5, 3, -1, true},   // beyond the end: nothing
        {int(VK_UP), 2, 5, 3, 1, false},
        {int(VK_NEXT), 1, 5, 3, 4, true},
        {int(VK_NEXT), 4, 5, 3, -1, true},   // Page Down from the last: nothing
        {int(VK_PRIOR), 4, 5, 3, 1, false},
        {int(VK_PRIOR), 0, 5, 3, -1, false},
        {int(VK_HOME), 3, 5, 3, 0, false},
        {int(VK_END), 1, 5, 3, 4, true},
        {int(VK_END), -1, 0, 3, -1, true},   // an empty list: nothing
        {int(VK_LEFT), 1, 5, 3, -1, false},  // not a move
    };
    for (const Case& c : cases) {
        const ListMove move = navigationMove(c.key, c.selected, c.count, c.page);
        EXPECT_EQ(move.target, c.target) << c.key << " from " << c.selected;
        if (move.target >= 0) {
            EXPECT_EQ(move.forward, c.forward) << c.key;
        }
    }
    EXPECT_EQ(scrollToShow(7, 2, 4, true), 4);
    EXPECT_EQ(scrollToShow(3, 2, 4, true), 2);
    EXPECT_EQ(scrollToShow(1, 2, 4, false), 1);
}

class BibleViewTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(bible.importFromFile(VLString(SUITE_TEST_DATA_DIR "/small-bible.xml")), VL_STATUS_SUCCESS);
        ASSERT_EQ(hidden.importFromFile(VLString(SUITE_TEST_DATA_DIR "/small-bible.xml")), VL_STATUS_SUCCESS);
        hidden.hidden(true); // no folder: the flag is set all the same
        view.resize(300, 400);
        view.build({&bible, &hidden});
    }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < view.tree().count(); ++i)
            out.push_back(std::string(size_t(view.tree().at(i)->level()), ' ') + view.tree().at(i)->text().toUtf8());
        return out;
    }

    presentertest::SelectionPresenter app;
    cantica::Bible bible;
    cantica::Bible hidden;
    BibleSelectionView view{app, nullptr};
};

TEST_F(BibleViewTest, TreeOpensLevelByLevelAndHidesHiddenBibles)
{
    EXPECT_EQ(rows(), (std::vector<std::string>{"Plain Test Bible"}));
    view.selectItem(0, GoLive::No, OpenNode::Toggle); // bible: its books
    view.selectItem(1, GoLive::No, OpenNode::Toggle); // Jonah: its chapter
    view.selectItem(2, GoLive::No, OpenNode::Toggle); // chapter 2: its verses
    EXPECT_EQ(view.tree().count(), 7);
    EXPECT_EQ(view.tree().at(3)->type(), cantica::kBibleObjectVerse);
    EXPECT_EQ(view.tree().at(6)->text().toUtf8().substr(0, 4), "Ruth");
    // Counting leaves the tree as it is: the bible has six nodes below it.
    EXPECT_EQ(view.tree().descendantCount(0), 6);
    EXPECT_EQ(view.tree().descendantCount(1), 4);

    // A click on the open book closes it with its chapter and the chapter's opened verses.
    view.selectItem(1, GoLive::No, OpenNode::Toggle);
    EXPECT_EQ(view.tree().count(), 3);
    EXPECT_FALSE(view.tree().at(1)->isOpen());
    EXPECT_TRUE(view.tree().at(0)->isOpen());
}

TEST_F(BibleViewTest, ArrowingDownOpensNodesKeepsThemOpenAndPutsVersesLive)
{
    view.onKey(int(VK_DOWN)); // the bible: opened
    view.onKey(int(VK_INSERT)); // a bible holds no text: nothing is added
    view.onKey(int(VK_DOWN)); // Jonah
    view.onKey(int(VK_INSERT)); // nor does a book
    EXPECT_TRUE(app.playlist.added.empty());
    view.onKey(int(VK_DOWN)); // chapter 2
    view.onKey(int(VK_DOWN)); // verse 1: live
    ASSERT_EQ(view.selectedIndex(), 3);
    ASSERT_TRUE(app.liveItem.live);
    EXPECT_EQ(app.liveItem.section, 0);
    EXPECT_EQ(app.liveItem.live->objects().size(), 1u);
    // Up onto the open chapter leaves it open (Down and Up keep nodes expanded).
    view.onKey(int(VK_UP));
    EXPECT_TRUE(view.tree().at(2)->isOpen());
    EXPECT_EQ(view.tree().count(), 7);
    // Insert adds the chosen chapter to the playlist: one text per verse.
    view.onKey(int(VK_INSERT));
    ASSERT_EQ(app.playlist.added.size(), 1u);
    EXPECT_EQ(app.playlist.added[0]->objects().size(), 3u);
    EXPECT_EQ(app.playlist.autosaves, 1);
}

TEST_F(BibleViewTest, CollapseKeepsThePreviewedItemAlive)
{
    view.selectItem(0, GoLive::No, OpenNode::Toggle);
    view.selectItem(1, GoLive::No, OpenNode::Toggle);
    view.selectItem(2, GoLive::No, OpenNode::Toggle);
    view.selectItem(4, GoLive::No, OpenNode::Toggle); // verse 2: previewed and live
    ASSERT_TRUE(app.preview.item);
    view.selectItem(1, GoLive::No, OpenNode::Toggle); // closes the book: the verse's entry is deleted
    ASSERT_EQ(view.tree().count(), 3);
    // The preview holds its own reference: the item is whole.
    EXPECT_EQ(app.preview.item->objects().size(), 1u);
    EXPECT_EQ(app.preview.item->kind(), kItemBible);
}

} // namespace
