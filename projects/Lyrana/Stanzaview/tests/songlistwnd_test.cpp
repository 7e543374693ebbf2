// The song list: captions, the grid under the status line, selection, and dragging buttons.
#include <gtest/gtest.h>

#include <Stanzaview/songlistwnd.h>

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songline.h>
#include <Cantica/songsection.h>

#include <desktop/testing/qtapptest.h>

#include <utility>
#include <vector>

namespace {

using stanzaview::SongListWnd;

/* A song set of titled songs in key G; entry transposes as given; a null song is a gap. */
class Entries : public stanzaview::SongListEntries {
public:
    // Titles count from 1 and indexes from 0, so index 0 is "Song 1". Both vectors grow together,
    // so an index good for one is good for the other.
    explicit Entries(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto song = std::make_unique<cantica::Song>();
            song->info().setTitle(vell::VLString::format("Song %d", i + 1));
            song->info().setKey("G");
            songs.push_back(std::move(song));
            transposes.push_back(0);
        }
    }
    int getEntryCount() const override { return int(songs.size()); }
    // A song that was reset comes back as null but still counts as an entry, so the entries behind
    // the gap keep their indexes.
    const cantica::Song* getEntrySong(int i) const override { return songs[size_t(i)].get(); }
    int getEntryTranspose(int i) const override { return transposes[size_t(i)]; }

    std::vector<std::unique_ptr<cantica::Song>> songs;
    std::vector<int> transposes;
};

class RecordingList : public SongListWnd {
public:
    using SongListWnd::SongListWnd;
    // Notes the request before passing it on, so a test sees the requests the default move ignores
    // as well as the effect of those it carries out.
    void onMoveComponent(int from, int to) override
    {
        moves.emplace_back(from, to);
        SongListWnd::onMoveComponent(from, to);
    }
    std::vector<std::pair<int, int>> moves;
};

class SongList : public desktop::testing::QtAppTest {};

TEST_F(SongList, CaptionsCarryTheKeyOfTheEntryWhenAsked)
{
    Entries set(3);
    // Two semitones up from G is A, the key expected in the caption of entry 1.
    set.transposes[1] = 2;
    set.songs[2].reset();
    SongListWnd withKey(&set, 600, 400, true, false);
    SongListWnd plain(&set, 600, 400, false, false);
    EXPECT_EQ(withKey.getCaption(0), vell::VLString("Song 1 (G)"));
    EXPECT_EQ(withKey.getCaption(1), vell::VLString("Song 2 (A)"));
    EXPECT_EQ(withKey.getCaption(2), vell::VLString());
    EXPECT_EQ(plain.getCaption(1), vell::VLString("Song 2"));
    // An index past the three entries gives an empty caption, just as the gap does.
    EXPECT_EQ(plain.getCaption(7), vell::VLString());
}

TEST_F(SongList, AnUntitledSongGoesByItsFirstLineAndAKeylessOneShowsNoKey)
{
    Entries set(1);
    cantica::Song& song = *set.songs[0];
    song.info().setTitle(vell::VLString());
    song.info().setAttribute("key", vell::VLString());
    auto section = std::make_unique<cantica::SongSection>(cantica::kSectionVerse);
    auto line = std::make_unique<cantica::SongLine>();
    line->setText(vell::VLString("Amazing grace"));
    section->addLine(std::move(line));
    song.addSection(std::move(section));
    // A transpose with no key to apply it to: the caption must still be the bare first line, with
    // no brackets.
    set.transposes[0] = 2;
    EXPECT_EQ(SongListWnd(&set, 600, 400, true, false).getCaption(0), vell::VLString("Amazing grace"));
}

TEST_F(SongList, GridStartsBelowTheStatusLineOrAtTheMargin)
{
    Entries set(4);
    SongListWnd list(&set, 600, 400, false, false);
    list.refresh();
    ASSERT_EQ(list.getButtonCount(), 4);
    // Without a status text the first button lies one vertical gap below the window's top edge.
    EXPECT_EQ(list.getButton(0)->rect().top, list.grid().verticalGap);
    list.setStatus(vell::VLString("Following the leader"), false);
    // The new status text takes room at the top, so the buttons are laid out again before their
    // rectangles are read.
    list.onLayoutComponents();
    EXPECT_GT(list.grid().top, 8);
    EXPECT_EQ(list.getButton(0)->rect().top, list.grid().top + list.grid().verticalGap);
    EXPECT_EQ(list.getButtonIndexAt(list.getButton(3)->rect().CenterPoint()), 3);
    // The grid's top was just checked to be beyond 8, so a point at y = 1 lies above the cells and
    // hits no button.
    EXPECT_EQ(list.getButtonIndexAt(CPoint(1, 1)), -1);

    list.selectSong(1);
    list.selectSong(3);
    EXPECT_FALSE(list.getButton(1)->isSelected());
    EXPECT_TRUE(list.getButton(3)->isSelected());
    EXPECT_EQ(list.getSelectedSong(), 3);
}

// An index without a button leaves no song selected: neither the button selected before nor the
// index itself stays.
TEST_F(SongList, SelectingAnIndexWithoutAButtonSelectsNone)
{
    struct Case {
        const char* what;
        // Selected one after another on the same list; only the state after the last one is
        // checked.
        std::vector<int> selections;
        int selected; // afterwards; -1 none
    };
    const Case cases[] = {
        {"a button", {2}, 2},
        {"minus one after a button", {2, -1}, -1},
        {"one past the last button", {2, 4}, -1},
        {"far past the buttons", {1, 1000}, -1},
        {"below minus one", {3, -7}, -1},
        {"a button after none", {2, 9, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set and list for each case, so that no selection carries over from the case
        // before.
        Entries set(4);
        SongListWnd list(&set, 600, 400, false, false);
        list.refresh();
        for (int index : c.selections)
            list.selectSong(index);
        EXPECT_EQ(list.getSelectedSong(), c.selected);
        // When selected is -1 the comparison is false for each index, so the loop then demands
        // that no button is selected.
        for (int i = 0; i < list.getButtonCount(); ++i)
            EXPECT_EQ(list.getButton(i)->isSelected(), i == c.selected) << "button " << i;
    }
}

TEST_F(SongList, DraggingAButtonAsksToMoveIt)
{
    Entries set(6);
    RecordingList list(&set, 600, 400, false, false);
    list.dragEnable(true);
    list.refresh();
    // Looks the rectangle up at each call, because a move changes which button an index stands
    // for.
    auto centre = [&](int i) { return list.getButton(i)->rect().CenterPoint(); };
    // Press, move and release as a user makes them; the first argument of onLeftMouseButton is 1
    // for the press and 0 for the release.
    auto drag = [&](int from, CPoint to) {
        const CPoint start = centre(from);
        list.onLeftMouseButton(1, start);
        list.onMouseMove(0, to);
        list.onLeftMouseButton(0, to);
    };
    // A click without moving asks for position -1, which the default move ignores.
    list.onLeftMouseButton(1, centre(2));
    list.onLeftMouseButton(0, centre(2));
    drag(1, centre(1)); // dropped on its own cell: no move
    drag(0, centre(3));
    drag(4, CPoint(5000, 5000)); // beyond the last cell: the last button
    // Four gestures leave three requests, since the drop on its own cell adds none. The click
    // gives {2, -1}, and the drop far outside is held to the last index, 5.
    EXPECT_EQ(list.moves, (std::vector<std::pair<int, int>>{{2, -1}, {0, 3}, {4, 5}}));
    EXPECT_EQ(list.dragState(), 0);
    // The default move shifts the buttons between.
    const char* const expected[] = {"Song 2", "Song 3", "Song 4", "Song 1", "Song 6", "Song 5"};
    // Moving 0 to 3 turns 1 2 3 4 5 6 into 2 3 4 1 5 6, and moving 4 to 5 then swaps the last two.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list.getButton(i)->text(), vell::VLString(expected[i])) << i;
    // Laid out again, every button is back in its cell.
    EXPECT_EQ(list.getButton(5)->rect(), list.grid().cells[5]);
}

TEST_F(SongList, WithoutDraggingAPressMovesNothing)
{
    Entries set(3);
    RecordingList list(&set, 600, 400, false, false);
    list.refresh();
    list.onLeftMouseButton(1, list.getButton(0)->rect().CenterPoint());
    list.onMouseMove(0, list.getButton(2)->rect().CenterPoint());
    list.onLeftMouseButton(0, list.getButton(2)->rect().CenterPoint());
    // Dragging was not enabled, so there is not even the request for position -1 that a click
    // makes when it is.
    EXPECT_TRUE(list.moves.empty());
}

} // namespace
