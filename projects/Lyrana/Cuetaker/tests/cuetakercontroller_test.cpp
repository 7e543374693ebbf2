// The musicians' screen's commands, keys and leader actions against a recording view: the key
// table by code, the song stepping keys (Up with no song starts at the last), capo and local
// transpose limits, update mode, block highlights, blackout, tempo, the leader status and the
// control bar layout.
#include "../../FollowerCore/tests/followertestsupport.h"

#include <Cuetaker/controlbarlayout.h>
#include <Cuetaker/cuetakercontroller.h>

#include <Hearth/appconfig.h>
#include <LeaderSync/leaderprotocol.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cuetaker;
using followertest::action;
using followertest::addSong;
using vell::VLString;

namespace {

// Runs the controller without a window: songs and leader actions go in as messages, keys and
// commands as plain calls, and the tests then read the result from the view, the song set and the
// store. The view keeps the last value of most calls and counts refreshes and leader choosers, so
// a test can tell a repeated call from a single one. Its numbers start at -1 because 0 is a real
// value, such as the tempo of a stopped metronome. The key table and the bar layout are plain
// functions and are tested without the fixture.
class RecordingView : public CuetakerView {
public:
    cantica::SongDisplaySettings settings;
    const cantica::Song* song = nullptr;
    int bpm = -1, beats = -1;
    int highlighted = -1;
    int listRefreshes = 0, songRefreshes = 0;
    int selected = -1;
    VLString status;
    bool blackout = false;
    bool followLeader = true;
    bool selectLeaderEnabled = false;
    int leaderChoosers = 0;

    cantica::SongDisplaySettings& songSettings() override { return settings; }
    void setSong(const cantica::Song* s) override { song = s; }
    void setSongProfile(cantica::SongDisplayProfile*) override {}
    void refreshSong() override { ++songRefreshes; }
    void highlightBlock(int block) override { highlighted = block; }
    void setMetronome(int b, int n) override { bpm = b, beats = n; }
    void refreshSongList() override { ++listRefreshes; }
    void selectSongInList(int index) override { selected = index; }
    void updateSongButton(int) override {}
    void setStatus(const VLString& text, bool) override { status = text; }
    void showBlackout(bool on) override { blackout = on; }
    void showUpdateMode(bool on) override { followLeader = on; }
    void enableSelectLeader(bool on) override { selectLeaderEnabled = on; }
    int chooseProfile(const cantica::SongDisplayProfile*) override { return -1; }
    void chooseLeader() override { ++leaderChoosers; }
};

class CuetakerControllerTest : public ::testing::Test {
protected:
    CuetakerControllerTest()
    {
        // Must come before readOptions: the update mode test stores SelectionMode 0 under this
        // key, and a later test would otherwise start without following the leader.
        store.removeRegistryKey(VLString("options/CuetakerTest"));
        // Capo commands and the '.' key work only while the profile shows chords, so the fixture's
        // default profile has them on.
        chords.flags(cantica::SongDisplayProfile::kShowChords);
        controller.readOptions();
        controller.setProfile(&chords);
    }
    void addSongs(int count)
    {
        // Titles count from 0 on each call, whatever the set already holds: after one other song,
        // "Song 0" sits at index 1.
        for (int i = 0; i < count; ++i)
            controller.onLeaderMessage(addSong("Song " + std::to_string(i)));
    }
    void leader(int32_t code, int32_t index, int32_t value) { controller.onLeaderMessage(action(code, index, value)); }
    std::string shownTitle() const { return view.song ? view.song->info().title().toUtf8() : std::string("-"); }

    util::VLAppConfig store{VLString("CuetakerTest")};
    cantica::SongDisplayProfile chords = followertest::capoProfile();
    followercore::FollowerSongSet set;
    RecordingView view;
    // Declared last, since it is built from the set, the view and the store: they exist before it
    // and are destroyed after it.
    CuetakerController controller{set, view, store, VLString("options/CuetakerTest")};
};

} // namespace

TEST(CuetakerKeyTable, OneTableByCodeWithTheSharedCodesKept)
{
    struct Case {
        int code;
        KeyEffect effect;
    };
    // Only the number counts, so a key and a character with the same code share an effect: 40 is
    // both the Down key and '(', 38 both Up and '&', 0x78 both F9 and 'x'. Letters are matched in
    // lower case only, so 'k' transposes and 'K' does nothing.
    const Case cases[] = {
        {27, KeyEffect::ClearSong},      {32, KeyEffect::ShowLeaderSong}, {40, KeyEffect::NextSong},
        {'(', KeyEffect::NextSong},      {38, KeyEffect::PreviousSong},   {'&', KeyEffect::PreviousSong},
        {'1', KeyEffect::SongByDigit},   {'9', KeyEffect::SongByDigit},   {'0', KeyEffect::None},
        {'+', KeyEffect::TransUp},       {'k', KeyEffect::TransUp},       {'-', KeyEffect::TransDown},
        {'m', KeyEffect::TransDown},     {'.', KeyEffect::LocalUp},       {'>', KeyEffect::LocalUp},
        {',', KeyEffect::LocalDown},     {'<', KeyEffect::LocalDown},     {']', KeyEffect::CapoUp},
        {'[', KeyEffect::CapoDown},      {0x78, KeyEffect::ToggleUpdates}, {'x', KeyEffect::ToggleUpdates},
        {0x70, KeyEffect::None},         {'K', KeyEffect::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyEffect(c.code), c.effect) << c.code;
}

TEST_F(CuetakerControllerTest, SongStepKeysWrapAndUpWithNoSongShowsTheLast)
{
    addSongs(4);
    struct Step {
        int code;
        const char* shown;
    };
    // Starts with four songs and none shown. Up goes to the last song, 3, then 2; Down goes back
    // to 3 and '(' wraps to 0, from where '&' wraps to 3 again. After 27 clears the window, Down
    // starts at 0. Digits count from 1, so '3' shows index 2, and '5' has no song and leaves the
    // shown one alone.
    const Step steps[] = {
        {38, "Song 3"}, {38, "Song 2"}, {40, "Song 3"}, {'(', "Song 0"}, {'&', "Song 3"},
        {27, "-"},      {40, "Song 0"}, {27, "-"},      {'3', "Song 2"}, {'5', "Song 2"},
    };
    for (const Step& step : steps) {
        controller.onKeyCode(step.code);
        EXPECT_EQ(shownTitle(), step.shown) << step.code;
    }
}

TEST_F(CuetakerControllerTest, CapoAndLocalTransposeStopAtTheirLimits)
{
    addSongs(1);
    // Both values start one step below their upper limits, 13 and 11, so the first step up reaches
    // the limit and the next ones must change nothing.
    set.entry(0).setCapo(12);
    set.entry(0).setLocalTranspose(10);
    controller.showSong(0);
    struct Step {
        int command; // command, or key code + 10000
        int capo, local;
    };
    const Step steps[] = {
        {kCmdCapoUp, 13, 10},   {kCmdCapoUp, 13, 10},  {']' + 10000, 13, 10}, {kCmdTransUp, 13, 11},
        {'+' + 10000, 13, 11},  {'.' + 10000, 13, 11}, {kCmdCapoDown, 12, 11}, {'<' + 10000, 12, 10},
    };
    for (const Step& step : steps) {
        // The offset keeps key codes and command numbers apart in one column: ']' is 93 and is
        // stored as 10093. It holds as long as the commands used here stay below 10000.
        if (step.command >= 10000)
            controller.onKeyCode(step.command - 10000);
        else
            controller.onCommand(step.command);
        EXPECT_EQ(set.entry(0).capo(), step.capo);
        EXPECT_EQ(set.entry(0).localTranspose(), step.local);
        // The song's entry keeps the value and the view's settings are what the song is drawn
        // with, so each step must change both alike.
        EXPECT_EQ(view.settings.capoPosition(), step.capo);
        EXPECT_EQ(view.settings.localTranspose(), step.local);
    }
    // The lower limit mirrors the upper one: at -11 neither the command nor the 'm' key goes
    // further down.
    set.entry(0).setLocalTranspose(-11);
    controller.onCommand(kCmdTransDown);
    controller.onKeyCode('m');
    EXPECT_EQ(set.entry(0).localTranspose(), -11);
    // A profile without chords: no capo, no '.', but TransUp still works.
    cantica::SongDisplayProfile words = followertest::capoProfile();
    controller.setProfile(&words);
    // The capo is 12 here, one below its limit, so if it stays put the profile is the reason and
    // not the limit.
    const int capo = set.entry(0).capo();
    controller.onCommand(kCmdCapoUp);
    controller.onKeyCode('.');
    EXPECT_EQ(set.entry(0).capo(), capo);
    const int local = set.entry(0).localTranspose();
    controller.onCommand(kCmdTransUp);
    EXPECT_EQ(set.entry(0).localTranspose(), local + 1);
}

TEST_F(CuetakerControllerTest, TheUpdateModeDecidesWhetherTheLeadersSelectionIsShown)
{
    addSongs(5);
    controller.onCommand(kCmdUpdates);
    EXPECT_FALSE(view.followLeader);
    // The default passed is 1, so reading 0 proves that the mode was written to the store.
    EXPECT_EQ(store.getRegistryInteger(VLString("options/CuetakerTest"), VLString("SelectionMode"), 1), 0);
    // The song's index travels in the last argument. With following off, the selection is marked
    // in the list but the song window stays as it was.
    leader(leadersync::ACTION_SELECT_SONG, 0, 3);
    EXPECT_EQ(view.selected, 3);
    EXPECT_EQ(shownTitle(), "-");
    // The space key fetches the leader's song once, without turning following back on.
    controller.onKeyCode(' ');
    EXPECT_EQ(shownTitle(), "Song 3");
    controller.onKeyCode(27);
    controller.onKeyCode('x');   // back to following: the leader's song at once
    EXPECT_TRUE(view.followLeader);
    EXPECT_EQ(shownTitle(), "Song 3");
    leader(leadersync::ACTION_SELECT_SONG, 0, 1);
    EXPECT_EQ(shownTitle(), "Song 1");
    // The leader removes a song before the shown one: the same song stays shown and followed.
    leader(leadersync::ACTION_REMOVE_SONG, 0, 0);
    // Song 1 was at index 1 and moves to 0 when the song before it goes, so the displayed and the
    // leader's index must both shift. The space key then checks that the leader's index still
    // leads to the same song.
    EXPECT_EQ(set.displayedIndex(), 0);
    EXPECT_EQ(set.leaderIndex(), 0);
    controller.onKeyCode(' ');
    EXPECT_EQ(shownTitle(), "Song 1");
    // Removing the shown song empties the window and stops the metronome.
    leader(leadersync::ACTION_REMOVE_SONG, 0, 0);
    EXPECT_EQ(shownTitle(), "-");
    EXPECT_EQ(view.bpm, 0);
}

TEST_F(CuetakerControllerTest, TempoBlockHighlightsAndBlackout)
{
    cantica::Song timed;
    timed.info().setTitle(VLString("Timed"));
    timed.info().setAttribute(VLString("tempo"), VLString("96"));
    timed.info().setAttribute(VLString("timesignature"), VLString("3/4"));
    // The song goes in as its saved XML text, so tempo and time signature have to survive the
    // parsing before the metronome can show 96 and 3.
    controller.onLeaderMessage(
        leadersync::buildAddSong(timed.saveToText(cantica::kSongFileSong, cantica::XmlProlog::write)));
    addSongs(1);
    leader(leadersync::ACTION_SELECT_SONG, 0, 0);
    EXPECT_EQ(view.bpm, 96);
    EXPECT_EQ(view.beats, 3);
    leader(leadersync::ACTION_SONG_TEMPO, 0, 120);
    EXPECT_EQ(view.bpm, 120);
    leader(leadersync::ACTION_SONG_TEMPO, 0, 0);   // back to the song's own
    EXPECT_EQ(view.bpm, 96);
    // The metronome stays at 96, but the 140 is kept with song 1 and takes effect once that song
    // is selected below.
    leader(leadersync::ACTION_SONG_TEMPO, 1, 140); // not the shown song
    EXPECT_EQ(view.bpm, 96);
    leader(leadersync::ACTION_SELECT_SONG, 0, 1);  // no tempo, four beats
    EXPECT_EQ(view.bpm, 140);
    EXPECT_EQ(view.beats, 4);

    leader(leadersync::ACTION_SELECT_BLOCK, 0, 2);
    EXPECT_EQ(view.highlighted, 2);
    leader(leadersync::ACTION_BLACKOUT, 0, 1);
    EXPECT_TRUE(view.blackout);
    controller.onCommand(kCmdBlackout);            // no change while on
    EXPECT_TRUE(view.blackout);
    controller.onCommand(kCmdAppMessage);          // any other command ends it
    EXPECT_FALSE(view.blackout);
    // Blackout is switched on again so that the mouse click has something to end.
    controller.onCommand(kCmdBlackout);
    controller.onLeftMouse();
    EXPECT_FALSE(view.blackout);
    controller.onCommand(kCmdSelectLeader);
    EXPECT_EQ(view.leaderChoosers, 1);
}

TEST_F(CuetakerControllerTest, ConnectionStatusNamesTheLeaderAndKeepsTheSet)
{
    addSongs(2);
    leader(leadersync::ACTION_SELECT_SONG, 0, 1);
    controller.onConnectionChanged(true, VLString("band-pc"));
    EXPECT_EQ(view.status, VLString("Connected to leader band-pc"));
    controller.onConnectionChanged(false);
    EXPECT_EQ(view.status, VLString("Lost connection to leader"));
    EXPECT_EQ(set.size(), 2);
    EXPECT_EQ(shownTitle(), "Song 1");
    // A resync: loading empties the set and suppresses list refreshes until it ends.
    const int refreshes = view.listRefreshes;
    controller.onLeaderMessage(leadersync::buildActionOnly(leadersync::ACTION_LOADING_BEGINS));
    addSongs(3);
    EXPECT_EQ(view.listRefreshes, refreshes);
    controller.onLeaderMessage(leadersync::buildActionOnly(leadersync::ACTION_LOADING_FINISHED));
    EXPECT_EQ(view.listRefreshes, refreshes + 1);
    EXPECT_EQ(view.status, VLString());
    EXPECT_EQ(set.size(), 3);
}

// Only a connection that was up is lost: a leader that only ever refused this follower and then
// went away is waited for again, as Echoboard and Stagemirror do.
TEST_F(CuetakerControllerTest, ALeaderThatOnlyRefusedIsWaitedForOnceItHasGone)
{
    const std::string waiting = "Waiting for connection to leader...";
    const std::string lost = "Lost connection to leader";
    controller.onLeaderRefused(leadersync::NO_PLACE_FULL);
    EXPECT_EQ(view.status.toUtf8(), leadersync::noPlaceText(leadersync::NO_PLACE_FULL).toUtf8());
    // No connection was up before this loss, so the status goes back to waiting instead of
    // reporting a lost leader.
    controller.onConnectionChanged(false);
    EXPECT_EQ(view.status.toUtf8(), waiting);

    controller.onConnectionChanged(true, VLString("band-pc"));
    controller.onConnectionChanged(false);
    EXPECT_EQ(view.status.toUtf8(), lost);
    // Refused on the way back, and that leader went away as well.
    controller.onLeaderRefused(leadersync::NO_PLACE_HOST_SHARE);
    controller.onConnectionChanged(false);
    EXPECT_EQ(view.status.toUtf8(), waiting);
}

TEST(ControlBarLayout, GapsShrinkFirstThenTheButtons)
{
    struct Case {
        int width;
        int gap, buttonWidth;
    };
    // Nine buttons have ten gaps, counting both ends. 780 fits the full 80 and 6 exactly, and
    // extra width, as at 2000, is left unused. At 779 the gap is (779 - 720) / 10, cut to 5. At
    // 749 the gap is already at its minimum of 3, so the width becomes (749 - 30) / 9, cut to 79.
    // At 100 the buttons stop at 40 and run past the right edge.
    const Case cases[] = {
        {9 * 80 + 10 * 6, 6, 80}, {2000, 6, 80}, {9 * 80 + 10 * 6 - 1, 5, 80},
        {9 * 80 + 10 * 3, 3, 80}, {9 * 80 + 10 * 3 - 1, 3, 79}, {100, 3, 40},
    };
    for (const Case& c : cases) {
        const std::vector<CRect> rects = layoutControlBar(9, c.width, 50);
        ASSERT_EQ(rects.size(), 9u);
        EXPECT_EQ(rects[0].left, c.gap) << c.width;
        EXPECT_EQ(rects[0].Width(), c.buttonWidth) << c.width;
        EXPECT_EQ(rects[1].left, c.gap * 2 + c.buttonWidth) << c.width;
        // The buttons are centred in the height: (50 - 42) / 2 = 4.
        EXPECT_EQ(rects[0].top, 4);
        EXPECT_EQ(rects[0].Height(), 42);
    }
}
