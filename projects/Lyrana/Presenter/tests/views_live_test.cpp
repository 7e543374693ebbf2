// The live and selected-item views: wrapping through sections, sections beyond the item, the
// leader's section and its row state, the note wrapped at the pane's width, and a selected-item
// view that outlives its item.
#include "views_testsupport.h"

#include <Trellis/gfont.h>

#include <algorithm>

using namespace presenter;
using presentertest::songOf;
using presentertest::textItem;
using presentertest::ViewsTest;
using vell::VLString;

namespace {

class LiveViewTest : public ViewsTest {
protected:
    // Goes live with an item of count sections.
    void goLiveWith(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? "\n\n" : "") + std::string("section ") + std::to_string(i + 1);
        PlaylistItemRef item = PlaylistItem::create();
        item->buildFromText(kFormatText, VLString("Item"), VLString(text), {}, {});
        live.setItem(*item);
        ASSERT_EQ(int(live.item()->objects().size()), count);
    }
    size_t displayed() const { return size_t(std::count(app.calls.begin(), app.calls.end(), "display")); }
};

TEST_F(LiveViewTest, NextAndPreviousWrapAroundTheSections)
{
    struct Case {
        int sections;
        int start; // -1: none live
        bool next;
        int after;
    };
    const Case cases[] = {
        {0, -1, true, -1}, {0, -1, false, -1},
        {1, -1, true, 0},  {1, 0, true, 0},    {1, 0, false, 0},
        {3, -1, true, 0},  {3, 2, true, 0},    {3, 0, false, 2}, {3, -1, false, 2}, {3, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sections) + " sections from " + std::to_string(c.start));
        goLiveWith(c.sections);
        live.selectSection(c.start, nullptr);
        if (c.next)
            live.nextSection(nullptr);
        else
            live.previousSection(nullptr);
        EXPECT_EQ(live.liveSection(), c.after);
    }
}

TEST_F(LiveViewTest, ASectionBeyondTheItemChangesNothing)
{
    goLiveWith(3);
    live.selectSection(1, nullptr);
    app.calls.clear();
    for (int index : {3, 8}) // keys 4 and 9 on three sections
        live.selectSection(index, nullptr);
    EXPECT_EQ(live.liveSection(), 1);
    EXPECT_EQ(displayed(), 0u);
    live.selectSection(2, nullptr);
    EXPECT_EQ(displayed(), 1u);
    // A negative index clears without sending.
    live.selectSection(-1, nullptr);
    EXPECT_EQ(live.liveSection(), -1);
    EXPECT_EQ(displayed(), 1u);
}

TEST_F(LiveViewTest, ALiveSectionThatIsAlsoTheLeadersHasItsOwnBoldRow)
{
    struct Case {
        int index, live, leader, state;
    };
    for (const Case& c : {Case{0, 0, 0, 4}, Case{0, 0, 1, 1}, Case{1, 0, 1, 3}, Case{2, 0, 1, 0}})
        EXPECT_EQ(liveRowState(c.index, c.live, c.leader), c.state);
    EXPECT_EQ(liveRowStyle(4), GFONT_BOLD);
    EXPECT_EQ(liveRowStyle(1), GFONT_BOLD);
    EXPECT_EQ(liveRowStyle(0), 0);

    // The leader marks the live section of the live song; the view paints that row.
    const cantica::SongRef song = songOf("Song", {"verse", "chorus"});
    PlaylistItemRef item = PlaylistItem::create();
    ASSERT_TRUE(item->buildFromSong(song));
    live.setItem(*item);
    live.selectSection(1, nullptr);
    live.markLeaderSection(1);
    EXPECT_EQ(live.leaderSection(), 1);
    EXPECT_EQ(liveRowState(1, live.liveSection(), live.leaderSection()), 4);
    EXPECT_FALSE(live.grab().isNull());
    live.markLeaderSection(7); // no such section: nothing changes
    EXPECT_EQ(live.leaderSection(), 1);
    live.markLeaderSection(-1); // the leader went away
    EXPECT_EQ(live.leaderSection(), -1);
    EXPECT_EQ(live.liveSection(), 1);
    EXPECT_EQ(live.liveSong(), song);
}

TEST_F(LiveViewTest, AClickOnASectionSendsIt)
{
    goLiveWith(2);
    live.grab(); // lays the rows out
    const CRect second = live.item()->objects()[1]->drawnRect();
    ASSERT_FALSE(second.IsRectEmpty());
    app.calls.clear();
    live.leftButton(QPoint(second.left + 2, second.top + 2));
    EXPECT_EQ(live.liveSection(), 1);
    EXPECT_EQ(displayed(), 1u);
}

// The note the displays made is read whole: one longer than the pane is wide wraps onto more
// lines, and the sections start under it.
TEST_F(LiveViewTest, ANoteLongerThanThePaneIsWideWraps)
{
    goLiveWith(2);
    live.resize(160, 400);
    ASSERT_TRUE(live.showNote(VLString("Refused")));
    live.grab();
    const int oneLine = live.noteRect().Height();
    ASSERT_GT(oneLine, 0);
    const VLString reason("The display could not show it: the page could not be loaded: the server answered 503");
    ASSERT_TRUE(live.showNote(reason));
    live.grab();
    EXPECT_GT(live.noteRect().Height(), oneLine * 3 / 2) << "cut at the pane's width";
    EXPECT_LE(live.noteRect().right, 160);
    EXPECT_GE(live.item()->objects()[0]->drawnRect().top, live.noteRect().bottom);
}

TEST_F(LiveViewTest, TheSelectedItemViewOutlivesItsItemsRemoval)
{
    fill({"A", "B"});
    playlist.select(1, GoLive::No);
    ASSERT_EQ(selected.item(), model.item(1));
    selected.grab();
    const CRect section = selected.item()->objects()[0]->drawnRect();
    const CRect header = selected.item()->headerRect(kViewSelectedItem);

    // The playlist frees its reference; the view keeps showing what it holds.
    model.remove(1);
    EXPECT_FALSE(selected.grab().isNull());
    selected.menuOpener = [](int, bool) {};
    EXPECT_EQ(selected.rightButton(QPoint(section.left + 2, section.top + 2)), kScopeSection);
    EXPECT_EQ(app.menuScope(), kScopeSection);
    ASSERT_NE(selected.contextObject(), nullptr);
    EXPECT_EQ(selected.rightButton(QPoint(header.left + 2, header.top + 2)), kScopeSelectedItem);
    // A double click makes the held item live at that section.
    selected.leftButton(2, QPoint(section.left + 2, section.top + 2));
    EXPECT_EQ(liveTitle(), "B");
    EXPECT_EQ(live.liveSection(), 0);
}

TEST_F(LiveViewTest, TheContextMenuOfTheSelectedItemIsOnlyForThePlaylistsSongsAndTexts)
{
    int opened = 0;
    bool greyed = false;
    selected.menuOpener = [&](int menu, bool firstGreyed) {
        ++opened;
        greyed = firstGreyed;
        EXPECT_EQ(menu, kMenuText);
    };
    PlaylistItemRef item = textItem("T");
    selected.setItem(item, -1); // a selection entry's preview: no menu
    selected.grab();
    const CRect header = item->headerRect(kViewSelectedItem);
    EXPECT_EQ(selected.rightButton(QPoint(header.left + 1, header.top + 1)), 0);
    selected.setItem(item, 1);
    selected.grab();
    EXPECT_EQ(selected.rightButton(QPoint(header.left + 1, header.top + 1)), kScopeSelectedItem);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(greyed);
}

} // namespace
