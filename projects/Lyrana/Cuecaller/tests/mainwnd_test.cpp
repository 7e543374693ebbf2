// The leader's windows on the offscreen platform: the control bar's row and the placement rule,
// the appearance record, blackout as painted and how it ends, blocks clicked while the sequence
// is edited, and what a close writes.
#include <gtest/gtest.h>

#include <Cuecaller/windows/controlwnd.h>
#include <Cuecaller/windows/leaderdisplayconfig.h>
#include <Cuecaller/windows/leaderlayout.h>
#include <Cuecaller/windows/mainwnd.h>
#include <Cuecaller/windows/panes.h>

#include "leaderfakes.h"

#include <Cantica/songline.h>

#include <Stanzaview/beatwnd.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/qtapptest.h>

#include <QFontInfo>
#include <QImage>
#include <QWidget>

using cuecaller::ButtonRow;
using cuecaller::MainWnd;
using cuecaller::Remember;
using leadertest::makeSong;

namespace {

// Checks the leader's window code at two levels. The layout and stored placement rules are called
// as plain functions with tables of numbers, while the other tests drive real widgets on an
// offscreen platform. Those mostly build a rig around the real main window, load a set written to
// a temporary folder, and call the window's mouse, key and message handlers directly. They then
// compare the song set, the grabbed pixels, the registry and the actions a joined follower
// received.
TEST(LeaderLayout, ButtonRowShrinksGapsThenWidths)
{
    struct Case {
        int width;
        ButtonRow row;
    };
    // Twenty buttons of width w with gap g need 20w + 21g, as there is a gap at both ends: 1600 +
    // 126 = 1726 for the full row. One pixel less drops the gap to 5. At 1663 the gap reaches its
    // least value of 3, and from there the buttons shrink: (1000 - 63) / 20 gives 46, rounded
    // down. At 500 the row stays at its minimum and no longer fits.
    for (const Case& c : {Case{1726, {6, 80}}, Case{2000, {6, 80}}, Case{1725, {5, 80}}, Case{1663, {3, 80}},
                          Case{1000, {3, 46}}, Case{863, {3, 40}}, Case{500, {3, 40}}}) {
        EXPECT_EQ(cuecaller::fitButtonRow(20, c.width), c.row) << c.width;
    }
    // The narrowest row is 20 * 40 + 21 * 3 = 863.
    EXPECT_EQ(cuecaller::minimumButtonRowWidth(20), 863);
    // The last of twenty buttons has index 19: one leading gap of 3, then 19 steps of 46 + 3,
    // which gives 934.
    EXPECT_EQ(cuecaller::buttonLeft({3, 46}, 19), 3 + 19 * 49);
}

TEST(LeaderLayout, PlacementFallsBackToTheWholeVirtualScreen)
{
    const CRect desktop(-1280, 0, 1920, 1080);
    struct Case {
        cuecaller::StoredPlacement stored;
        CRect expected;
    };
    // The stored width and height become right and bottom edges: 100 + 800 = 900 and 50 + 600 =
    // 650.
    const CRect stored(100, 50, 900, 650);
    // The top left corner decides whether a placement is on the desktop. At x = -1300 a window 800
    // wide would still reach to -500, yet it is refused because its corner lies left of -1280. The
    // bottom edge is exclusive, so y = 1080 is outside, while the corner (-1280, 0) is inside.
    for (const Case& c : {
             Case{{}, desktop},                                      // first start: nothing stored
             Case{{false, 100, 50, 800, 600, 1}, stored},            // normal
             Case{{false, 100, 50, 800, 600, 3}, stored},            // maximised
             Case{{false, 100, 50, 800, 600, 2}, desktop},           // minimised is never stored
             Case{{false, 100, 50, 800, 600, 5}, desktop},           // shown as it is
             Case{{false, 100, 50, 0, 600, 1}, desktop},             // no width
             Case{{false, -1300, 50, 800, 600, 1}, desktop},         // left of every screen
             Case{{false, 100, 1080, 800, 600, 1}, desktop},         // below every screen
             Case{{false, -1280, 0, 800, 600, 1}, CRect(-1280, 0, -480, 600)},
         }) {
        EXPECT_EQ(cuecaller::mainWindowRect(c.stored, desktop), c.expected)
            << c.stored.x << "," << c.stored.y << " " << c.stored.width << "x" << c.stored.height << " state "
            << c.stored.state;
    }
    // Only 1 and 3 are produced here, the two states that mainWindowRect accepts above.
    EXPECT_EQ(cuecaller::storedShowState(false), 1);
    EXPECT_EQ(cuecaller::storedShowState(true), 3);
}

class LeaderWindowsTest : public desktop::testing::QtAppTest {};

TEST_F(LeaderWindowsTest, DisplayConfigDefaultsAndRoundTrip)
{
    leadertest::usePrivateRegistry();
    util::VLAppConfig config(vell::VLString("CuecallerDisplayTest"));
    // The group is removed first, so that load finds nothing stored and the values below are the
    // defaults.
    config.removeRegistryKey(vell::VLString(cuecaller::kLeaderDisplayGroup));
    cuecaller::LeaderDisplayConfig loaded;
    loaded.load(config);
    EXPECT_EQ(loaded.mainBgColor, 0x505050u);
    EXPECT_EQ(loaded.mainFontSize, 14.0);
    EXPECT_EQ(loaded.columnTitleFontStyle, 1);
    EXPECT_EQ(loaded.columnTitleFontColor, 0x80FFFFu);
    EXPECT_EQ(loaded.style(1).fontColor, 0x640000u);
    EXPECT_EQ(loaded.style(2).fontStyle, 2);
    EXPECT_EQ(loaded.style(2).selectedBgColor, 0xFFDCC8u);
    // "Arial" is drawn in the metric-compatible free face.
    QFont font(QStringLiteral("Arial"));
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));

    // One value of each kind is changed: a colour, a fractional size that an integer would cut to
    // 11, a colour of one row style, and a font name.
    loaded.mainBgColor = 0x123456;
    loaded.selectionFontSize = 11.5;
    loaded.style(2).fontColor = 0x010203;
    loaded.mainFontName = vell::VLString("DejaVu Sans");
    ASSERT_TRUE(loaded.save(config));
    cuecaller::LeaderDisplayConfig again;
    again.load(config);
    EXPECT_EQ(again.mainBgColor, 0x123456u);
    EXPECT_EQ(again.selectionFontSize, 11.5);
    EXPECT_EQ(again.style(2).fontColor, 0x010203u);
    EXPECT_EQ(again.mainFontName, vell::VLString("DejaVu Sans"));
    // Reads the value past the class, which fixes the entry name and the plain integer form in the
    // registry.
    EXPECT_EQ(config.getRegistryInteger(vell::VLString(cuecaller::kLeaderDisplayGroup), vell::VLString("mainBgColor"), 0),
              0x123456);
}

// A leader whose windows are the real main window, opened on a 1,200 x 800 desktop.
struct WindowRig : leadertest::BasicLeaderRig<MainWnd> {
    // The base has already built the application over a window object that has no window yet. The
    // placement left by an earlier close is removed before init, so each rig starts from defaults,
    // and the controller is attached before init as well.
    WindowRig()
    {
        config.removeRegistryKey(windows.placementGroup());
        windows.setController(&app.controller());
        EXPECT_TRUE(windows.init(CRect(0, 0, 1200, 800)));
        windows.widget()->resize(1200, 800);
        settle();
    }
    // Runs before the base's members are destroyed. The application is destroyed before windows
    // there, so the window must let go of the controller now or it would keep a dangling pointer.
    // A test that closed its window itself also ends here, so destroyWindow is then called with no
    // window left.
    ~WindowRig()
    {
        windows.setController(nullptr);
        windows.destroyWindow();
    }
    // The condition never holds, so events are processed until the limit of 50 runs out.
    void settle() { desktop::processEventsUntil([] { return false; }, 50); }
    QImage grab()
    {
        // Forces a repaint first, so the image shows the present state rather than an earlier
        // painting.
        windows.invalidate();
        windows.updateWindow();
        return windows.widget()->grab().toImage();
    }
    // Loads a set of the songs and selects the first.
    void loadSongs(std::vector<cantica::SongRef> list)
    {
        // The list order becomes the entry order in the set. The file name is fixed, so a second
        // call in one rig replaces the file.
        songs().loadSongSet(writeSet("set.songset", std::move(list)), Remember::no);
        songs().selectSong(0, Remember::no);
        settle();
    }
};

// Samples a coarse grid instead of every pixel: at 1200 x 800 the steps are 171 and 160, which
// gives 7 columns and 5 rows starting at 5. The image must be at least 7 wide and 5 high, or a
// step would be 0.
bool allBlack(const QImage& image)
{
    for (int x = 5; x < image.width(); x += image.width() / 7)
        for (int y = 5; y < image.height(); y += image.height() / 5)
            if (image.pixelColor(x, y) != QColor(0, 0, 0))
                return false;
    return true;
}

TEST_F(LeaderWindowsTest, WindowIsBuiltWithItsPanesAndButtons)
{
    WindowRig rig;
    ASSERT_NE(rig.windows.controlBar(), nullptr);
    // This is the button count that the layout test above computes with.
    EXPECT_EQ(rig.windows.controlIds().size(), 20u);
    EXPECT_EQ(rig.windows.controlIds().front(), cuecaller::CMD_NEW);
    EXPECT_EQ(rig.windows.controlIds().back(), cuecaller::CMD_BLACKOUT);
    int cx = 0, cy = 0;
    rig.windows.songList()->getSize(cx, cy);
    EXPECT_EQ(cx, 200) << "first start: the default song list width";
    rig.windows.beatWnd()->getSize(cx, cy);
    EXPECT_EQ(cx, 64);
    EXPECT_EQ(cy, 50);

    // A song button dragged to another place moves the song in the set.
    rig.loadSongs({makeSong("One"), makeSong("Two")});
    EXPECT_EQ(rig.windows.songList()->getButtonCount(), 2);
    // Moving index 1 to 0 turns One, Two into Two, One, and the set counts as modified.
    rig.windows.songList()->onMoveComponent(1, 0);
    EXPECT_EQ(rig.songs().songSet().entry(0).song()->info().title(), vell::VLString("Two"));
    EXPECT_TRUE(rig.songs().isModified());
    rig.windows.songList()->onMoveComponent(5, 0); // not a song: ignored
    EXPECT_EQ(rig.songs().songSet().entry(1).song()->info().title(), vell::VLString("One"));
}

TEST_F(LeaderWindowsTest, BlackoutPaintsBlackAndAKeyEndsItAndStillActs)
{
    WindowRig rig;
    rig.loadSongs({makeSong("One"), makeSong("Two")});
    // Joined after loading, so the follower's list holds only what the commands below send.
    rig.join();
    EXPECT_FALSE(allBlack(rig.grab()));
    rig.live().onCommand(cuecaller::CMD_BLACKOUT);
    EXPECT_TRUE(allBlack(rig.grab()));

    // "+": the key press ends the blackout, the character that follows still transposes.
    rig.windows.onKey(1, 0xBB, 0, 0);
    // The handlers are called in the order in which a key press and its character arrive.
    rig.windows.onChar('+', 0);
    EXPECT_FALSE(rig.live().blackout());
    EXPECT_FALSE(allBlack(rig.grab()));
    // The two 13s are the blackout going on and off, and the 4 is the transposition. Their order
    // shows that the blackout ended before the song was transposed.
    EXPECT_EQ(rig.actions(3), (std::vector<int32_t>{13, 13, 4}));
    EXPECT_EQ(rig.songs().songSet().entry(0).transpose(), 1);
}

TEST_F(LeaderWindowsTest, BlackoutEndsOnAClickAndOnATap)
{
    WindowRig rig;
    rig.join();
    rig.live().onCommand(cuecaller::CMD_BLACKOUT);
    rig.windows.onLeftMouseButton(0, CPoint(400, 300)); // even a release ends it
    EXPECT_FALSE(rig.live().blackout());
    EXPECT_EQ(rig.actions(2), (std::vector<int32_t>{13, 13}));

    // A tap with no current song ends the blackout and sends only 13.
    rig.follower->clear();
    // The follower was cleared above, so the wait for two actions counts from this second
    // blackout.
    rig.live().onCommand(cuecaller::CMD_BLACKOUT);
    rig.windows.onAppMessage(stanzaview::kBeatTappedMessage, 120, 0);
    EXPECT_FALSE(rig.live().blackout());
    EXPECT_EQ(rig.actions(2), (std::vector<int32_t>{13, 13}));
    // With no current song there is no entry to take the tempo of 120, so the set stays
    // unmodified.
    EXPECT_FALSE(rig.songs().isModified());
}

TEST_F(LeaderWindowsTest, TappedTempoGoesToTheCurrentSong)
{
    WindowRig rig;
    rig.loadSongs({makeSong("One")});
    rig.join();
    // Plays a tap by hand: the beat window is set to 96, then the main window gets the message
    // carrying the same tempo.
    rig.windows.beatWnd()->setTimeSignature(96, 4);
    rig.windows.onAppMessage(stanzaview::kBeatTappedMessage, 96, 0);
    // The tempo is stored in the set's entry, which also marks the set as modified.
    EXPECT_EQ(rig.songs().songSet().entry(0).tempo(), 96);
    EXPECT_EQ(rig.actions(1), (std::vector<int32_t>{20}));
    EXPECT_TRUE(rig.songs().isModified());
}

// A song of two verses of two lines each.
cantica::SongRef songWithLines(const char* title)
{
    cantica::Song song;
    song.info().setTitle(vell::VLString(title));
    // Unlike those of makeSong, these sections have lines of text, so a block has an area that a
    // click can hit.
    for (int verse = 0; verse < 2; ++verse) {
        auto section = std::make_unique<cantica::SongSection>(1);
        for (const char* text : {"Amazing grace how sweet the sound", "That saved a wretch like me"}) {
            auto line = std::make_unique<cantica::SongLine>();
            line->setText(vell::VLString(text));
            section->addLine(std::move(line));
        }
        song.addSection(std::move(section));
    }
    song.generateSectionIDs();
    return cantica::SongRef(std::move(song));
}

TEST_F(LeaderWindowsTest, BlockDoubleClickedWhileEditingTheSequenceIsAddedTwice)
{
    WindowRig rig;
    rig.loadSongs({songWithLines("One")});
    auto& songWnd = *rig.windows.songWnd();
    ASSERT_GT(songWnd.getBlockCount(), 0);
    // A point inside the first block.
    CPoint inside;
    bool found = false;
    const CRect client = songWnd.clientRect();
    // Scans the window in steps of 8 by 4 pixels and stops both loops at the first hit, so the
    // test does not depend on font sizes or margins.
    for (int y = 0; y < client.bottom && !found; y += 4)
        for (int x = 0; x < client.right && !found; x += 8)
            if (songWnd.getDisplay().findBlockIndexAt(CPoint(x, y)) == 0)
                inside = CPoint(x, y), found = true;
    ASSERT_TRUE(found);
    rig.live().toggleEditSequence();
    const size_t before = rig.songs().sequence().size();
    // A double click arrives as press, release and then a double click in place of the second
    // press. Press and double click each add the block, so the sequence grows by 2, and the double
    // click must not switch to full screen.
    songWnd.onLeftMouseButton(1, inside);
    songWnd.onLeftMouseButton(0, inside);
    songWnd.onLeftMouseButton(2, inside);
    EXPECT_EQ(rig.songs().sequence().size(), before + 2);
    EXPECT_FALSE(rig.windows.isFullScreen());

    // Leaves editing, so the same double click now has its other meaning.
    rig.live().toggleEditSequence();
    songWnd.onLeftMouseButton(2, inside); // outside editing: full screen
    EXPECT_TRUE(rig.windows.isFullScreen());
    EXPECT_TRUE(rig.windows.widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(rig.windows.widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    rig.windows.toggleFullScreen();
    EXPECT_FALSE(rig.windows.widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(LeaderWindowsTest, EditingTheCurrentSongKeepsItsButtonSelected)
{
    WindowRig rig;
    const vell::VLString file(rig.path("one.song"));
    // The song is written to disk and loaded back, so that it comes from a file, as a song added
    // with addSongFromFile does.
    ASSERT_EQ(cantica::Song(*songWithLines("One")).saveToFile(file, 1), 0);
    cantica::Song fromFile;
    ASSERT_EQ(fromFile.loadFromFile(file), 0);
    rig.dialogs.fileSong = cantica::SongRef(std::move(fromFile));
    rig.songs().addSongFromFile();
    rig.songs().selectSong(0, Remember::no);
    ASSERT_EQ(rig.windows.songList()->getSelectedSong(), 0);
    rig.dialogs.editorChanges = true;
    rig.songs().editSong(0);
    // Shows that the editor was really opened. Without this, the selection check below would also
    // pass if editSong had done nothing.
    ASSERT_EQ(rig.dialogs.editedPaths.size(), 1u);
    EXPECT_EQ(rig.windows.songList()->getSelectedSong(), 0);
}

TEST_F(LeaderWindowsTest, PlacementIsWrittenOnlyByACloseThatWasNotCancelled)
{
    WindowRig rig;
    rig.loadSongs({makeSong("One")});
    // An unmodified set would give the close nothing to ask about, and the Cancel answer would not
    // be used.
    rig.songs().setModified(true);
    const vell::VLString group = rig.windows.placementGroup();
    rig.dialogs.answer = cuecaller::SaveAnswer::Cancel;
    rig.windows.onClose();
    EXPECT_TRUE(rig.windows.hasWindow());
    // The rig removed this group at its start, so the default of -1 coming back means nothing has
    // been written.
    EXPECT_EQ(rig.config.getRegistryInteger(group, vell::VLString("songlistwidth"), -1), -1);

    bool closed = false;
    rig.windows.setClosedHandler([&closed] { closed = true; });
    rig.dialogs.answer = cuecaller::SaveAnswer::No;
    rig.windows.onClose();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(rig.windows.hasWindow());
    // The values are those of an untouched window: the default list width, the width the rig gave
    // it, and 1 for a window that is not maximised.
    EXPECT_EQ(rig.config.getRegistryInteger(group, vell::VLString("songlistwidth"), -1), 200);
    EXPECT_EQ(rig.config.getRegistryInteger(group, vell::VLString("width"), -1), 1200);
    EXPECT_EQ(rig.config.getRegistryInteger(group, vell::VLString("state"), -1), 1);
    EXPECT_EQ(rig.config.getRegistryInteger(group, vell::VLString("tempowidth"), -1), -1) << "never written";
}

} // namespace
