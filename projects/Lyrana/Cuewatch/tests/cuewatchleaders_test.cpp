// The monitor's leader rules against a real (unstarted) leader listener: the lines they trace,
// the leader they record, and a choice by hand.
#include <Cuewatch/cuewatchleaders.h>

#include <LeaderSync/ui/leaderlistener.h>
#include <desktop/synchandover.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cuewatch;
using vell::VLString;

namespace {

// The address is the same for every leader here, so two of them differ only in host name and port.
Connection leader(const char* host, int port)
{
    return Connection(VLString(host), VLString("127.0.0.1"), port);
}

// The members build on each other from top to bottom: the listener takes the handover and the
// leader rules take the listener. C++ constructs them in this order and destroys them in reverse,
// so keep the order when adding members.
class CuewatchLeadersTest : public ::testing::Test {
protected:
    desktop::SyncHandover handover;
    LeaderListener listener{handover, desktop::WindowId::none};
    std::vector<std::string> lines;
    // The callback writes into lines through this, so lines has to be declared before it and
    // outlive it.
    CuewatchLeaders leaders{listener, [this](const VLString& line) { lines.push_back(line.toUtf8()); }};
};

} // namespace

TEST_F(CuewatchLeadersTest, TheFirstLeaderIsFollowedAndARemovedOneGivesWay)
{
    const Connection stage = leader("stage", 10700), office = leader("office", 10701);
    leaders.onLeaderAdded(stage);
    leaders.onLeaderAdded(office);
    leaders.onLeaderAdded(stage); // a repeated advert adds nothing
    EXPECT_EQ(listener.connection(), stage);
    EXPECT_EQ(lines, (std::vector<std::string>{"Added leader: " + stage.getDisplayString().toUtf8(),
                                               "Connecting to leader: " + stage.getDisplayString().toUtf8(),
                                               "Added leader: " + office.getDisplayString().toUtf8()}));
    // Emptied so that the next comparison sees only what the removal traces. The switch to office
    // shows in the listener's connection, not as a line of its own.
    lines.clear();
    leaders.onLeaderRemoved(stage);
    EXPECT_EQ(lines, (std::vector<std::string>{"Removed leader: " + stage.getDisplayString().toUtf8()}));
    EXPECT_EQ(listener.connection(), office);
    leaders.onLeaderRemoved(stage); // unknown: nothing
    EXPECT_EQ(lines.size(), 1u);
    listener.shutdown();
}

TEST_F(CuewatchLeadersTest, AChoiceByHandIsFollowedWithoutAPreference)
{
    const Connection stage = leader("stage", 10700), office = leader("office", 10701);
    leaders.onLeaderAdded(stage);
    leaders.onLeaderAdded(office);
    std::vector<VLString> offered;
    // The returned number is a row in the offered list: rows are stage (0) and office (1), so 1
    // picks office.
    leaders.chooseLeader([&](const std::vector<VLString>& rows) {
        offered = rows;
        return 1;
    });
    EXPECT_EQ(offered, (std::vector<VLString>{stage.getDisplayString(), office.getDisplayString()}));
    EXPECT_EQ(listener.connection(), office);
    leaders.chooseLeader([](const std::vector<VLString>&) { return -1; }); // cancelled
    EXPECT_EQ(listener.connection(), office);
    // Only rows 0 and 1 exist, so 7 is out of range and the current leader stays.
    leaders.selectLeader(7);
    EXPECT_EQ(listener.connection(), office);
    listener.shutdown();
}
