// The song-list followers' steps for each applied leader change, in order, with the follower's
// switches on and off.
#include "followertestsupport.h"

#include <FollowerCore/leaderchange.h>

#include <LeaderSync/leaderprotocol.h>

#include <gtest/gtest.h>

#include <string>

using followercore::FollowerSongSet;
using followercore::SetChange;

namespace {

/* Writes each step as it comes: "show(-1) list song". */
class RecordingFollower : public followercore::SongListFollower {
public:
    // Both switches start on, and the test overwrites them from its row, so a row with false is
    // what exercises the branch that leaves steps out.
    bool follows = true;
    bool highlights = true;
    std::string steps;

    void showSong(int index) override { note("show(" + std::to_string(index) + ")"); }
    void takeTransposedSong(int index) override { note("transposed(" + std::to_string(index) + ")"); }
    void takeUpdatedSong(int index) override { note("updated(" + std::to_string(index) + ")"); }
    void refreshSong() override { note("song"); }
    void refreshSongList() override { note("list"); }
    void markLeaderSong(int index) override { note("mark(" + std::to_string(index) + ")"); }
    void updateSongButton(int index) override { note("button(" + std::to_string(index) + ")"); }
    void highlightBlock(int block) override { note("block(" + std::to_string(block) + ")"); }
    bool followsLeaderSelection() const override { return follows; }
    bool showsBlockHighlights() const override { return highlights; }

private:
    // The blank goes only between steps, never before the first: show(-1) and then list give
    // "show(-1) list". A follower that is asked for nothing keeps an empty string.
    void note(const std::string& step) { steps += steps.empty() ? step : " " + step; }
};

// One row of the table. The fields action, index, value and touchesDisplayed are copied into the
// change, loading prepares the set, follows and highlights set the recorder's switches, and steps
// is the exact text expected.
struct Case {
    const char* name;
    int action;
    // Stands at -1 in the rows whose action concerns the whole set, a block or the program and no
    // single song.
    int index;
    int value;
    // Given by the row and not worked out from the set: the two remove rows both name index 0 and
    // differ in this flag alone, which is what adds show(-1) before the list.
    bool touchesDisplayed;
    bool loading;    // the leader is loading a set
    bool follows;    // the shown song follows the leader's selection
    bool highlights; // block highlights are shown
    // Order counts as well as content, and an empty text demands that no step is taken at all.
    const char* steps;
};

// The leader's selection is entry 1 of three (as apply leaves it for a select of 1).
constexpr Case kCases[] = {
    {"AddRefreshesList", leadersync::ACTION_ADD_SONG, 2, 0, false, false, true, true, "list"},
    {"AddWhileLoadingWaits", leadersync::ACTION_ADD_SONG, 2, 0, false, true, true, true, ""},
    {"RemoveOfOtherKeepsShown", leadersync::ACTION_REMOVE_SONG, 0, 0, false, false, true, true, "list"},
    {"RemoveOfShownClearsIt", leadersync::ACTION_REMOVE_SONG, 0, 0, true, false, true, true, "show(-1) list"},
    {"SelectMarksAndShows", leadersync::ACTION_SELECT_SONG, 1, 1, false, false, true, true, "mark(1) show(1)"},
    {"SelectOnlyMarksWhenNotFollowing", leadersync::ACTION_SELECT_SONG, 1, 1, false, false, false, true,
     "mark(1)"},
    {"TransposeOfOtherUpdatesButton", leadersync::ACTION_TRANSPOSE_SONG, 2, 3, false, false, true, true,
     "button(2)"},
    {"TransposeOfShownRetakesIt", leadersync::ACTION_TRANSPOSE_SONG, 2, 3, true, false, true, true,
     "button(2) transposed(2) song"},
    {"ClearClearsShownAndList", leadersync::ACTION_CLEAR_SONGS, -1, 0, false, false, true, true, "show(-1) list"},
    {"BlockIsHighlighted", leadersync::ACTION_SELECT_BLOCK, -1, 4, false, false, true, true, "block(4)"},
    {"BlockWithoutHighlights", leadersync::ACTION_SELECT_BLOCK, -1, 4, false, false, true, false, ""},
    {"LoadingBeginsClearsShown", leadersync::ACTION_LOADING_BEGINS, -1, 0, false, true, true, true, "show(-1)"},
    {"LoadingFinishedDrawsListAndSong", leadersync::ACTION_LOADING_FINISHED, -1, 0, false, false, true, true,
     "list song"},
    {"MoveRefreshesList", leadersync::ACTION_MOVE_SONG, 0, 2, true, false, true, true, "list"},
    {"UpdateOfOtherRefreshes", leadersync::ACTION_UPDATE_SONG, 0, 0, false, false, true, true, "list song"},
    {"UpdateOfShownRetakesIt", leadersync::ACTION_UPDATE_SONG, 0, 0, true, false, true, true,
     "updated(0) list song"},
    // The program's own actions take no shared step.
    {"BlackoutIsLeftToProgram", leadersync::ACTION_BLACKOUT, -1, 1, false, false, true, true, ""},
    {"TempoIsLeftToProgram", leadersync::ACTION_SONG_TEMPO, 0, 90, true, false, true, true, ""},
    {"BlockModeIsLeftToProgram", leadersync::ACTION_BLOCK_MODE, -1, 1, false, false, true, true, ""},
};

class LeaderChangeTest : public testing::TestWithParam<Case> {};

TEST_P(LeaderChangeTest, TakesTheSharedSteps)
{
    const Case& c = GetParam();
    FollowerSongSet set;
    // The loading state is reached through a real action message on the set. Neither the change
    // nor the recorder is told of it below.
    if (c.loading)
        set.apply(followertest::action(leadersync::ACTION_LOADING_BEGINS, -1, 0), nullptr);
    // Makes Song 0 to Song 2, so the indexes 0 to 2 used in the table are real entries.
    for (int i = 0; i < 3; ++i)
        set.apply(followertest::addSong("Song " + std::to_string(i)), nullptr);
    set.setLeaderIndex(1);
    // Checks the preparation itself. If the set were not in the row's loading state, the test ends
    // here and no misleading difference in the steps is reported.
    ASSERT_EQ(set.isLoading(), c.loading);

    RecordingFollower follower;
    follower.follows = c.follows;
    follower.highlights = c.highlights;
    // The change is filled in by hand and the row's action is never applied to the set. Even in
    // the row that clears the songs the set still holds three, so the steps must follow from the
    // change, the set's state and the switches.
    SetChange change;
    change.action = c.action;
    change.valid = true;
    change.index = c.index;
    change.value = c.value;
    change.touchesDisplayed = c.touchesDisplayed;
    followercore::followLeaderChange(change, set, follower);
    // Comparing the whole text catches a missing, an extra and a misplaced step alike.
    EXPECT_EQ(follower.steps, c.steps);
}

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Actions, LeaderChangeTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
