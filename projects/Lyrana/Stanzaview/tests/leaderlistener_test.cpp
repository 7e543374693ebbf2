// The leader listener against fake leaders on loopback and a window that records what it was
// handed: connection states, messages, reconnects, the frame cap, and stops that cut a connect
// or a retry wait short.
#include <Stanzaview/leaderlistener.h>

#include <LeaderSync/leaderprotocol.h>

#include <desktop/appmessage.h>
#include <desktop/testing/qtapptest.h>

#include <vellrt/vlmsgsocket.h>

#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The upper limit for a wait, in milliseconds. Waits end as soon as their condition holds, so only
// a failing test takes the whole time.
constexpr int kWaitMs = 20000;

// Records the sent messages: states as 0/1, leader messages as their action field + 100 (and
// their song index, -1 without one).
class RecordingWindow : public QWidget, public desktop::AppMessageReceiver {
public:
    // Filled while the test's own thread processes events and read by that same thread, so no lock
    // is needed.
    std::vector<int> events;
    std::vector<int32_t> songIndexes;

    desktop::WindowId id() const { return m_registration.id(); }
    void onAppMessage(UINT, WPARAM, LPARAM) override {}
    LRESULT onSentMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The offset of 100 keeps actions apart from the states: action 3 is recorded as 103 and
        // cannot be taken for a connection going up or down.
        if (msg == LeaderListener::kMsgConnectionState)
            events.push_back(static_cast<int>(wParam));
        else if (msg == LeaderListener::kMsgLeaderMessage) {
            // lParam carries a pointer to the sender's message, so the values are copied out
            // during the call and the pointer is not kept.
            const auto& message = *reinterpret_cast<const vell::VLMsg*>(lParam);
            events.push_back(100 + message.getInt(leadersync::kFieldAction));
            // Set beforehand, so that a message without a song index is recorded as -1.
            int32_t index = -1;
            leadersync::LeaderMessageReader(message).songIndex(index);
            songIndexes.push_back(index);
        }
        return 0;
    }
    // Application messages arrive as Qt events and are tried first; everything else goes on to the
    // widget.
    bool event(QEvent* e) override { return desktop::dispatchAppMessage(e, *this) || QWidget::event(e); }

private:
    desktop::WindowRegistration m_registration{this};
};

// A leader on a free loopback port: accepts followers one after another and runs script on
// each connection (which ends when the script returns).
class FakeLeader {
public:
    using Script = std::function<void(vell::VLMsgSocket&)>;

    // The listener is bound before the thread starts, and port 0 lets the system pick a free one,
    // so connection() is valid as soon as the object is built. A script may refer to its own
    // leader, because it first runs when a follower connects.
    explicit FakeLeader(Script script) : m_script(std::move(script))
    {
        EXPECT_EQ(m_listener.listen(vell::VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
        m_thread = std::thread([this] {
            while (!m_stopping) {
                auto client = std::make_unique<vell::VLTcpSocket>();
                // The short limit lets the loop look at the stop flag about every 50 ms; an accept
                // without one could keep the destructor waiting for good.
                if (m_listener.accept(*client, 50) != VL_STATUS_SUCCESS)
                    continue;
                // Counted before the script runs, so a test may see the new count while the script
                // is still at work.
                ++m_accepted;
                // release() gives up the unique_ptr's ownership, and the message socket takes the
                // client over.
                vell::VLMsgSocket socket(client.release(), true);
                // Scripts run on the accepting thread, one at a time. While one holds its
                // connection, the next follower is not accepted, so a script must return when its
                // follower hangs up if a reconnect is to be counted.
                m_script(socket);
                socket.shutdown();
            }
        });
    }
    // The join waits for the running script too. A script therefore has to watch stopping() or end
    // when its follower hangs up; the tests shut their listener down before the leader is
    // destroyed.
    ~FakeLeader()
    {
        m_stopping = true;
        m_thread.join();
    }
    Connection connection() const { return Connection(vell::VLString("leader"), vell::VLString("127.0.0.1"), port()); }
    int port() const { return m_listener.localPort(); }
    int accepted() const { return m_accepted.load(); }
    bool stopping() const { return m_stopping.load(); }

private:
    Script m_script;
    vell::VLTcpSocket m_listener;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    // Declared last, though it is started in the constructor's body, when the flag, the counter
    // and the listener it uses already exist.
    std::thread m_thread;
};

// The message carries the action alone, with no song index.
vell::VLMsg leaderMessage(int32_t action)
{
    vell::VLMsg message(leadersync::kLeaderMessageId);
    message.add(leadersync::kFieldAction, vell::VLValue(action));
    return message;
}

// Holds the connection until the leader stops or the follower hangs up.
void holdOpen(const FakeLeader& leader, vell::VLMsgSocket& socket)
{
    vell::VLMsg ignored;
    // Only a timeout keeps the loop going. A hang-up ends it, and so would a message from the
    // follower.
    while (!leader.stopping() && socket.receive(ignored, 50) == VL_STATUS_TIMEOUT) {
    }
}

class LeaderListenerTest : public desktop::testing::QtAppTest {
protected:
    // Events must be processed while waiting, because the listener hands its news to the window on
    // this thread and waits until it is taken.
    bool waitFor(const std::function<bool()>& condition) { return desktop::processEventsUntil(condition, kWaitMs); }
    // Takes fewer when fewer were recorded, so a short list fails the comparison instead of being
    // read past its end. Tests use it where further reconnects may add events behind the ones they
    // check.
    std::vector<int> eventsBeginningWith(size_t count)
    {
        const size_t taken = std::min(count, window.events.size());
        return std::vector<int>(window.events.begin(), window.events.begin() + static_cast<long>(taken));
    }

    // Both belong to the fixture and so outlive the listener, which is a local of each test and
    // refers to them.
    desktop::SyncHandover handover;
    RecordingWindow window;
};

// The expected list reads: up, the actions 3, 4 and 11 plus 100, down when the script returns, and
// up again on the second connection.
TEST_F(LeaderListenerTest, HandsOverMessagesInOrderAndTellsUpAndDown)
{
    // Atomic because the script counts on the leader's thread; declared before the leader so that
    // it outlives that thread.
    std::atomic<int> connections = 0;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        // The second connection is held open, otherwise the messages would be sent again and the
        // listener would not stay connected for the checks below.
        if (++connections > 1)
            return holdOpen(leader, socket);
        for (int32_t action : {3, 4, 11})
            socket.send(leaderMessage(action));
    });
    LeaderListener listener(handover, window.id());
    listener.connect(leader.connection());
    ASSERT_EQ(listener.start(), VL_STATUS_SUCCESS);
    // The leader hangs up after three messages; the recorded leader is connected again.
    ASSERT_TRUE(waitFor([&] { return window.events.size() >= 6; }));
    EXPECT_EQ(window.events, (std::vector<int>{1, 103, 104, 111, 0, 1}));
    EXPECT_TRUE(listener.isConnected());
    EXPECT_EQ(listener.connection(), leader.connection());
    // Shutting down also forgets the leader, unlike a lost connection, after which it is still
    // recorded.
    listener.shutdown();
    EXPECT_TRUE(listener.stopped());
    EXPECT_FALSE(listener.isConnected());
    EXPECT_TRUE(listener.connection().isEmpty());
}

TEST_F(LeaderListenerTest, AConnectedListenerKeepsItsLeaderAndReconnectsToIt)
{
    FakeLeader first([&](vell::VLMsgSocket& socket) {
        vell::VLMsg ignored;
        socket.receive(ignored, kWaitMs); // until the follower hangs up
    });
    FakeLeader other([](vell::VLMsgSocket&) {});
    LeaderListener listener(handover, window.id());
    listener.setRetryMs(100);
    listener.connect(first.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return listener.isConnected(); }));
    // The call reports success because there is a connection, yet the recorded leader stays the
    // first one.
    EXPECT_TRUE(listener.connect(other.connection()));
    EXPECT_EQ(listener.connection(), first.connection());
    // With false the connection is dropped but its leader is kept, so the listener goes back to
    // it: a second accept there, and none at the other.
    listener.disconnect(false);
    ASSERT_TRUE(waitFor([&] { return first.accepted() == 2 && window.events.size() >= 3; }));
    EXPECT_EQ(other.accepted(), 0);
    EXPECT_EQ(eventsBeginningWith(3), (std::vector<int>{1, 0, 1}));
    listener.shutdown();
}

TEST_F(LeaderListenerTest, AForgottenLeaderIsNeverTried)
{
    FakeLeader forgotten([](vell::VLMsgSocket&) {});
    FakeLeader later([&](vell::VLMsgSocket& socket) { holdOpen(later, socket); });
    LeaderListener listener(handover, window.id());
    listener.setRetryMs(100);
    listener.connect(forgotten.connection());
    // With true the leader is forgotten as well. This happens before start, so the thread never
    // finds it recorded.
    listener.disconnect(true);
    listener.start();
    // The thread is already running without a leader here and has to notice one recorded later.
    listener.connect(later.connection());
    ASSERT_TRUE(waitFor([&] { return listener.isConnected(); }));
    EXPECT_EQ(forgotten.accepted(), 0);
    EXPECT_EQ(listener.lastStatus(), VL_STATUS_SUCCESS);
    listener.shutdown();
    EXPECT_TRUE(listener.connection().isEmpty());
}

// The leader accepts and then sends nothing. After 200 ms without a message the listener hangs up,
// which ends holdOpen and frees the leader's thread to accept the reconnect.
TEST_F(LeaderListenerTest, ASilentLeaderIsDroppedAndReconnected)
{
    FakeLeader leader([&](vell::VLMsgSocket& socket) { holdOpen(leader, socket); });
    LeaderListener listener(handover, window.id());
    listener.setReceiveTimeoutMs(200);
    listener.setRetryMs(100);
    listener.connect(leader.connection());
    listener.start();
    // The listener may see its connection before the leader's accept returns: wait for both.
    ASSERT_TRUE(waitFor([&] { return window.events.size() >= 3 && leader.accepted() >= 2; }));
    EXPECT_EQ(eventsBeginningWith(3), (std::vector<int>{1, 0, 1}));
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
    LeaderListener listener(handover, window.id());
    listener.setRetryMs(300);
    listener.connect(refusing.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return refusing.accepted() >= 3; }));
    listener.shutdown();
    std::lock_guard guard(mutex);
    // Three accepts have two retry waits of 300 ms between them, 600 ms in all. The 100 ms taken
    // off allow for a first accept that was noted late.
    EXPECT_GE(accepted[2] - accepted[0], std::chrono::milliseconds(2 * 300 - 100));
}

TEST_F(LeaderListenerTest, ALeaderChosenMeanwhileIsTriedWithoutTheRetryWait)
{
    FakeLeader first([&](vell::VLMsgSocket& socket) { holdOpen(first, socket); });
    FakeLeader chosen([&](vell::VLMsgSocket& socket) { holdOpen(chosen, socket); });
    LeaderListener listener(handover, window.id());
    // A retry wait of 200 seconds, ten times what waitFor allows: if the listener sat it out
    // before trying the chosen leader, the check below would fail.
    listener.setRetryMs(10 * kWaitMs);
    listener.connect(first.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return listener.isConnected(); }));
    // Replaces the recorded leader even while connected, which connect() does not do. The present
    // connection stays until the next line drops it.
    listener.setConnection(chosen.connection());
    listener.disconnect(false);
    EXPECT_TRUE(waitFor([&] { return chosen.accepted() == 1 && listener.isConnected(); }));
    listener.shutdown();
}

TEST_F(LeaderListenerTest, AFramePastTheCapIsNeverHandedOver)
{
    std::atomic<int> connections = 0;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        if (++connections > 1)
            return;
        // A header announcing a frame one byte past the leader cap; nothing follows.
        const uint32_t length = leadersync::kMaxFrameBytes + 1;
        const uint8_t header[16] = {0x56, 0x4C, 1, 0, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                    uint8_t(length >> 24), 0, 9, 0, 0, 0, 0, 0, 0};
        // Sent through the underlying socket, because the message socket would put a correct frame
        // of its own around the bytes.
        socket.socket()->send(header, sizeof header);
        socket.send(leaderMessage(3));
        holdOpen(leader, socket);
    });
    LeaderListener listener(handover, window.id());
    listener.setRetryMs(60000);
    listener.connect(leader.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return window.events.size() >= 2; }));
    // A lost connection is tried again at once, so a third event (up) may follow.
    EXPECT_EQ(eventsBeginningWith(2), (std::vector<int>{1, 0}));
    listener.shutdown();
    EXPECT_EQ(std::count(window.events.begin(), window.events.end(), 3), 0) << "the message after the frame";
}

// Without a window to tell, the listener must still read on: only by reading does it find that the
// leader hung up after two messages, and reach the second connection.
TEST_F(LeaderListenerTest, WithoutAWindowMessagesAreReadAndDropped)
{
    std::atomic<int> connections = 0;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        if (++connections == 1)
            for (int32_t action : {3, 4})
                socket.send(leaderMessage(action));
        else
            holdOpen(leader, socket);
    });
    LeaderListener listener(handover, desktop::WindowId::none);
    listener.setRetryMs(100);
    listener.connect(leader.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return leader.accepted() == 2 && listener.isConnected(); }));
    // The window is set only now, with the connection up, so the one thing left to report would be
    // the drop caused by the shutdown.
    listener.setNotifyWnd(window.id());
    listener.shutdown();
    EXPECT_TRUE(window.events.empty()); // the last drop is not handed to a stopping window
}

// A listener whose backlog is full never completes a connect: stopping must not wait for the
// connect time limit, nor leave the thread running.
TEST_F(LeaderListenerTest, AStopCutsAConnectAndARetryWaitShort)
{
    vell::VLTcpSocket full;
    ASSERT_EQ(full.listen(vell::VLString("127.0.0.1"), 0, 0), VL_STATUS_SUCCESS);
    // The sockets are kept until the test ends, since closing them could free places in the queue.
    std::vector<std::unique_ptr<vell::VLTcpSocket>> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<vell::VLTcpSocket>());
        // The result is ignored on purpose: the first connects may succeed and fill the queue, and
        // later ones run into their 300 ms limit.
        fillers.back()->connect(vell::VLString("127.0.0.1"), full.localPort(), 300);
    }
    // The first round stops the listener during a connect that gets no answer, the second during
    // the wait after a refused one.
    for (bool retrying : {false, true}) {
        auto listener = std::make_unique<LeaderListener>(handover, window.id());
        // Both limits are ten minutes, so a stop that waited for either could not go unnoticed.
        listener->setConnectTimeoutMs(600000);
        listener->setRetryMs(600000);
        vell::VLTcpSocket closed; // bound, never listening: the connect is refused at once
        ASSERT_EQ(closed.open(), VL_STATUS_SUCCESS);
        // Binding keeps the port taken, so no other program can start listening on it during the
        // test.
        ASSERT_EQ(closed.bind(vell::VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
        const int port = retrying ? closed.localPort() : full.localPort();
        listener->connect(Connection(vell::VLString("leader"), vell::VLString("127.0.0.1"), port));
        listener->start();
        // A refused connect shows in lastStatus, so the test can wait for it. A connect still
        // under way shows nowhere, and that round gives it a fixed 200 ms.
        if (retrying)
            ASSERT_TRUE(waitFor([&] { return listener->lastStatus() != VL_STATUS_SUCCESS; }));
        else
            desktop::processEventsUntil([] { return false; }, 200); // let the connect begin
        listener->shutdown();
        EXPECT_TRUE(listener->stopped());
        listener.reset();
    }
    // Neither round ever had a connection, so neither up nor down may be reported.
    EXPECT_TRUE(window.events.empty());
}

} // namespace

TEST_F(LeaderListenerTest, TracesEveryStepAsOneLine)
{
    // The trace function runs on the listener's thread while this one waits, so the lines are
    // added under a lock.
    std::mutex mutex;
    std::vector<std::string> lines;
    std::atomic<int> connections = 0;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        if (++connections == 1)
            socket.send(leaderMessage(3)); // then hangs up
        else
            holdOpen(leader, socket);
    });
    LeaderListener listener(handover, window.id());
    listener.setRetryMs(100);
    listener.setTrace([&](const vell::VLString& line) {
        std::lock_guard guard(mutex);
        lines.push_back(line.toUtf8());
    });
    // Started before a leader is recorded, so that connect() reaches a running thread. The
    // sleeping lines this can cause are filtered out below.
    listener.start();
    listener.connect(leader.connection());
    // Four events are up, the message, down and up again, so the listener is stopped during its
    // second connection.
    ASSERT_TRUE(waitFor([&] { return window.events.size() >= 4; }));
    listener.shutdown();

    const std::string port = std::to_string(leader.port());
    const std::string trying = "Trying to connect to leader (127.0.0.1) on port " + port;
    const std::string connected = "Successfully connected to leader (127.0.0.1) on port " + port;
    const std::string disconnected = "Disconnected from leader (127.0.0.1) on port " + port;
    // Before the leader is recorded the listener may sleep any number of times.
    std::vector<std::string> seen;
    // Read without the lock, because the shutdown has ended the thread that added the lines.
    for (const std::string& line : lines) {
        if (line != "no connection - sleeping")
            seen.push_back(line);
    }
    // Both connections end with the same two lines, a failed receive and the disconnect: the first
    // because the leader hung up, the second because of the shutdown. Only "stopping" tells them
    // apart.
    EXPECT_EQ(seen, (std::vector<std::string>{"starting", trying, "Success - setting TCP No Delay", connected,
                                              "socket receive failed", disconnected, trying,
                                              "Success - setting TCP No Delay", connected, "socket receive failed",
                                              disconnected, "stopping"}));
    for (const std::string& line : lines)
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// Of 82 messages four are handed over: the last of 50 songs (index 49), the last of 30 blocks
// (29), the blackout, and the final song. A select gives way only to one of the same kind directly
// behind it.
TEST_F(LeaderListenerTest, OfARunOfWaitingSelectsOnlyTheLastIsHandedOver)
{
    std::atomic<bool> written = false;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        for (int32_t song = 0; song < 50; ++song)
            socket.send(leadersync::buildLeaderMessage(leadersync::ACTION_SELECT_SONG, song, song));
        for (int32_t block = 0; block < 30; ++block)
            socket.send(leadersync::buildLeaderMessage(leadersync::ACTION_SELECT_BLOCK, block, block));
        socket.send(leadersync::buildLeaderMessage(leadersync::ACTION_BLACKOUT, 0, 1));
        // Song 7 must not replace song 49, because the blocks and the blackout stand between them
        // and the order has to be kept.
        socket.send(leadersync::buildLeaderMessage(leadersync::ACTION_SELECT_SONG, 7, 7));
        written = true;
        written.notify_all();
        holdOpen(leader, socket);
    });
    LeaderListener listener(handover, window.id());
    listener.setCoalesceSelects(true);
    listener.connect(leader.connection());
    listener.start();
    // The listener waits for this thread to take the connection's news while the leader
    // writes: every message is waiting by the time the first one is read.
    written.wait(false);
    ASSERT_TRUE(waitFor([&] { return window.events.size() >= 5; }));
    listener.shutdown();
    // The first event is the connection going up; it has no song index, so the second list is one
    // shorter.
    EXPECT_EQ(eventsBeginningWith(5), (std::vector<int>{1, 103, 106, 113, 103}));
    EXPECT_EQ(window.songIndexes, (std::vector<int32_t>{49, 29, 0, 7}));
}
