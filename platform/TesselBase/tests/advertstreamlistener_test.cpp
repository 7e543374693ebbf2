// AdvertStreamListener against a stream server on loopback that goes away and comes back.
#include "streamserver.h"

#include <TesselBase/advertstreamlistener.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(10);

// What the listener's thread handed on, in order, for the test thread to wait on.
class Recorder {
public:
    void notification(const vell::VLMsg& message)
    {
        std::lock_guard guard(m_mutex);
        m_messages.push_back(message);
        m_changed.notify_all();
    }
    void connection(bool connected)
    {
        std::lock_guard guard(m_mutex);
        m_connections.push_back(connected);
        m_changed.notify_all();
    }
    bool waitForMessages(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWaitLimit, [&] { return m_messages.size() >= count; });
    }
    bool waitForConnections(const std::vector<bool>& expected)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWaitLimit, [&] { return m_connections == expected; });
    }
    std::vector<vell::VLMsg> messages()
    {
        std::lock_guard guard(m_mutex);
        return m_messages;
    }
    std::vector<bool> connections()
    {
        std::lock_guard guard(m_mutex);
        return m_connections;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<vell::VLMsg> m_messages;
    std::vector<bool> m_connections;
};

vell::VLMsg advertMessage(uint32_t id, const char* title)
{
    vell::VLMsg message(id);
    message.add(13, vell::VLString("title")).add(14, vell::VLString(title));
    return message;
}

} // namespace

TEST(AdvertStreamListener, HandsOnNotificationsAndConnectsAgainAfterTheServerRestarts)
{
    struct Case {
        const char* name;
        int32_t waitStepMs;
    };
    // Waits cut into steps and a wait that only a notification or the stop ends.
    for (const Case& c : {Case{"stepped wait", 50}, Case{"endless wait", vell::kWaitForever}}) {
        SCOPED_TRACE(c.name);
        StreamServer server;
        Recorder recorder;
        AdvertStreamListener listener(
            "127.0.0.1", server.port(), AdvertStreamListener::Timing{2000, c.waitStepMs, 20},
            [&](const vell::VLMsg& message) { recorder.notification(message); },
            [&](bool connected) { recorder.connection(connected); });
        ASSERT_EQ(listener.start(), VL_STATUS_SUCCESS);

        vell::VLMsgSocket* peer = &server.accept();
        ASSERT_TRUE(recorder.waitForConnections({false, true}));
        const vell::VLMsg added = advertMessage(AdvertNotifyClient::MSG_SERVICE_ADDED, "A");
        ASSERT_EQ(peer->send(vell::VLMsg(0x10000100)), VL_STATUS_SUCCESS); // not a notification
        ASSERT_EQ(peer->send(added), VL_STATUS_SUCCESS);
        ASSERT_TRUE(recorder.waitForMessages(1));

        // The service goes away and comes back on its port: the listener finds it again.
        server.restart();
        peer = &server.accept();
        ASSERT_TRUE(recorder.waitForConnections({false, true, false, true}));
        const vell::VLMsg removed = advertMessage(AdvertNotifyClient::MSG_SERVICE_REMOVED, "A");
        ASSERT_EQ(peer->send(removed), VL_STATUS_SUCCESS);
        ASSERT_TRUE(recorder.waitForMessages(2));
        EXPECT_EQ(recorder.messages(), (std::vector<vell::VLMsg>{added, removed}));
        EXPECT_TRUE(listener.isConnected());

        // A stop ends the wait on the quiet stream; the handler hears the connection go.
        listener.stop();
        EXPECT_EQ(listener.waitUntilStopped(10000), VL_STATUS_SUCCESS);
        EXPECT_EQ(recorder.connections(), (std::vector<bool>{false, true, false, true, false}));
        EXPECT_FALSE(listener.isConnected());
    }
}

TEST(AdvertStreamListener, AStopEndsTheRetryPause)
{
    StreamServer server;
    Recorder recorder;
    // A pause far longer than the test may take: only the stop can end it.
    AdvertStreamListener listener(
        "127.0.0.1", server.port(), AdvertStreamListener::Timing{2000, vell::kWaitForever, 3600 * 1000},
        [&](const vell::VLMsg& message) { recorder.notification(message); },
        [&](bool connected) { recorder.connection(connected); });
    ASSERT_EQ(listener.start(), VL_STATUS_SUCCESS);
    // The service drops the watcher at once: the listener goes into its pause.
    server.accept().close();
    ASSERT_TRUE(recorder.waitForConnections({false, true, false}));
    listener.stop();
    EXPECT_EQ(listener.waitUntilStopped(10000), VL_STATUS_SUCCESS);
    EXPECT_TRUE(recorder.messages().empty());
}
