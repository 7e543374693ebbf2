// A leader for the listener's tests: accepts followers on a free loopback port one after another
// and runs a script on each connection, which ends when the script returns.
#ifndef LEADERSYNC_TESTS_FAKELEADER_H
#define LEADERSYNC_TESTS_FAKELEADER_H

#include <LeaderSync/leaderprotocol.h>

#include <TesselBase/connection.h>

#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace leadertest {

// A leader message with only its action.
inline vell::VLMsg actionMessage(int32_t action)
{
    vell::VLMsg message(leadersync::kLeaderMessageId);
    message.add(leadersync::kFieldAction, vell::VLValue(action));
    return message;
}

class FakeLeader {
public:
    using Script = std::function<void(vell::VLMsgSocket&)>;

    explicit FakeLeader(Script script) : m_script(std::move(script))
    {
        EXPECT_EQ(m_listener.listen(vell::VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
        m_thread = std::thread([this] {
            while (!m_stopping) {
                auto client = std::make_unique<vell::VLTcpSocket>();
                if (m_listener.accept(*client, 50) != VL_STATUS_SUCCESS)
                    continue;
                ++m_accepted;
                vell::VLMsgSocket socket(client.release(), true);
                m_script(socket);
                socket.shutdown();
            }
        });
    }
    ~FakeLeader()
    {
        m_stopping = true;
        m_thread.join();
    }
    FakeLeader(const FakeLeader&) = delete;
    FakeLeader& operator=(const FakeLeader&) = delete;

    Connection connection(const char* host = "leader") const
    {
        return Connection(vell::VLString(host), vell::VLString("127.0.0.1"), port());
    }
    int port() const { return m_listener.localPort(); }
    int accepted() const { return m_accepted.load(); }
    bool stopping() const { return m_stopping.load(); }

    // Greets with a heartbeat, as a live leader speaks at once (the follower counts the
    // connection as up from then on), and holds the connection until the leader stops or the
    // follower hangs up.
    void holdOpen(vell::VLMsgSocket& socket) const
    {
        socket.send(actionMessage(leadersync::ACTION_HEARTBEAT));
        vell::VLMsg ignored;
        while (!stopping() && socket.receive(ignored, 50) == VL_STATUS_TIMEOUT) {
        }
    }

private:
    Script m_script;
    vell::VLTcpSocket m_listener;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

} // namespace leadertest

#endif
