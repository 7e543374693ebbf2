// The leader listener against fake leaders on loopback and a receiver that records what it was
// handed: connection states, messages, reconnects, the frame cap, and stops that cut a connect
// or a retry wait short.
#include "fakeleader.h"
#include "leadertestsupport.h"

#include <LeaderSync/leaderlistener.h>
#include <LeaderSync/leaderprotocol.h>

#include <vellrt/vlmsgsocket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using leadersync::LeaderListener;
using leadertest::FakeLeader;

namespace {

constexpr int kWaitMs = 20000;

/* Records what the listener hands over: states as 0/1, refusals as minus their reason, leader
 * messages as their action field + 100 (and their song index, -1 without one). While taking is off, messages are refused, as by a
 * follower without a window. The first hand-over may be held until a gate opens. */
class RecordingReceiver : public leadersync::LeaderReceiver {
public:
    bool leaderMessage(const vell::VLMsg& message, const KeepWaiting& keepWaiting) override
    {
        waitAtGate(keepWaiting);
        if (!m_taking.load())
            return false;
        int32_t index = -1;
        leadersync::LeaderMessageReader(message).songIndex(index);
        std::lock_guard guard(m_mutex);
        m_events.push_back(100 + message.getInt(leadersync::kFieldAction));
        m_songIndexes.push_back(index);
        return true;
    }
    void connectionChanged(leadersync::LeaderConnection state, const KeepWaiting& keepWaiting) override
    {
        waitAtGate(keepWaiting);
        std::lock_guard guard(m_mutex);
        m_events.push_back(state == leadersync::LeaderConnection::up ? 1 : 0);
    }
    void leaderRefused(int32_t reason, const KeepWaiting& keepWaiting) override
    {
        waitAtGate(keepWaiting);
        std::lock_guard guard(m_mutex);
        m_events.push_back(-reason);
    }

    void setTaking(bool on) { m_taking.store(on); }
    void holdFirstUntil(const std::atomic<bool>& gate) { m_gate = &gate; }

    std::vector<int> events() const
    {
        std::lock_guard guard(m_mutex);
        return m_events;
    }
    // The connection states and refusals alone.
    std::vector<int> states() const
    {
        std::vector<int> states;
        for (int event : events()) {
            if (event < 100)
                states.push_back(event);
        }
        return states;
    }
    std::vector<int32_t> songIndexes() const
    {
        std::lock_guard guard(m_mutex);
        return m_songIndexes;
    }

private:
    void waitAtGate(const KeepWaiting& keepWaiting)
    {
        if (m_gate)
            leadertest::waitUntil([&] { return m_gate->load() || !keepWaiting(); }, kWaitMs);
    }

    mutable std::mutex m_mutex;
    std::vector<int> m_events;
    std::vector<int32_t> m_songIndexes;
    std::atomic<bool> m_taking{true};
    const std::atomic<bool>* m_gate = nullptr;
};

class LeaderListenerTest : public ::testing::Test {
protected:
    bool waitFor(const std::function<bool()>& condition) { return leadertest::waitUntil(condition, kWaitMs); }
    std::vector<int> eventsBeginningWith(size_t count)
    {
        std::vector<int> events = receiver.events();
        events.resize(std::min(count, events.size()));
        return events;
    }

    RecordingReceiver receiver;
};

TEST_F(LeaderListenerTest, HandsOverMessagesInOrderAndTellsUpAndDown)
{
    std::atomic<int> connections = 0;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        if (++connections > 1)
            return leader.holdOpen(socket);
        for (int32_t action : {3, 4, 11})
            socket.send(leadertest::actionMessage(action));
    });
    LeaderListener listener(receiver);
    listener.connect(leader.connection());
    ASSERT_EQ(listener.start(), VL_STATUS_SUCCESS);
    // The leader hangs up after three messages; the recorded leader is connected again.
    ASSERT_TRUE(waitFor([&] { return receiver.events().size() >= 6; }));
    EXPECT_EQ(eventsBeginningWith(6), (std::vector<int>{1, 103, 104, 111, 0, 1}));
    EXPECT_TRUE(listener.isConnected());
    EXPECT_EQ(listener.connection(), leader.connection());
    listener.shutdown();
    EXPECT_TRUE(listener.stopped());
    EXPECT_FALSE(listener.isConnected());
    EXPECT_TRUE(listener.connection().isEmpty());
}

TEST_F(LeaderListenerTest, AConnectedListenerKeepsItsLeaderAndReconnectsToIt)
{
    FakeLeader first([&](vell::VLMsgSocket& socket) { first.holdOpen(socket); });
    FakeLeader other([](vell::VLMsgSocket&) {});
    LeaderListener listener(receiver);
    listener.setRetryMs(100);
    listener.connect(first.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return listener.isConnected(); }));
    EXPECT_TRUE(listener.connect(other.connection()));
    EXPECT_EQ(listener.connection(), first.connection());
    listener.disconnect(leadersync::RecordedLeader::keep);
    ASSERT_TRUE(waitFor([&] { return first.accepted() == 2 && receiver.states().size() >= 3; }));
    EXPECT_EQ(other.accepted(), 0);
    EXPECT_EQ(receiver.states(), (std::vector<int>{1, 0, 1}));
    listener.shutdown();
}

TEST_F(LeaderListenerTest, AForgottenLeaderIsNeverTried)
{
    FakeLeader forgotten([](vell::VLMsgSocket&) {});
    FakeLeader later([&](vell::VLMsgSocket& socket) { later.holdOpen(socket); });
    LeaderListener listener(receiver);
    listener.setRetryMs(100);
    listener.connect(forgotten.connection());
    listener.disconnect(leadersync::RecordedLeader::forget);
    listener.start();
    listener.connect(later.connection());
    ASSERT_TRUE(waitFor([&] { return listener.isConnected(); }));
    EXPECT_EQ(forgotten.accepted(), 0);
    EXPECT_EQ(listener.lastStatus(), VL_STATUS_SUCCESS);
    listener.shutdown();
    EXPECT_TRUE(listener.connection().isEmpty());
}

TEST_F(LeaderListenerTest, ASilentLeaderIsDroppedAndReconnected)
{
    FakeLeader leader([&](vell::VLMsgSocket& socket) { leader.holdOpen(socket); });
    LeaderListener listener(receiver);
    listener.setReceiveTimeoutMs(200);
    listener.setRetryMs(100);
    listener.connect(leader.connection());
    listener.start();
    // The listener may see its connection before the leader's accept returns: wait for both.
    ASSERT_TRUE(waitFor([&] { return receiver.states().size() >= 3 && leader.accepted() >= 2; }));
    std::vector<int> states = receiver.states();
    states.resize(3);
    EXPECT_EQ(states, (std::vector<int>{1, 0, 1}));
    listener.shutdown();
}

TEST_F(LeaderListenerTest, ALeaderThatClosesAtOnceIsTriedAgainOnlyAfterTheRetryWait)
{
    // A leader that is full, or does not allow this host, closes each connection at once: the
    // listener must not reconnect in a tight loop.
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> accepted;
    FakeLeader refusing([&](vell::VLMsgSocket&) {
        std::lock_guard guard(mutex);
        accepted.push_back(std::chrono::steady_clock::now());
    });
    LeaderListener listener(receiver);
    listener.setRetryMs(300);
    listener.connect(refusing.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return refusing.accepted() >= 3; }));
    listener.shutdown();
    EXPECT_TRUE(receiver.events().empty()) << "a leader that never spoke was never up, nor refused";
    std::lock_guard guard(mutex);
    EXPECT_GE(accepted[2] - accepted[0], std::chrono::milliseconds(2 * 300 - 100));
}

// A leader without a place for this follower says so and closes: the receiver is told the
// reason each time, never "up" and "down" in turn, until the leader serves it.
TEST_F(LeaderListenerTest, ALeaderWithoutAPlaceIsReportedAsRefusedUntilItServesTheFollower)
{
    std::atomic<int> connections = 0;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        if (++connections <= 2)
            socket.send(leadersync::buildActionValue(leadersync::ACTION_NO_PLACE, leadersync::NO_PLACE_HOST_SHARE));
        else
            leader.holdOpen(socket);
    });
    LeaderListener listener(receiver);
    listener.setRetryMs(100);
    listener.connect(leader.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return listener.refusal() == leadersync::NO_PLACE_HOST_SHARE; }));
    EXPECT_FALSE(listener.isConnected());
    // Connected counts before the window is told: the test waits for both.
    ASSERT_TRUE(waitFor([&] { return listener.isConnected() && receiver.states().size() >= 3; }));
    EXPECT_EQ(listener.refusal(), 0) << "served now";
    EXPECT_EQ(receiver.states(), (std::vector<int>{-1, -1, 1}));
    const std::vector<int> events = receiver.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), 100 + leadersync::ACTION_NO_PLACE), 0)
        << "a refusal is not handed over as a leader message";
    listener.shutdown();
}

// A leader that refused the follower and then went away refuses nothing any more: the follower
// is told it is down, so its window waits for the leader again instead of naming the refusal.
TEST_F(LeaderListenerTest, ARefusalEndsWhenTheLeaderIsGone)
{
    auto leader = std::make_unique<FakeLeader>([](vell::VLMsgSocket& socket) {
        socket.send(leadersync::buildActionValue(leadersync::ACTION_NO_PLACE, leadersync::NO_PLACE_FULL));
    });
    LeaderListener listener(receiver);
    listener.setRetryMs(100);
    listener.connect(leader->connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return listener.refusal() == leadersync::NO_PLACE_FULL; }));
    leader.reset();
    ASSERT_TRUE(waitFor([&] { return listener.refusal() == 0; }));
    EXPECT_TRUE(waitFor([&] {
        const std::vector<int> states = receiver.states();
        return !states.empty() && states.back() == 0;
    })) << "the window is told the leader is down";
    EXPECT_FALSE(listener.isConnected());
    listener.shutdown();
}

TEST_F(LeaderListenerTest, ALeaderChosenMeanwhileIsTriedWithoutTheRetryWait)
{
    FakeLeader first([&](vell::VLMsgSocket& socket) { first.holdOpen(socket); });
    FakeLeader chosen([&](vell::VLMsgSocket& socket) { chosen.holdOpen(socket); });
    LeaderListener listener(receiver);
    listener.setRetryMs(10 * kWaitMs);
    listener.connect(first.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return listener.isConnected(); }));
    listener.setConnection(chosen.connection());
    listener.disconnect(leadersync::RecordedLeader::keep);
    EXPECT_TRUE(waitFor([&] { return chosen.accepted() == 1 && listener.isConnected(); }));
    listener.shutdown();
}

TEST_F(LeaderListenerTest, AFramePastTheCapIsNeverHandedOver)
{
    std::atomic<int> connections = 0;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        if (++connections > 1)
            return;
        socket.send(leadertest::actionMessage(11)); // the leader speaks: the connection is up
        // A header announcing a frame one byte past the leader cap; nothing follows.
        const uint32_t length = leadersync::kMaxFrameBytes + 1;
        const uint8_t header[16] = {0x56, 0x4C, 1, 0, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                    uint8_t(length >> 24), 0, 9, 0, 0, 0, 0, 0, 0};
        socket.socket()->send(header, sizeof header);
        socket.send(leadertest::actionMessage(3));
        leader.holdOpen(socket);
    });
    LeaderListener listener(receiver);
    listener.setRetryMs(60000);
    listener.connect(leader.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return receiver.states().size() >= 2; }));
    EXPECT_EQ(receiver.states(), (std::vector<int>{1, 0}));
    listener.shutdown();
    const std::vector<int> events = receiver.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), 103), 0) << "the message after the frame";
}

TEST_F(LeaderListenerTest, MessagesNobodyTakesAreReadAndDropped)
{
    std::atomic<int> connections = 0;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        if (++connections == 1)
            for (int32_t action : {3, 4})
                socket.send(leadertest::actionMessage(action));
        else
            leader.holdOpen(socket);
    });
    receiver.setTaking(false);
    LeaderListener listener(receiver);
    std::atomic<int> dropped = 0;
    listener.setTrace([&](const vell::VLString& line) {
        if (line == vell::VLString("got message but no notify window active"))
            ++dropped;
    });
    listener.setRetryMs(100);
    listener.connect(leader.connection());
    listener.start();
    // Two messages of the first connection, the second's greeting.
    ASSERT_TRUE(waitFor([&] { return dropped.load() == 3 && listener.isConnected(); }));
    listener.shutdown();
    std::vector<int> states = receiver.states();
    states.resize(3); // the stop's own "down" follows
    EXPECT_EQ(states, (std::vector<int>{1, 0, 1}));
}

// A listener whose backlog is full never completes a connect: stopping must not wait for the
// connect time limit, nor leave the thread running.
TEST_F(LeaderListenerTest, AStopCutsAConnectAndARetryWaitShort)
{
    vell::VLTcpSocket full;
    ASSERT_EQ(full.listen(vell::VLString("127.0.0.1"), 0, 0), VL_STATUS_SUCCESS);
    std::vector<std::unique_ptr<vell::VLTcpSocket>> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<vell::VLTcpSocket>());
        fillers.back()->connect(vell::VLString("127.0.0.1"), full.localPort(), 300);
    }
    for (bool retrying : {false, true}) {
        auto listener = std::make_unique<LeaderListener>(receiver);
        listener->setConnectTimeoutMs(600000);
        listener->setRetryMs(600000);
        std::atomic<bool> trying = false;
        listener->setTrace([&](const vell::VLString& line) {
            if (line.toUtf8().starts_with("Trying to connect"))
                trying = true;
        });
        vell::VLTcpSocket closed; // bound, never listening: the connect is refused at once
        ASSERT_EQ(closed.open(), VL_STATUS_SUCCESS);
        ASSERT_EQ(closed.bind(vell::VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
        const int port = retrying ? closed.localPort() : full.localPort();
        listener->connect(Connection(vell::VLString("leader"), vell::VLString("127.0.0.1"), port));
        listener->start();
        if (retrying)
            ASSERT_TRUE(waitFor([&] { return listener->lastStatus() != VL_STATUS_SUCCESS; }));
        else
            ASSERT_TRUE(waitFor([&] { return trying.load(); })); // the connect has begun
        listener->shutdown();
        EXPECT_TRUE(listener->stopped());
        listener.reset();
    }
    EXPECT_TRUE(receiver.events().empty());
}

TEST_F(LeaderListenerTest, TracesEveryStepAsOneLine)
{
    std::mutex mutex;
    std::vector<std::string> lines;
    std::atomic<int> connections = 0;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        if (++connections == 1)
            socket.send(leadertest::actionMessage(3)); // then hangs up
        else
            leader.holdOpen(socket);
    });
    LeaderListener listener(receiver);
    listener.setRetryMs(100);
    listener.setTrace([&](const vell::VLString& line) {
        std::lock_guard guard(mutex);
        lines.push_back(line.toUtf8());
    });
    listener.start();
    listener.connect(leader.connection());
    ASSERT_TRUE(waitFor([&] { return receiver.events().size() >= 4; }));
    listener.shutdown();

    const std::string port = std::to_string(leader.port());
    const std::string trying = "Trying to connect to leader (127.0.0.1) on port " + port;
    const std::string connected = "Successfully connected to leader (127.0.0.1) on port " + port;
    const std::string disconnected = "Disconnected from leader (127.0.0.1) on port " + port;
    // Before the leader is recorded the listener may sleep any number of times.
    std::vector<std::string> seen;
    for (const std::string& line : lines) {
        if (line != "no connection - sleeping")
            seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"starting", trying, "Success - setting TCP No Delay", connected,
                                              "socket receive failed", disconnected, trying,
                                              "Success - setting TCP No Delay", connected, "socket receive failed",
                                              disconnected, "stopping"}));
    for (const std::string& line : lines)
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST_F(LeaderListenerTest, OfARunOfWaitingSelectsOnlyTheLastIsHandedOver)
{
    std::atomic<bool> written = false;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        for (int32_t song = 0; song < 50; ++song)
            socket.send(leadersync::buildLeaderMessage(leadersync::ACTION_SELECT_SONG, song, song));
        for (int32_t block = 0; block < 30; ++block)
            socket.send(leadersync::buildLeaderMessage(leadersync::ACTION_SELECT_BLOCK, block, block));
        socket.send(leadersync::buildLeaderMessage(leadersync::ACTION_BLACKOUT, 0, 1));
        socket.send(leadersync::buildLeaderMessage(leadersync::ACTION_SELECT_SONG, 7, 7));
        written = true;
        written.notify_all();
        leader.holdOpen(socket);
    });
    receiver.holdFirstUntil(written);
    LeaderListener listener(receiver);
    listener.setCoalesceSelects(true);
    listener.connect(leader.connection());
    listener.start();
    // The receiver holds the connection's news while the leader writes: every message is
    // waiting by the time the first one is read.
    ASSERT_TRUE(waitFor([&] { return receiver.events().size() >= 5; }));
    listener.shutdown();
    EXPECT_EQ(eventsBeginningWith(5), (std::vector<int>{1, 103, 106, 113, 103}));
    std::vector<int32_t> indexes = receiver.songIndexes();
    indexes.resize(4); // the greeting of holdOpen may follow
    EXPECT_EQ(indexes, (std::vector<int32_t>{49, 29, 0, 7}));
}

} // namespace
