// The stage screen's rules and controller: the command line, the block a new song starts with,
// the context menu's states, the status texts, and the leader's actions against a recording
// view (block mode, highlights, the leader's key kept, blackout, the menu's switches stored).
#include "../../FollowerCore/tests/followertestsupport.h"

#include <Echoboard/echoboardcontroller.h>
#include <Echoboard/echoboardrules.h>

#include <Hearth/appconfig.h>

#include <gtest/gtest.h>

using namespace echoboard;
using followertest::action;
using followertest::addSong;
using vell::VLString;

TEST(EchoboardCommandLine, TokensSplitAtBlanksAndUnknownOnesIgnored)
{
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> profile;
        std::optional<bool> highlights;
    };
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{"--profile", "Band"}, "Band", std::nullopt},
        {{"--profile Band --highlight-blocks"}, "Band", true},
        {{"--highlight-blocks", "--no-highlight-blocks"}, std::nullopt, false},
        {{"--profile"}, std::nullopt, std::nullopt},
        {{"x", "--profile\tStage\n", "-y"}, "Stage", std::nullopt},
        {{"--profile", "--no-highlight-blocks"}, "--no-highlight-blocks", std::nullopt},
    };
    for (const Case& c : cases) {
        const CommandLine options = parseCommandLine(c.arguments);
        EXPECT_EQ(options.profileName.has_value(), c.profile.has_value());
        if (options.profileName && c.profile) {
            EXPECT_EQ(options.profileName->toUtf8(), *c.profile);
        }
        EXPECT_EQ(options.highlightBlocks, c.highlights);
    }
    EXPECT_TRUE(parseCommandLine(std::vector<std::string>{"--help"}).help);
}

TEST(EchoboardRules, BlockDisplayMenuStatesAndStatusTexts)
{
    EXPECT_EQ(blockForNewSong(true, true), kNoBlockYet);
    EXPECT_EQ(blockForNewSong(true, false), -1);
    EXPECT_EQ(blockForNewSong(false, true), -1);
    EXPECT_EQ(blockForNewSong(false, false), -1);

    struct Case {
        bool blockMode, highlights, leaders;
        MenuState expected;
    };
    const Case cases[] = {
        {false, false, false, {false, false, false, true}},
        {true, false, true, {true, true, false, false}},
        {false, true, true, {true, false, true, true}},
        {true, true, false, {false, true, true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuState(c.blockMode, c.highlights, c.leaders), c.expected);

    EXPECT_EQ(statusText(false, true), VLString("Waiting for connection to leader..."));
    EXPECT_EQ(statusText(true, true), VLString("Loading Song Set..."));
    EXPECT_EQ(statusText(true, false), VLString());
    // A leader without a place for this screen says why until it serves it.
    EXPECT_EQ(statusText(false, false, leadersync::NO_PLACE_HOST_SHARE),
              VLString("The leader has no place for this follower: this computer holds its whole share of the places"));
    EXPECT_EQ(statusText(true, false, leadersync::NO_PLACE_FULL), VLString());
}

namespace {

class RecordingView : public EchoboardView {
public:
    cantica::SongDisplaySettings settings;
    const cantica::Song* song = nullptr;
    int block = -1;
    int highlighted = -1;
    bool blackout = false;
    bool closed = false;

    cantica::SongDisplaySettings& songSettings() override { return settings; }
    void setSong(const cantica::Song* s, int b) override { song = s, block = b; }
    int songBlock() const override { return block; }
    void setSongProfile(cantica::SongDisplayProfile*) override {}
    void showSongBlock(int b) override { block = b; }
    void highlightBlock(int b) override { highlighted = b; }
    void refreshSong() override {}
    void showBlackout(bool on) override { blackout = on; }
    int chooseProfile(const cantica::SongDisplayProfile*) override { return -1; }
    void chooseLeader() override {}
    void closeMain() override { closed = true; }
};

class EchoboardControllerTest : public ::testing::Test {
protected:
    EchoboardControllerTest() { store.removeRegistryKey(group); }
    void leader(int32_t code, int32_t index, int32_t value) { controller.onLeaderMessage(action(code, index, value)); }
    int stored(const char* name) { return store.getRegistryInteger(group, VLString(name), -1); }

    const VLString group{"options/EchoboardTest"};
    util::VLAppConfig store{VLString("EchoboardTest")};
    followercore::FollowerSongSet set;
    RecordingView view;
    EchoboardController controller{set, view, store, group};
};

} // namespace

TEST_F(EchoboardControllerTest, BlockModeShowsNothingUntilTheLeaderSelectsABlock)
{
    store.setRegistryInteger(group, VLString("BlockHighlights"), 1);
    CommandLine options;
    options.highlightBlocks = false;
    controller.readOptions(options);
    EXPECT_FALSE(controller.blockHighlights());
    EXPECT_EQ(stored("BlockHighlights"), 1);    // this run only

    controller.onLeaderMessage(addSong("One"));
    controller.onLeaderMessage(addSong("Two"));
    controller.onCommand(kCmdBlockMode);
    EXPECT_EQ(stored("BlockMode"), 1);
    leader(leadersync::ACTION_SELECT_SONG, 0, 1);
    EXPECT_EQ(view.block, -1);                  // the leader is not in block mode
    leader(leadersync::ACTION_BLOCK_MODE, 0, 1);
    leader(leadersync::ACTION_SELECT_SONG, 0, 0);
    EXPECT_EQ(view.block, kNoBlockYet);
    leader(leadersync::ACTION_SELECT_BLOCK, 0, 2);
    EXPECT_EQ(view.block, 2);
    EXPECT_EQ(view.highlighted, -1);
    // Out of block mode the block is highlighted, when highlights are on.
    controller.onCommand(kCmdBlockMode);
    leader(leadersync::ACTION_SELECT_BLOCK, 0, 3);
    EXPECT_EQ(view.highlighted, -1);
    controller.onCommand(kCmdShowBlockHighlights);
    EXPECT_EQ(stored("BlockHighlights"), 1);
    leader(leadersync::ACTION_SELECT_BLOCK, 0, 3);
    EXPECT_EQ(view.highlighted, 3);
}

TEST_F(EchoboardControllerTest, LeaderActionsKeepTheShownSongAndTheLeadersKey)
{
    controller.onLeaderMessage(addSong("One", "C"));
    controller.onLeaderMessage(addSong("Two", "C"));
    leader(leadersync::ACTION_SELECT_SONG, 0, 1);
    set.entry(1).setCapo(4);
    leader(leadersync::ACTION_TRANSPOSE_SONG, 1, 2);
    EXPECT_EQ(view.song->info().keyName().toUtf8(), "D");
    EXPECT_EQ(set.entry(1).capo(), 4);          // capo and local transpose stay
    controller.onLeaderMessage(leadersync::buildUpdateSong(1, followertest::songText("Two again", "C")));
    EXPECT_EQ(view.song->info().title().toUtf8(), "Two again");
    EXPECT_EQ(view.song->info().keyName().toUtf8(), "D");
    leader(leadersync::ACTION_MOVE_SONG, 1, 0);
    EXPECT_EQ(set.displayedIndex(), 0);
    leader(leadersync::ACTION_SONG_TEMPO, 0, 120); // no metronome: nothing changes
    EXPECT_EQ(set.displayedIndex(), 0);
    leader(leadersync::ACTION_REMOVE_SONG, 0, 0);
    EXPECT_EQ(view.song, nullptr);

    leader(leadersync::ACTION_BLACKOUT, 0, 1);
    EXPECT_TRUE(view.blackout);
    controller.onCommand(kCmdBlockMode);        // any command but 18 ends it
    EXPECT_FALSE(view.blackout);
    controller.onCommand(kCmdExit);
    EXPECT_TRUE(view.closed);
}
