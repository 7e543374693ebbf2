// The known-leader list and the choice rules: on their own against an idle leader listener,
// and end to end from adverts through the discovery service, the discovery thread and the
// posts to the window thread.
#include "discoverysupport.h"

#include <FollowerCore/advertlistener.h>
#include <FollowerCore/leaderdirectory.h>

#include <LeaderSync/ui/leaderlistener.h>

#include <Hearth/appconfig.h>
#include <desktop/synchandover.h>
#include <desktop/testing/qtapptest.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <vector>

using followercore::AdvertListener;
using followercore::LeaderDirectory;
using followercore::LeaderRules;
using vell::VLString;

namespace {

// Unless a port is passed, the leaders of these tests share address and port and differ by host
// name alone.
Connection leader(const char* host, int port = 10700)
{
    return Connection(VLString(host), VLString("127.0.0.1"), port);
}

// Gives each test a fresh listener and a store without a leader preference. The listener is the
// witness: its connection tells which leader the directory follows.
class LeaderDirectoryTest : public desktop::testing::QtAppTest {
protected:
    // The members are built before this body runs, so the store is ready here. Clearing the group
    // keeps a choice stored by an earlier test from deciding this one.
    LeaderDirectoryTest() { store.removeRegistryKey(VLString(LeaderDirectory::kPreferenceGroup)); }
    // The default "(none)" is what comes back when no preference is stored, so a test can check
    // that nothing was written.
    VLString preference() const
    {
        return store.getRegistryString(VLString(LeaderDirectory::kPreferenceGroup),
                                       VLString(LeaderDirectory::kPreferenceValue), VLString("(none)"));
    }
    // Writes the same value that a choice by index stores, so a test can set a preference while
    // the directory is already running.
    void prefer(const char* host)
    {
        store.setRegistryString(VLString(LeaderDirectory::kPreferenceGroup), VLString(LeaderDirectory::kPreferenceValue),
                                VLString(host));
    }

    util::VLAppConfig store{VLString("FollowerCoreTest")};
    // Declared before the listener, which is constructed with it, and therefore destroyed after
    // it.
    desktop::SyncHandover handover;
    LeaderListener listener{handover, desktop::WindowId{}};
};

} // namespace

TEST_F(LeaderDirectoryTest, TheFirstLeaderIsFollowedAndAPreferredLaterOneTakesOver)
{
    LeaderDirectory directory(listener, store, LeaderRules{true, true});
    int changes = 0;
    // Counts the calls over all adverts. The total is checked once, so it does not tell which
    // advert led to which call.
    directory.setChangedHandler([&] { ++changes; });
    directory.onLeaderAdded(leader("alpha"));
    EXPECT_EQ(listener.connection(), leader("alpha"));
    EXPECT_EQ(directory.currentIndex(), 0);
    EXPECT_EQ(preference(), VLString("(none)")); // the first leader stores nothing

    directory.onLeaderAdded(leader("gamma"));    // not preferred: nothing changes
    EXPECT_EQ(listener.connection(), leader("alpha"));
    directory.onLeaderAdded(leader("alpha"));    // a repeated advert
    // The second advert of alpha adds no entry: the list stays alpha at 0 and gamma at 1.
    EXPECT_EQ(directory.count(), 2);

    // Upper case on purpose: the advert that follows says beta, so the preferred name must match
    // whatever its case.
    prefer("BETA");
    directory.onLeaderAdded(leader("beta"));
    EXPECT_EQ(listener.connection(), leader("beta"));
    // New leaders go to the end, so beta is entry 2 although it is the one followed.
    EXPECT_EQ(directory.currentIndex(), 2);
    EXPECT_EQ(changes, 4);

    // The followed leader goes: the first remaining one is recorded.
    directory.onLeaderRemoved(leader("beta"));
    EXPECT_EQ(listener.connection(), leader("alpha"));
    // With beta gone from alpha, gamma, beta, the index falls from 2 back to 0.
    EXPECT_EQ(directory.currentIndex(), 0);
    directory.onLeaderRemoved(leader("alpha"));
    directory.onLeaderRemoved(leader("gamma"));
    EXPECT_TRUE(directory.isEmpty());
    // An empty list has no current entry, which the index shows as -1.
    EXPECT_EQ(directory.currentIndex(), -1);
}

TEST_F(LeaderDirectoryTest, ChoicesByIndexAndTheRulesOfEachProgram)
{
    // One program's rules and what they lead to: the stored preference after choosing beta, and
    // beta's index once alpha in front of it is gone.
    struct Case {
        const char* name;
        LeaderRules rules;
        const char* preferenceAfterChoice;
        int indexAfterRemovingTheFirst;
    };
    // The first flag decides whether a choice is stored: where it is false, the preference is
    // still "(none)" after beta was chosen.
    const Case cases[] = {
        {"musicians' screen", {true, true}, "beta", 0},
        {"stage screen", {true, false}, "beta", 0},
        {"words display", {false, false}, "(none)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share one store. Without this the "beta" stored by an earlier round would
        // still be there when the last round expects "(none)".
        store.removeRegistryKey(VLString(LeaderDirectory::kPreferenceGroup));
        LeaderDirectory directory(listener, store, c.rules);
        // The listener outlives each round's directory, so it is freed of the last round's leader
        // before alpha arrives as the first one.
        listener.disconnect(leadersync::RecordedLeader::forget);
        directory.onLeaderAdded(leader("alpha"));
        directory.onLeaderAdded(leader("beta"));
        // Valid indexes here are 0 and 1. One value past the end and one below zero must both
        // leave alpha followed.
        directory.selectLeader(5);  // outside the list
        directory.selectLeader(-1);
        EXPECT_EQ(listener.connection(), leader("alpha"));
        directory.selectLeader(1);
        EXPECT_EQ(listener.connection(), leader("beta"));
        EXPECT_EQ(directory.currentIndex(), 1);
        EXPECT_EQ(preference(), VLString(c.preferenceAfterChoice));
        // Beta moves from entry 1 to entry 0 when alpha goes, and the current index has to move
        // with it.
        directory.onLeaderRemoved(leader("alpha"));
        EXPECT_EQ(directory.currentIndex(), c.indexAfterRemovingTheFirst);
        directory.onLeaderRemoved(leader("beta"));
    }
}

TEST_F(LeaderDirectoryTest, AdvertsReachTheListOnTheWindowThreadThroughTheDiscoveryService)
{
    followertest::DiscoveryService service;
    LeaderDirectory directory(listener, store, LeaderRules{true, true});
    // The post is built on the directory and the listener thread's object on the post. Declared in
    // this order, they are destroyed in reverse, so neither outlives what it refers to.
    followercore::LeaderPost post(directory);
    QThread* windowThread = QThread::currentThread();
    bool offThread = false;
    // The flag stays set once any call comes from another thread, so the single check at the end
    // covers all changes.
    directory.setChangedHandler([&] { offThread = offThread || QThread::currentThread() != windowThread; });
    AdvertListener discovery(post, VLString("127.0.0.1"), service.notifyPort);
    ASSERT_EQ(discovery.start(), VL_STATUS_SUCCESS);

    // Stored before any advert arrives: first-pc is followed only because it is first, and
    // second-pc must take its place, again with the case differing.
    prefer("Second-PC");
    ASSERT_TRUE(service.announceUntil(followertest::leaderAdvert("first-pc", 10701),
                                      [&] { return directory.count() == 1; }));
    EXPECT_EQ(listener.connection().hostname(), VLString("first-pc"));
    EXPECT_EQ(listener.connection().port(), 10701);
    ASSERT_TRUE(service.announceUntil(followertest::leaderAdvert("second-pc", 10702),
                                      [&] { return directory.count() == 2; }));
    EXPECT_EQ(listener.connection().hostname(), VLString("second-pc"));
    EXPECT_EQ(directory.currentIndex(), 1);

    // Choosing the followed leader again stores the preference and keeps the leader.
    prefer("");
    directory.selectLeader(1);
    // The empty preference is replaced although the followed leader did not change, so the store
    // must be written on every accepted choice, not just on a switch.
    EXPECT_EQ(preference(), VLString("second-pc"));
    EXPECT_EQ(listener.connection().hostname(), VLString("second-pc"));

    // A removal as the service streams it when the advert expires.
    vell::VLMsg expired(AdvertNotifyClient::MSG_SERVICE_REMOVED);
    followertest::leaderAdvert("second-pc", 10702).saveToMsg(expired);
    // Hands the message in directly, without the socket. The directory learns of it through a
    // post, so the loop below must process events before the count can drop.
    discovery.handle(expired);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return directory.count() == 1; }, followertest::kWaitMs));
    EXPECT_EQ(listener.connection().hostname(), VLString("first-pc"));
    EXPECT_FALSE(offThread);
    discovery.stop(true);
    EXPECT_TRUE(discovery.stopped());
}

TEST_F(LeaderDirectoryTest, AMissingDiscoveryServiceIsRetriedAndAStopEndsTheWait)
{
    LeaderDirectory directory(listener, store, LeaderRules{});
    followercore::LeaderPost post(directory);
    // Nothing listens on this port, so the thread cannot connect and has to keep trying until it
    // is stopped.
    AdvertListener discovery(post, VLString("127.0.0.1"), followertest::freeLoopbackPort<vell::VLTcpSocket>());
    ASSERT_EQ(discovery.start(), VL_STATUS_SUCCESS);
    discovery.stop(true);
    EXPECT_TRUE(discovery.stopped());
    // Only adverts of the leader service with a usable port count.
    util::VLAdvert projector = followertest::leaderAdvert("proj", 12000);
    // Each advert breaks one condition only: this one has a usable port but another service, the
    // other has the leader service but port 0.
    projector.uuid(vell::VLUUID::fromString(VLString(util::VLAdvert::kProjectorServiceId)));
    for (const util::VLAdvert& advert : {projector, followertest::leaderAdvert("noport", 0)}) {
        vell::VLMsg added(AdvertNotifyClient::MSG_SERVICE_ADDED);
        advert.saveToMsg(added);
        discovery.handle(added);
    }
    // Delivers anything that was posted. Without it the list would be empty even if a wrong advert
    // had been accepted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(directory.isEmpty());
}

TEST_F(LeaderDirectoryTest, AStreamThatBreaksAtOnceIsTriedAgainOnlyAfterAPause)
{
    // A service that accepts and closes at once, as a full discovery service does: the
    // discovery thread must not reconnect in a tight loop.
    vell::VLTcpSocket service;
    // Port 0 lets the system pick a free port, which localPort then hands to the listener.
    ASSERT_EQ(service.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    LeaderDirectory directory(listener, store, LeaderRules{});
    followercore::LeaderPost post(directory);
    AdvertListener discovery(post, VLString("127.0.0.1"), service.localPort());
    ASSERT_EQ(discovery.start(), VL_STATUS_SUCCESS);
    std::vector<std::chrono::steady_clock::time_point> accepted;
    // Three connections are the first attempt and two retries. The peer lives inside the loop
    // body, so it is closed before the next accept.
    for (int i = 0; i < 3; ++i) {
        vell::VLTcpSocket peer;
        ASSERT_EQ(service.accept(peer, followertest::kWaitMs), VL_STATUS_SUCCESS);
        // With a pause of 1000 ms the times are about 0, 1000 and 2000, and the limit below is 2 *
        // 1000 - 200 = 1800 ms. A tight loop would give nearly 0.
        accepted.push_back(std::chrono::steady_clock::now());
    } // each peer closes as it goes
    discovery.stop(true);
    // Two retries, each after the pause of a second (less a margin for the clocks).
    EXPECT_GE(accepted.back() - accepted.front(), std::chrono::milliseconds(2 * AdvertListener::kRetryMs - 200));
}
