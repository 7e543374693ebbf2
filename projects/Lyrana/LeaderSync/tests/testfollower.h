// A follower for the tests and the benchmark: connects to a leader on loopback, records every
// message that arrives (with its arrival time), and can stop reading, close mid-stream or
// write junk, as broken or hostile followers do.
#ifndef LEADERSYNC_TESTS_TESTFOLLOWER_H
#define LEADERSYNC_TESTS_TESTFOLLOWER_H

#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TestFollower {
public:
    using Clock = std::chrono::steady_clock;
    struct Received {
        vell::VLMsg message;
        Clock::time_point at;
    };

    // Connects to 127.0.0.1:port; connected() tells whether it worked. readNow false connects
    // without reading (a follower that never reads).
    explicit TestFollower(uint16_t port, bool readNow = true);
    ~TestFollower();
    TestFollower(const TestFollower&) = delete;
    TestFollower& operator=(const TestFollower&) = delete;

    bool connected() const { return m_connected; }
    // Heartbeats (action 11) are left out of the record unless kept.
    void keepHeartbeats(bool keep) { m_keepHeartbeats = keep; }
    // Called on the reader thread with every message, after it was recorded.
    void setOnMessage(std::function<void(const vell::VLMsg&)> onMessage);

    std::vector<vell::VLMsg> messages() const;
    std::vector<Received> received() const;
    std::vector<int32_t> actions() const;
    size_t count() const;
    // Waits until at least n messages came (true) or timeoutMs passed.
    bool waitForCount(size_t n, int32_t timeoutMs = 10000) const;
    // Waits until the leader closed the connection.
    bool waitForClose(int32_t timeoutMs = 10000) const;
    bool closedByLeader() const;
    void clear();

    // The reader stops taking messages (the socket stays open, its receive buffer shrunk).
    void stopReading();
    // Closes the connection now.
    void close();
    // Writes bytes to the leader, as a follower must never do.
    bool write(const std::vector<uint8_t>& bytes);
    bool writeMessage(const vell::VLMsg& message);

private:
    void readLoop();

    vell::VLMsgSocket m_socket;
    bool m_connected = false;
    std::atomic<bool> m_reading{true};
    std::atomic<bool> m_keepHeartbeats{false};
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
    std::function<void(const vell::VLMsg&)> m_onMessage;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Received> m_received; // guarded by m_mutex
    bool m_closedByLeader = false;    // guarded by m_mutex
};

#endif
