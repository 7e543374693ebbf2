// Joining over loopback: the full sync in the protocol's order for a table of leader states,
// one snapshot per change however many followers join, a change broadcast while a join waits
// for its snapshot arriving once and after the sync, and the owner's window being gone.
#include "leadertestsupport.h"

#include <LeaderSync/leaderprotocol.h>

#include <algorithm>

using namespace leadersync;
using leadertest::Leader;
using leadertest::songText;
using vell::VLMsg;

namespace {

// Action, then 88 and 14 where present (-99 when missing), for comparing whole syncs.
struct Step {
    int32_t action;
    int32_t index;
    int32_t value;
    // Compares all three fields, which lets whole vectors of steps be checked with one EXPECT_EQ.
    bool operator==(const Step&) const = default;
};

// GoogleTest prints values through this operator, so a failed comparison shows the steps in
// readable form.
std::ostream& operator<<(std::ostream& out, const Step& s)
{
    return out << "{" << s.action << ", " << s.index << ", " << s.value << "}";
}

std::vector<Step> steps(const std::vector<VLMsg>& messages)
{
    std::vector<Step> out;
    for (const VLMsg& message : messages) {
        const LeaderMessageReader reader(message);
        // The two reads below leave their target alone when the field is missing, so -99 stays. -1
        // would not do as the mark, since it is a real value: no song selected.
        Step step{reader.action(), -99, -99};
        reader.songIndex(step.index);
        reader.value(step.value);
        out.push_back(step);
    }
    return out;
}

SyncSong song(const char* title, int32_t transpose = 0, int32_t tempo = 0)
{
    return SyncSong{songText(title), transpose, tempo};
}

TEST(FullSync, SendsTheLeadersStateInOrder)
{
    struct Case {
        const char* name;
        // The initialisers follow the member order: songs, selected song, block mode, selected
        // block.
        SyncSnapshot state;
        std::vector<Step> expected;
    } cases[] = {
        {"empty set, nothing selected",
         {},
         {{5, -99, -99}, {7, -99, -99}, {8, -99, -99}, {14, -99, 0}, {3, -99, -1}}},
        {"song mode with a block highlighted: no action 6",
         {{song("A")}, 0, false, 2},
         {{5, -99, -99}, {7, -99, -99}, {1, -99, -99}, {20, 0, 0}, {8, -99, -99}, {14, -99, 0}, {3, -99, 0}}},
        {"block mode with a block",
         {{song("A")}, 0, true, 2},
         {{5, -99, -99}, {7, -99, -99}, {1, -99, -99}, {20, 0, 0}, {8, -99, -99}, {14, -99, 1}, {3, -99, 0},
          {6, -99, 2}}},
        {"block mode, no block selected",
         {{song("A")}, 0, true, -1},
         {{5, -99, -99}, {7, -99, -99}, {1, -99, -99}, {20, 0, 0}, {8, -99, -99}, {14, -99, 1}, {3, -99, 0}}},
        {"three songs, transposes 0/2/0, tempos 0/120/0",
         {{song("A"), song("B", 2, 120), song("C")}, 1, false, -1},
         {{5, -99, -99}, {7, -99, -99}, {1, -99, -99}, {1, -99, -99}, {1, -99, -99}, {4, 1, 2}, {20, 0, 0},
          {20, 1, 120}, {20, 2, 0}, {8, -99, -99}, {14, -99, 0}, {3, -99, 1}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Leader leader;
        leader.state = c.state;
        ASSERT_TRUE(leader.start());
        // The length of the expected list is also the count to wait for. The three-song case gives
        // 12: two opening messages, three songs, one transpose (zeros are skipped), three tempos
        // (zeros are sent) and three closing messages.
        auto follower = leader.join(c.expected.size());
        EXPECT_EQ(steps(follower->messages()), c.expected);
        const auto messages = follower->messages();
        // Each entry's text, in set order.
        size_t entry = 0;
        for (const VLMsg& message : messages) {
            if (LeaderMessageReader(message).action() == ACTION_ADD_SONG) {
                // Guards the songs[entry++] access below, as entry moves on by one with each
                // add-song message.
                ASSERT_LT(entry, c.state.songs.size());
                const vell::VLString* text = LeaderMessageReader(message).songText();
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(*text, *c.state.songs[entry++].text);
            }
        }
    }
}

// The middle entry has a null text and must arrive as an empty song. Were it left out, C would
// move from index 2 to 1 and its tempo would go to the wrong place.
TEST(FullSync, EntryWithoutASongKeepsItsPlace)
{
    Leader leader;
    leader.state.songs = {song("A"), SyncSong{nullptr, 0, 0}, song("C", 0, 90)};
    ASSERT_TRUE(leader.start());
    auto follower = leader.join(10);
    const auto messages = follower->messages();
    // Positions 0 and 1 are the clear and loading messages and 2 is song A, so 3 is the entry
    // without a song.
    ASSERT_EQ(LeaderMessageReader(messages[3]).action(), ACTION_ADD_SONG);
    EXPECT_EQ(*LeaderMessageReader(messages[3]).songText(), vell::VLString());
    // Three songs fill positions 2 to 4 and the tempos 5 to 7, with no transposes between them; 7
    // is therefore the tempo of index 2.
    EXPECT_EQ(steps({messages[7]}), (std::vector<Step>{{20, 2, 90}}));
}

TEST(FullSync, ChangeDuringAJoinArrivesOnceAndAfterTheSync)
{
    Leader leader;
    leader.state.songs = {song("A"), song("B")};
    ASSERT_TRUE(leader.start());
    // Two songs make a sync of 9: two opening messages, two songs, two tempos and three closing
    // messages.
    auto first = leader.join(9);

    // The second follower is accepted; its admission waits in the owner's queue.
    TestFollower second(leader.port());
    ASSERT_TRUE(second.connected());
    // The queue runs only when the test runs it, so from here the second follower stays unadmitted
    // until runUntil below.
    ASSERT_TRUE(leadertest::waitUntil([&] { return leader.owner.pending() > 0; }));
    // The leader selects song 1 meanwhile: its state changes, then it broadcasts.
    leader.state.selectedSong = 1;
    EXPECT_EQ(leader.manager.broadcast(buildLeaderMessage(ACTION_SELECT_SONG, 1, 1)), 1u)
        << "only the admitted follower takes the broadcast";
    // Admission happens now, after the selection changed, so the snapshot for this follower
    // already has song 1 selected.
    ASSERT_TRUE(leader.owner.runUntil([&] { return second.count() >= 9; }));
    // Then a change after the join.
    leader.manager.broadcast(buildLeaderMessage(ACTION_SONG_TEMPO, 0, 100));
    ASSERT_TRUE(second.waitForCount(10));
    // Nine sync messages, then the selection and the tempo as two broadcasts.
    ASSERT_TRUE(first->waitForCount(11));

    const auto got = steps(second.messages());
    ASSERT_EQ(got.size(), 10u);
    // The last sync message. A selection from the sync has no song index, hence -99, while the
    // broadcast one carries 1 there; that is how the checks below tell them apart.
    EXPECT_EQ(got[8], (Step{3, -99, 1})) << "the sync already holds the selection";
    EXPECT_EQ(got[9], (Step{20, 0, 100}));
    EXPECT_EQ(std::count(got.begin(), got.end(), Step{3, 1, 1}), 0) << "the change is not applied twice";
    const auto firstGot = steps(first->messages());
    EXPECT_EQ(firstGot[9], (Step{3, 1, 1}));
    EXPECT_EQ(firstGot[10], (Step{20, 0, 100}));
}

// A snapshot is reused until a broadcast or invalidateSnapshot makes it stale. The counter is
// expected to go 1, 2, 3 as each of these is followed by a join.
TEST(FullSync, FollowersJoiningBetweenChangesShareOneSnapshot)
{
    Leader leader;
    leader.state.songs = {song("A")};
    ASSERT_TRUE(leader.start());
    // A connect-and-close flood costs no snapshot per connection.
    for (int i = 0; i < 30; ++i) {
        TestFollower flood(leader.port(), false);
        ASSERT_TRUE(flood.connected());
        flood.close();
    }
    auto a = leader.join(7);
    auto b = leader.join(7);
    // Waits until the flood's connections are gone and only a and b remain.
    EXPECT_TRUE(leader.owner.runUntil([&] { return leader.manager.connectionCount() == 2; }));
    // One snapshot has served both followers, and the 30 short connections before them added none.
    EXPECT_EQ(leader.snapshotsTaken.load(), 1);

    // The broadcast makes the held snapshot stale, so the join of c takes the second one.
    leader.manager.broadcast(buildLeaderMessage(ACTION_BLACKOUT, 0, 1));
    auto c = leader.join(7);
    EXPECT_EQ(leader.snapshotsTaken.load(), 2);
    // A change the owner does not broadcast still refreshes the picture.
    leader.manager.invalidateSnapshot();
    auto d = leader.join(7);
    EXPECT_EQ(leader.snapshotsTaken.load(), 3);
}

TEST(FullSync, FollowerIsClosedWhenTheOwnersWindowIsGone)
{
    Leader leader;
    ASSERT_TRUE(leader.start());
    // Set before the follower connects, so its admission has no owner to run on.
    leader.owner.setGone();
    TestFollower follower(leader.port());
    ASSERT_TRUE(follower.connected());
    EXPECT_TRUE(follower.waitForClose());
    // The follower is closed without having received even the first message of a sync.
    EXPECT_EQ(follower.count(), 0u);
}

TEST(FullSync, FollowerNotAdmittedInTimeIsClosed)
{
    auto options = leadertest::loopbackOptions();
    // Kept short, as the test has to sit through the whole timeout.
    options.joinTimeoutMs = 200;
    Leader leader(options);
    ASSERT_TRUE(leader.start());
    TestFollower follower(leader.port());
    ASSERT_TRUE(follower.connected());
    // The owner never runs its queue.
    EXPECT_TRUE(follower.waitForClose());
    EXPECT_EQ(follower.count(), 0u);
    // The admission is still queued although its follower has been closed; running it must not
    // bring the follower back into the count.
    leader.owner.runPending(); // a late admission finds nobody waiting
    EXPECT_EQ(leader.manager.followerCount(), 0u);
}

} // namespace
