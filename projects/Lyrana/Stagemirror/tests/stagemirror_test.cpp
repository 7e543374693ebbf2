// The words follower offscreen: the leader's messages through the window, the song list's marks
// through every refresh and its width in a fresh home, auto-save of a set with cancelled
// options, the clipboard text, the menu's rules and the closed window ending the program.
#include <Stagemirror/stagemirrorapp.h>

#include "followertestsupport.h"
#include "programclose.h"
#include "refreshmarks.h"

#include <FollowerCore/advertlistener.h>
#include <FollowerCore/followersongset.h>
#include <LeaderSync/ui/leaderlistener.h>

#include <Cantica/song.h>
#include <Cantica/songline.h>
#include <Cantica/songsection.h>
#include <Hearth/appconfig.h>
#include <desktop/testing/qtapptest.h>

#include <QMenu>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

using namespace stagemirror;
using vell::VLString;
namespace fs = std::filesystem;

namespace {

// Runs the whole program without a leader, on a store of the tests' own and a temporary folder.
// send() hands messages straight to the main window, and the tests read the effect from the
// controller, the song set, the button list and the saved files. The fixture has to write its
// settings before start, and its destructor ends the program while folder and store still exist.
// closedPort asks the system for a free port by listening on port 0 and returns its number; the
// socket lives only for that call.
int closedPort()
{
    vell::VLTcpSocket probe;
    probe.listen(VLString("127.0.0.1"), 0);
    return probe.localPort();
}

class StagemirrorTest : public desktop::testing::QtAppTest {
protected:
    StagemirrorTest()
    {
        // Values stored by an earlier test or run would otherwise decide how this one starts.
        store.removeRegistryKey(VLString("options/Stagemirror"));
        store.removeRegistryKey(VLString("windows/Stagemirror"));
        store.setRegistryInteger(VLString(followercore::AdvertListener::kSettingsGroup),
                                 VLString(followercore::AdvertListener::kPortSetting), closedPort());
        store.setRegistryInteger(VLString("options/Stagemirror"), VLString("AutoSave"), 1);
        store.setRegistryString(VLString("options/Stagemirror"), VLString("AutoSaveFolder"),
                                VLString(folder.path().toStdString()));
        app = std::make_unique<StagemirrorApp>(store, VLString("StagemirrorTest-{instances}"));
        // EXPECT rather than ASSERT, because the fatal form returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(app->start(CommandLine{}, false));
    }
    ~StagemirrorTest() override
    {
        // Also runs after a test that has called ExitInstance itself, so a second call has to be
        // harmless.
        app->ExitInstance();
        app.reset();
    }
    void send(const vell::VLMsg& message)
    {
        // The address is enough because this is a direct call: a temporary passed to send() lives
        // until it returns. A posted message would outlive it.
        app->mainWnd()->onSentMessage(LeaderListener::kMsgLeaderMessage, 0, reinterpret_cast<LPARAM>(&message));
    }
    size_t savedFiles() const
    {
        size_t count = 0;
        // The bool adds 1 for a regular file and 0 for anything else.
        for (const auto& entry : fs::directory_iterator(folder.path().toStdString()))
            count += entry.is_regular_file();
        return count;
    }

    QTemporaryDir folder;
    util::VLAppConfig store{VLString("StagemirrorTest")};
    // Declared last because it works on the store above, which must outlive it.
    std::unique_ptr<StagemirrorApp> app;
};

} // namespace

TEST_F(StagemirrorTest, FollowsTheSetAndSavesEachSongOnce)
{
    StagemirrorController& controller = app->mainWnd()->controller();
    ASSERT_TRUE(controller.autoSaver().isOn());
    send(followertest::addSong("Holy", "D"));
    send(followertest::addSong("Holy", "E"));
    send(followertest::addSong("Grace", "G"));
    // Two songs share a title and still count as two files.
    EXPECT_EQ(savedFiles(), 3u);
    send(followertest::action(leadersync::ACTION_SELECT_SONG, 0, 1));
    ASSERT_NE(controller.currentSong(), nullptr);
    EXPECT_EQ(controller.currentSong()->info().title(), VLString("Holy"));
    EXPECT_EQ(app->songSet().displayedIndex(), 1);

    // The shown song moves with its entry; removing it clears the window.
    send(followertest::action(leadersync::ACTION_MOVE_SONG, 1, 2));
    // The set was Holy D, Holy E, Grace with entry 1 shown; the move makes it Holy D, Grace, Holy
    // E, so the same song is now entry 2.
    EXPECT_EQ(app->songSet().displayedIndex(), 2);
    send(followertest::action(leadersync::ACTION_REMOVE_SONG, 0, 0));
    // With Holy D gone the set is Grace, Holy E, and the shown song slides from 2 to 1 without
    // being chosen again.
    EXPECT_EQ(app->songSet().displayedIndex(), 1);
    EXPECT_EQ(controller.currentSong(), app->songSet().song(1));
    send(followertest::action(leadersync::ACTION_REMOVE_SONG, 1, 0));
    EXPECT_EQ(controller.currentSong(), nullptr);
    EXPECT_EQ(app->songSet().displayedIndex(), -1);

    // Options opened and cancelled: the files go and the set is saved anew.
    int dialogs = 0;
    // Stands in for the dialog; false is the answer of a cancelled one.
    app->mainWnd()->optionsDialog = [&](AutoSaveOptions&) {
        ++dialogs;
        return false;
    };
    app->mainWnd()->onCommand(MainWnd::kCmdOptions);
    EXPECT_EQ(dialogs, 1);
    // The removals above deleted no files, so three were there before the command. Only Grace is
    // still in the set to be saved again.
    EXPECT_EQ(savedFiles(), 1u) << "the one song left in the set";

    // A new set deletes the previous set's files.
    send(followertest::action(leadersync::ACTION_LOADING_BEGINS, 0, 0));
    EXPECT_EQ(savedFiles(), 0u);
    send(followertest::addSong("Opening", "C"));
    send(followertest::action(leadersync::ACTION_LOADING_FINISHED, 0, 0));
    // The song was saved when it was added; the end of loading writes no second file.
    EXPECT_EQ(savedFiles(), 1u);
    // Auto-save switched off deletes them; on again saves the set.
    app->mainWnd()->onCommand(MainWnd::kCmdAutoSave);
    EXPECT_EQ(savedFiles(), 0u);
    app->mainWnd()->onCommand(MainWnd::kCmdAutoSave);
    EXPECT_EQ(savedFiles(), 1u);
    // Called here rather than left to the destructor so that the folder can still be looked at
    // afterwards.
    app->ExitInstance();
    EXPECT_EQ(savedFiles(), 0u) << "exit deletes the set's files";
}

TEST_F(StagemirrorTest, ClipboardTextIsUnicodeWithLineFeeds)
{
    cantica::Song song;
    auto section = std::make_unique<cantica::SongSection>();
    // The dash and the omega are outside Latin-1, so a detour through a one-byte character set
    // would lose them.
    for (const char* words : {"Grüße – Ωmega", "second line"}) {
        auto line = std::make_unique<cantica::SongLine>();
        line->setText(VLString(words));
        section->addLine(std::move(line));
    }
    song.addSection(std::move(section));
    const std::string text = StagemirrorController::clipboardText(song).toUtf8();
    EXPECT_NE(text.find("Grüße – Ωmega\nsecond line"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);

    std::vector<VLString> copied;
    // Collects the copies in the test, where they can be counted.
    app->mainWnd()->clipboardSink = [&](const VLString& copy) { copied.push_back(copy); };
    app->mainWnd()->onCommand(MainWnd::kCmdCopyText); // no song shown: nothing
    EXPECT_TRUE(copied.empty());
    send(followertest::addSong("Grace", "G"));
    // The copy command takes the controller's current song, so one has to be shown first.
    app->mainWnd()->controller().showSong(0);
    app->mainWnd()->onCommand(MainWnd::kCmdCopyText);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0].toUtf8().find("Hallelujah to the king"), std::string::npos);
}

TEST_F(StagemirrorTest, TheMenuOpensOnlyWhileConnectedAndNotLoading)
{
    EXPECT_EQ(app->mainWnd()->makeContextMenu(), nullptr) << "not connected";
    // The arguments are connected and loading. The third one below gives a reason that replaces
    // the waiting text.
    EXPECT_EQ(WordsSongWnd::statusText(false, false), VLString("Waiting for connection to leader..."));
    EXPECT_EQ(WordsSongWnd::statusText(true, true), VLString("Loading Song Set..."));
    EXPECT_TRUE(WordsSongWnd::statusText(true, false).isEmpty());
    EXPECT_EQ(WordsSongWnd::statusText(false, false, leadersync::NO_PLACE_FULL),
              VLString("The leader has no place for this follower: every place is taken"));
}

TEST_F(StagemirrorTest, ClosingTheMainWindowEndsTheProgram)
{
    EXPECT_EQ(followertest::closeMainWindowAndRun(*app), 0);
    EXPECT_TRUE(app->listener().stopped());
    EXPECT_FALSE(app->mainWnd()->hasWindow());
    // The constructor removed this group, so a width above 0 must have been stored during this
    // run.
    EXPECT_GT(store.getRegistryInteger(VLString("windows/Stagemirror"), VLString("width"), 0), 0);
}

TEST_F(StagemirrorTest, TheLeadersMarkAndTheShownSongStayThroughEveryRefresh)
{
    MainWnd& main = *app->mainWnd();
    const followercore::FollowerSongSet& set = app->songSet();
    // Every case first rebuilds the same start, four songs with the leader on entry 1, so no case
    // depends on the one before.
    for (const followertest::RefreshCase& c : followertest::refreshCases()) {
        SCOPED_TRACE(c.name);
        for (const vell::VLMsg& message : followertest::fourSongsLeaderOnSecond())
            send(message);
        // Shows entry 2 while the leader stays on 1. With the two indexes different, code that
        // marks the shown song instead of the leader's fails.
        main.onCommand(1000 + 2);
        // Fatal checks: if the start is wrong, the results after the refresh would say nothing.
        ASSERT_EQ(set.leaderIndex(), 1);
        ASSERT_EQ(set.displayedIndex(), 2);
        followertest::expectMarkedAlone(main.songList(), 1);

        // A case without messages stands for the lost connection, which also makes the list
        // afresh.
        if (c.messages.empty())
            main.onSentMessage(LeaderListener::kMsgConnectionState, 0, 0);
        for (const vell::VLMsg& message : c.messages)
            send(message);
        EXPECT_EQ(set.leaderIndex(), c.leader);
        EXPECT_EQ(set.displayedIndex(), c.displayed);
        // One button for each song shows that the refresh left no old buttons behind and dropped
        // none.
        EXPECT_EQ(main.songList().getButtonCount(), set.size());
        followertest::expectMarkedAlone(main.songList(), c.leader);
    }
}

TEST_F(StagemirrorTest, AFreshHomeStartsTheListAtItsDefaultWidthAndStoresIt)
{
    // The constructor removed the stored window values, so 200 is the program's own default here.
    EXPECT_EQ(app->mainWnd()->songList().size().cx, 200);
    EXPECT_EQ(followertest::closeMainWindowAndRun(*app), 0);
    // The fallback of 0 tells a stored 200 from a value that was never written.
    EXPECT_EQ(store.getRegistryInteger(VLString("windows/Stagemirror"), VLString("songlistwidth"), 0), 200);
}
