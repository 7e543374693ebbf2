// A followed leader's messages mirrored into the leader songs and the playlist's leader items,
// songs that outlive their removal while an item holds them, song files read in memory, the
// leaders list changed on the window thread, Select Leader, the live keys and the command
// dispatch.
#include "app_fixture.h"

#include <Presenter/app/leaderfollower.h>
#include <Presenter/mainwnd/mainwnd.h>

#include <LeaderSync/leaderprotocol.h>
#include <LeaderSync/ui/leaderlistener.h>

#include <Cantica/song.h>
#include <Cantica/songfiletype.h>

#include <desktop/wintypes.h>
#include <vellrt/vlvalue.h>

#include <thread>

using namespace presenter;
using presentertest::AppFixture;
using presentertest::RecordingLiveView;
using presentertest::RecordingPlaylistView;
using vell::VLString;

namespace {

// The result is a complete song file as text, holding nothing but a title. The follower has to
// parse it back into a song, so the title is what the tests use to tell songs apart.
VLString songText(const char* title)
{
    cantica::Song song;
    song.info().setTitle(VLString(title));
    return song.saveToText(cantica::kSongFileSong, cantica::XmlProlog::write);
}

vell::VLMsg addSong(const char* title)
{
    return leadersync::buildAddSong(songText(title));
}

// Drives a Presenter with two recording views in place of real ones: leader messages, keys and
// commands go in, and the tests compare the calls the views noted and the titles left in the
// leader set. The views belong to this class, so they are destroyed before the members of the
// AppFixture base and must be detached in TearDown().
class LeaderTest : public AppFixture {
protected:
    // Builds the application without calling InitInstance(), then attaches the recorders, so tests
    // hand messages straight to the follower. A second call in the same test begins with an empty
    // leader set, which the table test relies on for each of its rows.
    Presenter& follow()
    {
        Presenter& app = build();
        app.setPlaylistView(&playlist);
        app.setLiveView(&live);
        return app;
    }
    void TearDown() override
    {
        // A test can end before follow() has built anything, hence the null check. Detaching comes
        // before the base teardown, while both recorders still exist.
        if (app) {
            app->setPlaylistView(nullptr);
            app->setLiveView(nullptr);
        }
        AppFixture::TearDown();
    }
    // Reads the fixture's app, so follow() must have run. The order is that of the leader set,
    // which lets a test check moves as well as additions and removals.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> result;
        for (int i = 0; i < app->leaderFollower().leaderSongs().size(); ++i)
            result.push_back(RecordingPlaylistView::title(app->leaderFollower().leaderSongs().entry(i).song()));
        return result;
    }

    RecordingPlaylistView playlist;
    RecordingLiveView live;
};

using Calls = std::vector<std::string>;

TEST_F(LeaderTest, SetTransferStoresSongsAndAddsThemWhenItEnds)
{
    Presenter& app = follow();
    // Outside a transfer an added song reaches the playlist at once, recorded as "add Before". The
    // start of the transfer then empties the set without recording a "remove".
    app.leaderFollower().onLeaderMessage(addSong("Before"));
    app.leaderFollower().onLeaderMessage(leadersync::buildActionOnly(leadersync::ACTION_LOADING_BEGINS));
    EXPECT_TRUE(app.leaderFollower().leaderBulk());
    EXPECT_TRUE(titles().empty());
    app.leaderFollower().onLeaderMessage(addSong("One"));
    app.leaderFollower().onLeaderMessage(addSong("Two"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"One", "Two"}));
    // The end of the transfer is reported as a single "sync", however many songs came in; "One"
    // and "Two" get no "add" of their own.
    app.leaderFollower().onLeaderMessage(leadersync::buildActionOnly(leadersync::ACTION_LOADING_FINISHED));
    EXPECT_FALSE(app.leaderFollower().leaderBulk());
    // Only the song added outside the transfer went to the playlist one by one.
    EXPECT_EQ(playlist.calls, (Calls{"add Before", "sync"}));
    // The item of "Before" still holds its song after the transfer emptied the set.
    ASSERT_EQ(playlist.held.size(), 1u);
    EXPECT_EQ(playlist.held[0]->info().title().toUtf8(), "Before");
}

// Each row sends one message to a set of A, B and C and compares both the resulting titles and the
// playlist calls. A message with a missing or out of range field must leave both untouched.
TEST_F(LeaderTest, MessagesChangeTheSetOnlyWithTheirFieldsInRange)
{
    struct Row {
        const char* name;
        vell::VLMsg message;
        std::vector<std::string> titles;
        Calls calls;
    };
    // Valid indexes are 0 to 2, so 3 is the first one out of range. Moving 0 to 2 takes A out and
    // puts it at its final row 2, giving B, C, A. Clearing the songs is told to the playlist one
    // by one, unlike the emptying at the start of a transfer.
    const Row rows[] = {
        {"remove in range", leadersync::buildLeaderMessage(leadersync::ACTION_REMOVE_SONG, 0, 0), {"B", "C"},
         {"remove A"}},
        {"remove out of range", leadersync::buildLeaderMessage(leadersync::ACTION_REMOVE_SONG, 3, 0), {"A", "B", "C"},
         {}},
        {"remove without index", leadersync::buildActionOnly(leadersync::ACTION_REMOVE_SONG), {"A", "B", "C"}, {}},
        {"move", leadersync::buildLeaderMessage(leadersync::ACTION_MOVE_SONG, 0, 2), {"B", "C", "A"}, {}},
        {"move out of range", leadersync::buildLeaderMessage(leadersync::ACTION_MOVE_SONG, 0, 3), {"A", "B", "C"}, {}},
        {"select marks the row", leadersync::buildActionValue(leadersync::ACTION_SELECT_SONG, 1), {"A", "B", "C"},
         {"mark B"}},
        {"select out of range marks nothing", leadersync::buildActionValue(leadersync::ACTION_SELECT_SONG, 7),
         {"A", "B", "C"}, {}},
        {"all removed", leadersync::buildActionOnly(leadersync::ACTION_CLEAR_SONGS), {},
         {"remove A", "remove B", "remove C"}},
        {"changed song replaces its entry and adds none", leadersync::buildUpdateSong(1, songText("B2")),
         {"A", "B2", "C"}, {"replace B2"}},
        {"changed song out of range", leadersync::buildUpdateSong(5, songText("X")), {"A", "B", "C"}, {}},
        {"unknown action", leadersync::buildActionOnly(99), {"A", "B", "C"}, {}},
        {"no message of a leader", vell::VLMsg(1), {"A", "B", "C"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the calls and held items of the previous row. The object stays the same one, so
        // the pointer given to the earlier application remains valid.
        playlist = RecordingPlaylistView();
        Presenter& app = follow();
        for (const char* title : {"A", "B", "C"})
            app.leaderFollower().onLeaderMessage(addSong(title));
        // Forgets the three "add" calls of the preparation, so that only the effect of the row's
        // message is compared.
        playlist.calls.clear();
        app.leaderFollower().onLeaderMessage(row.message);
        EXPECT_EQ(titles(), row.titles);
        EXPECT_EQ(playlist.calls, row.calls);
    }
}

// Takes songs out of the set by removal, replacement, clearing and a new transfer, while the
// playlist's items keep their references.
TEST_F(LeaderTest, RemovedSongsLiveOnInTheItemsThatHoldThem)
{
    Presenter& app = follow();
    app.leaderFollower().onLeaderMessage(addSong("Held"));
    app.leaderFollower().onLeaderMessage(addSong("Other"));
    ASSERT_EQ(playlist.held.size(), 2u);
    app.leaderFollower().onLeaderMessage(leadersync::buildLeaderMessage(leadersync::ACTION_REMOVE_SONG, 0, 0));
    // "Other" moved up to index 0 when "Held" was removed. The item must still read "Other" at the
    // end, so an update has to put a new song into the entry instead of editing the shared one.
    app.leaderFollower().onLeaderMessage(leadersync::buildUpdateSong(0, songText("Other2")));
    app.leaderFollower().onLeaderMessage(leadersync::buildActionOnly(leadersync::ACTION_CLEAR_SONGS));
    app.leaderFollower().onLeaderMessage(leadersync::buildActionOnly(leadersync::ACTION_LOADING_BEGINS));
    EXPECT_EQ(app.leaderFollower().leaderSongs().size(), 0);
    // Read under the address sanitizer: a freed song would be reported here.
    EXPECT_EQ(playlist.held[0]->info().title().toUtf8(), "Held");
    EXPECT_EQ(playlist.held[1]->info().title().toUtf8(), "Other");
}

TEST_F(LeaderTest, SongFileDataIsReadInMemoryAndTransposed)
{
    Presenter& app = follow();
    const std::string utf8 = songText("From file").toUtf8();
    // Here the song travels as the raw bytes of a file in its own field, not as the text that
    // buildAddSong() takes.
    vell::VLMsg message(leadersync::kLeaderMessageId);
    message.add(leadersync::kFieldAction, vell::VLValue(int32_t(leadersync::ACTION_ADD_SONG)));
    message.add(leadersync::kFieldSongFileData, vell::VLValue(vell::VLBytes(utf8.begin(), utf8.end())));
    message.add(leadersync::kFieldValue, vell::VLValue(int32_t(2)));
    app.leaderFollower().onLeaderMessage(message);
    EXPECT_EQ(titles(), (std::vector<std::string>{"From file"}));
    // No temporary file is left behind (TMPDIR is the fixture's own folder).
    EXPECT_TRUE(std::filesystem::is_empty(path_("tmp")));

    // An XML prolog that breaks off, followed by 0xFF, a byte that never occurs in valid UTF-8.
    // The message must be dropped without adding an entry, so the count stays at 1.
    vell::VLMsg garbage(leadersync::kLeaderMessageId);
    garbage.add(leadersync::kFieldAction, vell::VLValue(int32_t(leadersync::ACTION_ADD_SONG)));
    garbage.add(leadersync::kFieldSongFileData, vell::VLValue(vell::VLBytes{'<', '?', 'x', 'm', 'l', 0xFF}));
    app.leaderFollower().onLeaderMessage(garbage);
    EXPECT_EQ(app.leaderFollower().leaderSongs().size(), 1);
}

TEST_F(LeaderTest, SectionMarkFollowsOnlyTheLeadersLiveSong)
{
    Presenter& app = follow();
    app.leaderFollower().onLeaderMessage(addSong("Live"));
    app.leaderFollower().onLeaderMessage(leadersync::buildActionValue(leadersync::ACTION_SELECT_SONG, 0));
    // The leader has chosen a song, but the live view shows none yet, so the section is not
    // marked.
    app.leaderFollower().onLeaderMessage(leadersync::buildActionValue(leadersync::ACTION_SELECT_BLOCK, 2));
    EXPECT_TRUE(live.calls.empty());
    // The live view now holds the very song of the leader's entry, and the same block message
    // takes effect.
    live.song = app.leaderFollower().leaderSongs().entry(0).song();
    app.leaderFollower().onLeaderMessage(leadersync::buildActionValue(leadersync::ACTION_SELECT_BLOCK, 2));
    EXPECT_EQ(live.calls, (Calls{"leader section 2"}));

    // The leader's connection goes down: its mark goes, and a block it sent before choosing
    // its song again after the restart marks nothing.
    app.leaderFollower().onLeaderConnection(false);
    EXPECT_EQ(live.calls, (Calls{"leader section 2", "leader section -1"}));
    app.leaderFollower().onLeaderConnection(true);
    app.leaderFollower().onLeaderMessage(leadersync::buildActionValue(leadersync::ACTION_SELECT_BLOCK, 1));
    EXPECT_EQ(live.calls.back(), "leader section -1");
}

TEST_F(LeaderTest, LeadersChangeOnTheWindowThreadAndSelectLeaderUsesACopy)
{
    Presenter& app = follow();
    app.onCommand(16);
    EXPECT_TRUE(script.shown.empty()) << "no leader known: no dialog";
    const Connection first(VLString("alpha"), VLString("127.0.0.1"), 10700);
    const Connection second(VLString("beta"), VLString("127.0.0.2"), 10700);
    // The calls come from another thread, and "alpha" is announced twice. Joining before the check
    // proves that the calls only queue their change: the list is still empty although all three
    // have returned.
    std::thread advertThread([&] {
        app.addLeader(first);
        app.addLeader(second);
        app.addLeader(first);
    });
    advertThread.join();
    EXPECT_TRUE(app.leaderFollower().leaders().empty()) << "nothing changes until the window thread runs";
    ASSERT_TRUE(desktop::processEventsUntil([&] { return app.leaderFollower().leaders().size() == 2; }, 20000));
    // One "updateControls" is expected for each of the three calls, although the repeated leader
    // adds no entry.
    EXPECT_EQ(std::count(playlist.calls.begin(), playlist.calls.end(), "updateControls"), 3);

    // The answer must be queued before the command opens the dialog. Choice 1 is the second of the
    // two rows, "beta", and its name is what ends up in the configuration.
    script.listChoices.push_back(1);
    app.onCommand(16);
    ASSERT_EQ(script.listRows.size(), 1u);
    EXPECT_EQ(script.listRows[0].size(), 2u);
    EXPECT_EQ(config->getRegistryString(VLString("options/Presenter"), VLString("PreferredCuecaller"), VLString())
                  .toUtf8(),
              "beta");

    // Removal is awaited through the event loop too, just like the additions.
    app.removeLeader(first);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return app.leaderFollower().leaders().size() == 1; }, 20000));
    EXPECT_EQ(app.leaderFollower().leaders().front(), second);
}

TEST_F(LeaderTest, LiveKeysAndCommandsReachTheirViews)
{
    Presenter& app = follow();
    // Digits count from 1 and sections from 0, so '1' gives section 0 and '9' section 8, while '0'
    // does nothing. VK_F1 + 8 is F9, which goes to the playlist and not to the live view; it is
    // the "goLive" that heads the playlist's calls below.
    for (int key : {int(' '), int(VK_DOWN), int(VK_UP), int('1'), int('9'), int('0'), int(VK_F1 + 8)})
        app.onKey(key);
    EXPECT_EQ(live.calls, (Calls{"next", "next", "previous", "section 0 all", "section 8 all"}));
    // The last three ids, 9, 24 and 27, must leave no call in the playlist; the others arrive
    // there as "run" with their own number.
    for (int id : {1, 2, 3, 4, 6, 11, 12, 13, 14, 15, 9, 24, 27})
        app.onCommand(id);
    EXPECT_EQ(playlist.calls, (Calls{"goLive", "run 1", "run 2", "run 3", "run 4", "run 6", "run 11", "run 12",
                                     "run 13", "run 14", "run 15"}));
    playlist.calls.clear();
    // Command 8 looks for a selected row first. F9 above was passed on with no row selected, so
    // that check belongs to the command and not to the key.
    app.onCommand(8);
    EXPECT_TRUE(playlist.calls.empty()) << "Go Live without a selected row";
    playlist.selected = PlaylistItem::create();
    app.onCommand(8);
    EXPECT_EQ(playlist.calls, (Calls{"goLive"}));
}

TEST_F(LeaderTest, TypedCharactersThatShareAKeysNumberAreNotLiveKeys)
{
    Presenter& app = follow();
    MainWnd window(app);
    // "(" is Down's number, "&" Up's and "x" F9's: typed, they must not step or go live.
    for (int character : {int('('), int('&'), int('x'), int('0'), int(' '), int('3')})
        window.onChar(character, 1);
    EXPECT_EQ(live.calls, (Calls{"next", "section 2 all"}));
    EXPECT_TRUE(playlist.calls.empty());
}

} // namespace
