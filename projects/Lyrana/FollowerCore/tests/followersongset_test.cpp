// The follower's song set under leader messages: positions kept by placeholders, indexes that
// follow their entries, the leader's key kept through updates, songs read from bytes in memory,
// the caps, and random message sequences that must leave every index valid.
#include "followertestsupport.h"

#include <FollowerCore/followersongset.h>
#include <FollowerCore/statetrace.h>

#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <limits>
#include <random>

using followercore::FollowerSongSet;
using followercore::SetChange;
using followertest::action;
using followertest::addSong;
using vell::VLString;

namespace {

// Drives a FollowerSongSet with leader messages and checks that its entries stay aligned with the
// leader's list. Most tests build messages with the support helpers, apply them in order, and then
// read back indexes, titles, keys and capo values; one sends its messages through a real socket
// pair first. A display profile is passed where capo and transposition defaults matter, and null
// elsewhere. Tables of cases cover the index arithmetic and the file formats, and a seeded random
// run covers mixed sequences.
FollowerSongSet setOf(int count)
{
    FollowerSongSet set;
    for (int i = 0; i < count; ++i)
        set.apply(addSong("Song " + std::to_string(i)), nullptr);
    return set;
}

/* The messages as a follower receives them: sent by a leader's socket and read back over a
 * real loopback connection. */
std::vector<vell::VLMsg> overLoopback(const std::vector<vell::VLMsg>& sent)
{
    vell::VLTcpSocket listening;
    std::vector<vell::VLMsg> received;
    if (listening.listen(VLString("127.0.0.1"), 0) != VL_STATUS_SUCCESS)
        return received;
    auto* leaderEnd = new vell::VLTcpSocket;
    auto* followerEnd = new vell::VLTcpSocket;
    vell::VLMsgSocket follower(followerEnd, true);
    vell::VLMsgSocket leader(leaderEnd, true);
    // Connecting before accepting works in a single thread because the system completes the
    // connection in the listening socket's queue.
    if (followerEnd->connect(VLString("127.0.0.1"), listening.localPort(), 10000) != VL_STATUS_SUCCESS
        || listening.accept(*leaderEnd, 10000) != VL_STATUS_SUCCESS)
        return received;
    // Each message is read back before the next is sent, so one thread can play both ends without
    // filling the socket buffers. A failure ends the loop and returns what has arrived so far,
    // which is why the caller checks the count.
    for (const vell::VLMsg& message : sent) {
        vell::VLMsg got;
        if (leader.send(message) != VL_STATUS_SUCCESS || follower.receive(got, 10000) != VL_STATUS_SUCCESS)
            break;
        received.push_back(std::move(got));
    }
    return received;
}

std::string titleAt(const FollowerSongSet& set, int i)
{
    // A null song, as a placeholder has, shows as "-", so a test can compare titles without a
    // check of its own.
    const cantica::Song* song = set.song(i);
    return song ? song->info().title().toUtf8() : std::string("-");
}

} // namespace

TEST(FollowerSongSetTest, DisplayedAndLeaderIndexesFollowTheirEntriesThroughRemoveAndMove)
{
    struct Case {
        const char* name;
        int32_t code, index, value;
        int displayedBefore, displayedAfter;
    };
    // For a move, index is the source and value the entry's final position. With entry 2 shown,
    // moving 0 to 3 takes one from before it, giving 1; moving 4 to 1 puts one before it, giving
    // 3. Landing on its position pushes it towards the gap: 0 to 2 gives 1, 4 to 2 gives 3.
    // Removing the shown entry gives -1, not a neighbour. Position 5 is past the end of five
    // entries, so that move leaves the index alone.
    const Case cases[] = {
        {"remove before", leadersync::ACTION_REMOVE_SONG, 0, 0, 2, 1},
        {"remove the shown", leadersync::ACTION_REMOVE_SONG, 2, 0, 2, -1},
        {"remove after", leadersync::ACTION_REMOVE_SONG, 3, 0, 2, 2},
        {"remove the last shown", leadersync::ACTION_REMOVE_SONG, 4, 0, 4, -1},
        {"move the shown down", leadersync::ACTION_MOVE_SONG, 2, 4, 2, 4},
        {"move the shown up", leadersync::ACTION_MOVE_SONG, 2, 0, 2, 0},
        {"move one from above past it", leadersync::ACTION_MOVE_SONG, 0, 3, 2, 1},
        {"move one from below before it", leadersync::ACTION_MOVE_SONG, 4, 1, 2, 3},
        {"move one from above onto it", leadersync::ACTION_MOVE_SONG, 0, 2, 2, 1},
        {"move one from below onto it", leadersync::ACTION_MOVE_SONG, 4, 2, 2, 3},
        {"move elsewhere", leadersync::ACTION_MOVE_SONG, 3, 4, 1, 1},
        {"move to past the end", leadersync::ACTION_MOVE_SONG, 1, 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowerSongSet set = setOf(5);
        // Both indexes start on the same entry, so one expected number checks that they are
        // adjusted alike.
        set.setDisplayedIndex(c.displayedBefore);
        set.setLeaderIndex(c.displayedBefore);
        const std::string shown = titleAt(set, c.displayedBefore);
        set.apply(action(c.code, c.index, c.value), nullptr);
        EXPECT_EQ(set.displayedIndex(), c.displayedAfter);
        EXPECT_EQ(set.leaderIndex(), c.displayedAfter);
        // The title shows that the index still means the same song, which the number alone would
        // not prove; at -1 there is no song to compare.
        if (c.displayedAfter >= 0) {
            EXPECT_EQ(titleAt(set, set.displayedIndex()), shown);
        }
    }
}

TEST(FollowerSongSetTest, SongsThatDoNotLoadKeepTheirPlaceAsEmptyEntries)
{
    FollowerSongSet set;
    set.apply(addSong("First"), nullptr);
    vell::VLMsg broken(leadersync::kLeaderMessageId);
    broken.add(leadersync::kFieldAction, int32_t(leadersync::ACTION_ADD_SONG))
        .add(leadersync::kFieldSongText, VLString("<?xml version=\"1.0\"?><song><unclosed"));
    const SetChange change = set.apply(broken, nullptr);
    // The message counts as valid although its song is broken, because it still adds an entry.
    EXPECT_TRUE(change.valid);
    set.apply(addSong("Third"), nullptr);
    ASSERT_EQ(set.size(), 3);
    EXPECT_TRUE(set.isPlaceholder(1));
    // size() counts places and songCount() loaded songs, so they differ by the one placeholder.
    EXPECT_EQ(set.songCount(), 2);
    // The leader's index 2 is still the third song.
    set.apply(action(leadersync::ACTION_SELECT_SONG, 0, 2), nullptr);
    // The selection is read from the message's value, 2, and not from its index field, 0. Had the
    // broken song been dropped, "Third" would sit at 1 and the leader's number would miss it.
    EXPECT_EQ(titleAt(set, set.leaderIndex()), "Third");
    // An add without any song is no entry at all, as on the leader.
    set.apply(leadersync::buildActionOnly(leadersync::ACTION_ADD_SONG), nullptr);
    EXPECT_EQ(set.size(), 3);
}

TEST(FollowerSongSetTest, AnUpdateKeepsTheKeyTheLeaderTransposedTo)
{
    const cantica::SongDisplayProfile profile = followertest::capoProfile();
    FollowerSongSet set;
    set.apply(addSong("Amazing", "C"), &profile);
    set.apply(action(leadersync::ACTION_TRANSPOSE_SONG, 0, 2), &profile);
    ASSERT_EQ(set.song(0)->info().keyName().toUtf8(), "D");
    // Set after the transposition, since one from the leader resets capo and local transposition.
    // The profile would give 1 and -1 for C, or 3 and -3 for D, so 5 and 3 cannot come from its
    // defaults.
    set.entry(0).setCapo(5);
    set.entry(0).setLocalTranspose(3);
    set.entry(0).tempo(96);
    set.apply(leadersync::buildUpdateSong(0, followertest::songText("Amazing grace", "C")), &profile);
    EXPECT_EQ(set.song(0)->info().title().toUtf8(), "Amazing grace");
    // The new text is in C again; the remembered two semitones must be applied to it to reach D.
    EXPECT_EQ(set.song(0)->info().keyName().toUtf8(), "D");
    EXPECT_EQ(set.leaderTranspose(0), 2);
    EXPECT_EQ(set.entry(0).capo(), 5);
    EXPECT_EQ(set.entry(0).localTranspose(), 3);
    EXPECT_EQ(set.entry(0).tempo(), 96);
    // A second transposition adds up.
    set.apply(action(leadersync::ACTION_TRANSPOSE_SONG, 0, -1), &profile);
    set.apply(leadersync::buildUpdateSong(0, followertest::songText("Amazing grace", "C")), &profile);
    // 2 - 1 leaves one semitone in total, which takes the fresh C to C#.
    EXPECT_EQ(set.song(0)->info().keyName().toUtf8(), "C#");
}

TEST(FollowerSongSetTest, TranspositionsOfAnySizeFromTheNetworkWrapToTheSameKey)
{
    // A leader may send any 32-bit transposition; twelve semitones are the same key, so the
    // song ends where the remainder takes it, however large the numbers are.
    const int32_t most = std::numeric_limits<int32_t>::max();
    const int32_t least = std::numeric_limits<int32_t>::min();
    vell::VLMsg addTransposed = addSong("Added", "D");
    // The value field of an add message is a transposition that applies from the start.
    addTransposed.add(leadersync::kFieldValue, most);
    const std::vector<vell::VLMsg> received = overLoopback({
        addSong("Large", "D"),
        action(leadersync::ACTION_TRANSPOSE_SONG, 0, most),
        action(leadersync::ACTION_TRANSPOSE_SONG, 0, most),
        action(leadersync::ACTION_TRANSPOSE_SONG, 0, least),
        addTransposed,
        leadersync::buildUpdateSong(0, followertest::songText("Large again", "D")),
    });
    // Later checks index into the results of all six messages, so a short list must stop the test
    // here.
    ASSERT_EQ(received.size(), 6u);
    const cantica::SongDisplayProfile profile = followertest::capoProfile();
    FollowerSongSet set;
    for (const vell::VLMsg& message : received)
        EXPECT_TRUE(set.apply(message, &profile).valid) << followercore::StateTrace::describeMessage(message);
    // 2 * (2^31 - 1) - 2^31 is 6 in twelve, and 2^31 - 1 is 7.
    FollowerSongSet small;
    small.apply(addSong("Large", "D"), &profile);
    small.apply(action(leadersync::ACTION_TRANSPOSE_SONG, 0, 6), &profile);
    EXPECT_EQ(set.song(0)->info().title().toUtf8(), "Large again");
    EXPECT_EQ(set.song(0)->info().keyName().toUtf8(), small.song(0)->info().keyName().toUtf8());
    // Adding 12 first lets the stored remainder be either 6 or -6, which are the same key.
    EXPECT_EQ((set.leaderTranspose(0) + 12) % 12, 6);
    // D is key 2, and 2 + 7 is 9, which is A.
    EXPECT_EQ(set.song(1)->info().keyName().toUtf8(), "A");
}

TEST(FollowerSongSetTest, CapoDefaultsComeFromTheUntransposedKeyOfAReceivedSong)
{
    const cantica::SongDisplayProfile profile = followertest::capoProfile();
    FollowerSongSet set;
    vell::VLMsg message = addSong("Shout", "D");
    // Three semitones up from D is F, key 5. Defaults taken from that key would be 6 and -6, so
    // the 3 and -3 below show that the key before transposition was used.
    message.add(leadersync::kFieldValue, int32_t(3));
    set.apply(message, &profile);
    EXPECT_EQ(set.song(0)->info().keyName().toUtf8(), "F");
    EXPECT_EQ(set.entry(0).capo(), 3);          // D is key 2
    EXPECT_EQ(set.entry(0).localTranspose(), -3);
    // The leader's transposition of a shown song resets them for the new key (Cuetaker's way).
    set.apply(action(leadersync::ACTION_TRANSPOSE_SONG, 0, 1), &profile);
    EXPECT_EQ(set.entry(0).capo(), 7);          // F# is key 6
}

TEST(FollowerSongSetTest, SongFileBytesAreReadInMemory)
{
    const std::string xml = followertest::songText("From bytes", "G").toUtf8();
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    };
    const std::string utf16 = [] {
        // The two bytes are the little-endian UTF-16 mark; the loop then follows each ASCII
        // character with a zero byte to make one code unit.
        std::string out("\xFF\xFE", 2);
        for (char c : std::string("Plain words\r\nsecond line\r\n")) {
            out += c;
            out += '\0';
        }
        return out;
    }();
    // The blank lines before the declaration must be cut before parsing, or the XML would be read
    // as lyrics. The last case has one byte after the mark, half a code unit, so decoding has to
    // fail.
    const Case cases[] = {
        {"xml", xml, true},
        {"xml after blank lines", "\n\n" + xml, true},
        {"utf-16 lyrics with a mark", utf16, true},
        {"broken xml", "<?xml version=\"1.0\"?><song>", false},
        {"odd utf-16", std::string("\xFF\xFE\x41", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vell::VLMsg message(leadersync::kLeaderMessageId);
        message.add(leadersync::kFieldAction, int32_t(leadersync::ACTION_ADD_SONG))
            .add(leadersync::kFieldSongFileData, vell::VLBytes(c.bytes.begin(), c.bytes.end()));
        FollowerSongSet set;
        set.apply(message, nullptr);
        // One entry is expected even for bytes that fail to load, as the failure leaves a
        // placeholder.
        ASSERT_EQ(set.size(), 1);
        EXPECT_EQ(!set.isPlaceholder(0), c.loads);
    }
    // Text wins over bytes.
    vell::VLMsg both = addSong("Text");
    both.add(leadersync::kFieldSongFileData, vell::VLBytes(xml.begin(), xml.end()));
    FollowerSongSet set;
    set.apply(both, nullptr);
    EXPECT_EQ(titleAt(set, 0), "Text");
}

TEST(FollowerSongSetTest, SongsPastTheCapKeepTheirPlaceWithoutTheirSong)
{
    FollowerSongSet set;
    const vell::VLMsg message = addSong("Same");
    // Two adds more than the cap: the entries at kMaxSongs and kMaxSongs + 1 are places without a
    // song.
    for (int i = 0; i < FollowerSongSet::kMaxSongs + 2; ++i)
        set.apply(message, nullptr);
    EXPECT_EQ(set.size(), FollowerSongSet::kMaxSongs + 2);
    EXPECT_EQ(set.songCount(), FollowerSongSet::kMaxSongs);
    EXPECT_TRUE(set.isPlaceholder(FollowerSongSet::kMaxSongs));
    // Removing a song makes room again.
    set.apply(action(leadersync::ACTION_REMOVE_SONG, 0, 0), nullptr);
    // The cap counts loaded songs, not places: after the removal there are kMaxSongs - 1 of them,
    // so this add keeps its song although the set still holds placeholders.
    set.apply(message, nullptr);
    EXPECT_FALSE(set.isPlaceholder(set.size() - 1));
}

TEST(FollowerSongSetTest, MessagesWithMissingFieldsOrBadIndexesChangeNothing)
{
    FollowerSongSet set = setOf(3);
    set.setDisplayedIndex(1);
    // With three entries the valid indexes are 0 to 2, so 3 is the first one past the end. The
    // later messages lack a needed field or the action itself, and the last has a different
    // message id.
    const vell::VLMsg messages[] = {
        action(leadersync::ACTION_REMOVE_SONG, 3, 0),
        action(leadersync::ACTION_REMOVE_SONG, -1, 0),
        action(leadersync::ACTION_MOVE_SONG, 0, 3),
        action(leadersync::ACTION_TRANSPOSE_SONG, 7, 1),
        action(leadersync::ACTION_SONG_TEMPO, 9, 120),
        leadersync::buildActionOnly(leadersync::ACTION_TRANSPOSE_SONG),
        leadersync::buildActionOnly(leadersync::ACTION_UPDATE_SONG),
        vell::VLMsg(leadersync::kLeaderMessageId),
        vell::VLMsg(77),
    };
    const VLString before = set.describe();
    for (const vell::VLMsg& message : messages)
        EXPECT_FALSE(set.apply(message, nullptr).valid) << followercore::StateTrace::describeMessage(message);
    // Compared once after all the messages, so a change by any of them that the description shows
    // would be seen.
    EXPECT_EQ(set.describe(), before);
}

TEST(FollowerSongSetTest, RandomLeaderMessagesLeaveEveryIndexValid)
{
    const cantica::SongDisplayProfile profile = followertest::capoProfile();
    // A fixed seed gives the same sequence on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(4711);
    const vell::VLMsg songs[] = {addSong("A", "C"), addSong("B", "Eb"), addSong("C", "F#m")};
    for (int round = 0; round < 20; ++round) {
        FollowerSongSet set;
        for (int step = 0; step < 400; ++step) {
            const int32_t code = std::uniform_int_distribution<int32_t>(0, 21)(random);
            // The range runs past both ends, from -2 to size + 1, so bad indexes turn up often;
            // for an empty set it is -2 to 1.
            const int32_t index = std::uniform_int_distribution<int32_t>(-2, set.size() + 1)(random);
            const int32_t value = std::uniform_int_distribution<int32_t>(-3, set.size() + 1)(random);
            // Code 0 is turned into an add as well, so that sets grow enough for removes and moves
            // to find entries.
            if (code == leadersync::ACTION_ADD_SONG || code == 0)
                set.apply(songs[step % 3], &profile);
            else if (code == leadersync::ACTION_UPDATE_SONG)
                set.apply(leadersync::buildUpdateSong(index, followertest::songText("U", "A")), &profile);
            else
                set.apply(action(code, index, value), &profile);
            // The index may be out of range here too, so the checks below also cover what
            // setDisplayedIndex does with a bad one.
            if (step % 7 == 0)
                set.setDisplayedIndex(index);
            // -1 means no entry. On an empty set the two bounds leave only -1, so an index that
            // outlives the last removal fails here.
            ASSERT_GE(set.displayedIndex(), -1);
            ASSERT_LT(set.displayedIndex(), set.size());
            ASSERT_GE(set.leaderIndex(), -1);
            ASSERT_LT(set.leaderIndex(), set.size());
            ASSERT_LE(set.songCount(), set.size());
        }
    }
}
