// The test follower: a reader thread over a message socket, with hooks for misbehaving.
#include "testfollower.h"

#include <LeaderSync/leaderprotocol.h>

#include <Hearth/tcpclient.h>

using vell::VLMsg;

// Connects on the calling thread and starts the reader only if that worked. With readNow false the
// thread runs too, but idles in readLoop() without receiving.
TestFollower::TestFollower(uint16_t port, bool readNow)
{
    util::TcpClientOptions options;
    options.maxFrameBytes = leadersync::kMaxFrameBytes;
    options.sendTimeoutMs = 2000;
    m_connected = util::connectMessageSocket("127.0.0.1", port, options, m_socket) == VL_STATUS_SUCCESS;
    // Set before the thread starts, so a follower that must not read never takes a first message.
    m_reading = readNow;
    if (m_connected)
        m_reader = std::thread([this] { readLoop(); });
}

// m_stop is set before the shutdown because readLoop() counts a failed receive as the leader's
// close only while m_stop is false. The join must come before the members go, as the thread uses
// them.
TestFollower::~TestFollower()
{
    m_stop = true;
    m_socket.shutdown();
    if (m_reader.joinable())
        m_reader.join();
}

void TestFollower::setOnMessage(std::function<void(const VLMsg&)> onMessage)
{
    std::lock_guard guard(m_mutex);
    m_onMessage = std::move(onMessage);
}

void TestFollower::readLoop()
{
    while (!m_stop) {
        // While reading is off nothing is received, so a close by the leader goes unnoticed and
        // waitForClose() runs into its timeout.
        if (!m_reading) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        VLMsg message;
        // The short timeout lets the loop look at m_stop and m_reading again at least about every
        // 100 ms on a quiet connection.
        const vl_status status = m_socket.receive(message, 100);
        if (status == VL_STATUS_TIMEOUT)
            continue;
        if (status != VL_STATUS_SUCCESS) {
            std::lock_guard guard(m_mutex);
            m_closedByLeader = !m_stop;
            m_changed.notify_all();
            return;
        }
        if (!m_keepHeartbeats
            && leadersync::LeaderMessageReader(message).action() == leadersync::ACTION_HEARTBEAT)
            continue;
        // The callback is copied under the lock and called without it, so it may itself call
        // count(), messages() or setOnMessage(); m_mutex is not recursive and would deadlock.
        // Waiters are notified first, so waitForCount() can return before the callback has run.
        std::function<void(const VLMsg&)> onMessage;
        {
            std::lock_guard guard(m_mutex);
            m_received.push_back({message, Clock::now()});
            onMessage = m_onMessage;
        }
        m_changed.notify_all();
        if (onMessage)
            onMessage(message);
    }
}

std::vector<VLMsg> TestFollower::messages() const
{
    std::lock_guard guard(m_mutex);
    std::vector<VLMsg> out;
    for (const Received& r : m_received)
        out.push_back(r.message);
    return out;
}

std::vector<TestFollower::Received> TestFollower::received() const
{
    std::lock_guard guard(m_mutex);
    return m_received;
}

std::vector<int32_t> TestFollower::actions() const
{
    std::lock_guard guard(m_mutex);
    std::vector<int32_t> out;
    for (const Received& r : m_received)
        out.push_back(leadersync::LeaderMessageReader(r.message).action());
    return out;
}

size_t TestFollower::count() const
{
    std::lock_guard guard(m_mutex);
    return m_received.size();
}

// Messages that came before the call count too, but clear() starts the count again from zero.
bool TestFollower::waitForCount(size_t n, int32_t timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= n; });
}

bool TestFollower::waitForClose(int32_t timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_closedByLeader; });
}

bool TestFollower::closedByLeader() const
{
    std::lock_guard guard(m_mutex);
    return m_closedByLeader;
}

void TestFollower::clear()
{
    std::lock_guard guard(m_mutex);
    m_received.clear();
}

// A receive already under way can still record one more message after this returns.
void TestFollower::stopReading()
{
    m_reading = false;
    // A small receive buffer backs the leader's sends up after a few frames, where the system's
    // own limit would take tens of megabytes.
    if (vell::VLTcpSocket* socket = m_socket.socket())
        socket->setReceiveBufferBytes(4096);
}

// Must not be called from the onMessage callback, which runs on the reader thread and would be
// joining itself. The destructor may follow, since the thread is no longer joinable then.
void TestFollower::close()
{
    m_stop = true;
    m_socket.shutdown();
    if (m_reader.joinable())
        m_reader.join();
    m_socket.close();
}

// The bytes go straight to the TCP socket, past the message socket, so they need not form a valid
// message.
bool TestFollower::write(const std::vector<uint8_t>& bytes)
{
    vell::VLTcpSocket* socket = m_socket.socket();
    return socket && socket->send(bytes.data(), bytes.size()) == VL_STATUS_SUCCESS;
}

bool TestFollower::writeMessage(const VLMsg& message)
{
    return m_socket.send(message) == VL_STATUS_SUCCESS;
}
