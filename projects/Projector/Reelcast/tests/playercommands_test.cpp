// The player's rules against a recording stand-in projector on loopback: what each button
// sends in each state and the state it leaves, failed calls that leave the state as the
// Projector confirmed it, and which buttons are enabled in each state.
#include "reelcasttesting.h"

#include <Reelcast/controllers/playercommands.h>
#include <Reelcast/projectorrecord.h>

#include <gtest/gtest.h>

using namespace reelcast;
using reeltest::mediaCalls;
using vell::VLString;

namespace {

// Builds the states on both sides of a comparison. The default path is the same for all, so a
// command that changed the path by mistake would show up as a difference.
PlayerState stateOf(int playState, int volume = 100, bool muted = false, const char* path = "/videos/a.mp4")
{
    PlayerState state;
    state.mediaPath = VLString(path);
    state.playState = playState;
    state.volume = volume;
    state.muted = muted;
    return state;
}

// One row of the table: the command for id is run on before, the stub must have recorded exactly
// calls, and the returned state must equal after.
struct CommandCase {
    const char* name;
    PlayerState before;
    int id;
    std::vector<std::string> calls;
    PlayerState after;
    // As counting starts at 1, the default 0 refuses nothing. With volume, open and play due, a 2
    // refuses the open, and the play is then not sent at all.
    size_t refused = 0; // this request (from 1) is refused by the projector
};

} // namespace

TEST(PlayerCommands, EachButtonSendsItsCommandsAndSetsTheState)
{
    // The play states are -1 before any open, 0 stopped, 1 playing, 2 paused and 3 winding. The
    // state moves on with each confirmed request, not once at the end: pausing while winding sends
    // play and then pause, so if the pause is refused the state is 1, neither the old 3 nor the
    // wanted 2. Rows with empty calls also check that a press without effect sends nothing.
    const CommandCase cases[] = {
        {"play before any open sends only play", stateOf(-1), ID_PLAY, {"play"}, stateOf(1)},
        {"play after open sends volume, path and play", stateOf(0, 40), ID_PLAY,
         {"volume 40", "open /videos/a.mp4", "play"}, stateOf(1, 40)},
        {"play after open while muted sends volume 0", stateOf(0, 40, true), ID_PLAY,
         {"volume 0", "open /videos/a.mp4", "play"}, stateOf(1, 40, true)},
        {"play while paused resumes", stateOf(2), ID_PLAY, {"play"}, stateOf(1)},
        {"pause while playing", stateOf(1), ID_PAUSE, {"pause"}, stateOf(2)},
        {"pause while winding plays first", stateOf(3), ID_PAUSE, {"play", "pause"}, stateOf(2)},
        {"pause while paused does nothing", stateOf(2), ID_PAUSE, {}, stateOf(2)},
        {"pause while stopped does nothing", stateOf(0), ID_PAUSE, {}, stateOf(0)},
        {"stop while playing", stateOf(1), ID_STOP, {"stop"}, stateOf(0)},
        {"stop while stopped does nothing", stateOf(0), ID_STOP, {}, stateOf(0)},
        {"reverse winds", stateOf(1), ID_REVERSE, {"reverse"}, stateOf(3)},
        {"forward winds", stateOf(2), ID_FORWARD, {"forward"}, stateOf(3)},
        {"previous plays", stateOf(3), ID_PREVIOUS, {"previous"}, stateOf(1)},
        {"next plays", stateOf(2), ID_NEXT, {"next"}, stateOf(1)},
        {"forward before any open does nothing", stateOf(-1), ID_FORWARD, {}, stateOf(-1)},
        {"mute at 40 sends 0", stateOf(1, 40), ID_MUTE, {"volume 0"}, stateOf(1, 40, true)},
        {"mute again sends the volume", stateOf(1, 40, true), ID_MUTE, {"volume 40"}, stateOf(1, 40)},
        {"mute at volume 0 does nothing", stateOf(1, 0), ID_MUTE, {}, stateOf(1, 0)},
        {"down from 100 sends 99", stateOf(0, 100), ID_VOLUME_DOWN, {"volume 99"}, stateOf(0, 99)},
        {"down while muted unmutes", stateOf(0, 40, true), ID_VOLUME_DOWN, {"volume 40"}, stateOf(0, 40)},
        {"down at 0 does nothing", stateOf(0, 0), ID_VOLUME_DOWN, {}, stateOf(0, 0)},
        {"up from 99 sends 100", stateOf(0, 99), ID_VOLUME_UP, {"volume 100"}, stateOf(0, 100)},
        {"up at 100 does nothing", stateOf(0, 100), ID_VOLUME_UP, {}, stateOf(0, 100)},
        {"up while muted unmutes", stateOf(0, 40, true), ID_VOLUME_UP, {"volume 40"}, stateOf(0, 40)},
        // A failed call leaves the state as the Projector last confirmed it.
        {"a refused open sends no play and stays stopped", stateOf(0, 40), ID_PLAY,
         {"volume 40", "open /videos/a.mp4"}, stateOf(0, 40), 2},
        {"a refused play stays paused", stateOf(2), ID_PLAY, {"play"}, stateOf(2), 1},
        {"a refused pause after the play leaves playing", stateOf(3), ID_PAUSE, {"play", "pause"}, stateOf(1), 2},
        {"a refused stop keeps playing", stateOf(1), ID_STOP, {"stop"}, stateOf(1), 1},
        {"a refused volume keeps the volume", stateOf(1, 50), ID_VOLUME_UP, {"volume 51"}, stateOf(1, 50), 1},
        {"a refused mute stays unmuted", stateOf(1, 50), ID_MUTE, {"volume 0"}, stateOf(1, 50), 1},
    };
    for (const CommandCase& c : cases) {
        // A new stub for each row, so that the recorded calls and the number of the refused
        // request both start afresh.
        StubProjector stub;
        stub.refuseRequest(c.refused);
        ProjectorRecord record(VLString("localhost"), stub.port());
        // Without a connection nothing would reach the stub and the rows would fail for the wrong
        // reason, so the test ends here.
        ASSERT_TRUE(record.reconnect()) << c.name;
        // The command starts from the state passed in, not from record.player, so a row needs no
        // setup on the record.
        const PlayerState after = runPlayerCommand(record, c.before, c.id);
        // The whole list is compared, so an extra command or a changed order fails as well as a
        // missing one.
        EXPECT_EQ(mediaCalls(stub), c.calls) << c.name;
        EXPECT_EQ(after, c.after) << c.name;
    }
}

TEST(PlayerCommands, OpenStopsARunningPlayerFirstAndTakesTheChosenFile)
{
    StubProjector stub;
    ProjectorRecord record(VLString("localhost"), stub.port());
    ASSERT_TRUE(record.reconnect());
    PlayerState state = stateOf(1);
    // stopForOpen changes the state in place, and its result says whether the opening may go on.
    ASSERT_TRUE(stopForOpen(record, state));
    EXPECT_EQ(mediaCalls(stub), (std::vector<std::string>{"stop"}));
    EXPECT_EQ(state.playState, 0);
    // Choosing a file only changes the state. The count of one command further down shows that
    // nothing was sent for it; the path goes out with the next play.
    chooseFile(state, VLString("/videos/b.avi"));
    EXPECT_EQ(state, stateOf(0, 100, false, "/videos/b.avi"));

    // With nothing opened there is nothing to stop: the result is still true, and no command is
    // sent.
    PlayerState fresh = stateOf(-1);
    EXPECT_TRUE(stopForOpen(record, fresh)) << "nothing to stop";
    EXPECT_EQ(mediaCalls(stub).size(), 1u);

    // The stop above was request 1 and the fresh state sent none, so the next stop is request 2.
    stub.refuseRequest(2);
    PlayerState playing = stateOf(1);
    EXPECT_FALSE(stopForOpen(record, playing)) << "a failed stop shows no dialog";
    // The refused stop leaves the state at playing, as the projector never confirmed anything
    // else.
    EXPECT_EQ(playing.playState, 1);
}

TEST(PlayerCommands, ButtonsAreEnabledByTheState)
{
    // play, pause, stop, reverse, previous, next, forward, open, mute, down, up
    struct EnableCase {
        int playState;
        int volume;
        // The first character belongs to id 3 (play) and the last to id 13 (up). In "01111110110",
        // playing at volume 100, play and open are off because of the state, and up is off because
        // the volume is at its upper end. At volume 0 it is down that is off.
        const char* enabled; // ids 3 .. 13, '1' enabled
    } cases[] = {
        {-1, 50, "10000001111"}, {0, 50, "10000001111"}, {1, 50, "01111110111"},
        {2, 50, "10111110111"},  {3, 50, "11111110111"}, {1, 100, "01111110110"},
        {0, 0, "10000001101"},
    };
    for (const EnableCase& c : cases) {
        const PlayerState state = stateOf(c.playState, c.volume);
        // Takes a pointer so that null can stand for having no record, which is checked at the end
        // of the test.
        const ButtonStates buttons = buttonStatesFor(&state);
        // The buttons are gathered into one string, so a failure shows the whole row and not just
        // a single button.
        std::string shown;
        for (int id = kFirstPlayerButton; id <= kLastPlayerButton; ++id)
            shown += buttons.isEnabled(id) ? '1' : '0';
        EXPECT_EQ(shown, c.enabled) << "state " << c.playState << " volume " << c.volume;
        EXPECT_FALSE(buttons.muteSelected);
    }
    // The rows above are all unmuted and expect muteSelected to be false; this is the opposite
    // case.
    const PlayerState muted = stateOf(1, 40, true);
    EXPECT_TRUE(buttonStatesFor(&muted).muteSelected);
    const ButtonStates none = buttonStatesFor(nullptr);
    for (int id = kFirstPlayerButton; id <= kLastPlayerButton; ++id)
        EXPECT_FALSE(none.isEnabled(id)) << "without a record every player button is off: " << id;
}

TEST(PlayerCommands, StateTexts)
{
    // Winding (3) has no text of its own and shares this one, so the text alone does not tell the
    // two states apart.
    EXPECT_EQ(playStateText(-1), VLString("Ready"));
    EXPECT_EQ(playStateText(0), VLString("Stopped"));
    EXPECT_EQ(playStateText(1), VLString("Playing"));
    EXPECT_EQ(playStateText(2), VLString("Paused"));
    EXPECT_EQ(playStateText(3), VLString("Ready"));
}
