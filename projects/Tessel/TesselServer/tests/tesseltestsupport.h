// A discovery server running in the test process on free loopback ports, with a clock the
// test moves forward, and small helpers to send adverts, requests, read the stream and read
// back a log.
#ifndef TESSELSERVER_TESTS_TESSELTESTSUPPORT_H
#define TESSELSERVER_TESTS_TESSELTESTSUPPORT_H

#include <TesselServer/advertlistener.h>
#include <TesselServer/advertserver.h>
#include <TesselServer/clientlistener.h>
#include <TesselServer/notifylistener.h>
#include <TesselServer/serverconfig.h>

#include <TesselBase/advertnotifyclient.h>

#include <Hearth/advert.h>
#include <vellrt/vllog.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace tesseltest {

using namespace std::chrono_literals;

// Waits in small steps until done() holds; false when the limit passed first.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The monotonic clock plus an offset that tests advance to age adverts.
class ManualClock {
public:
    util::VLAdvert::Clock::time_point now() const
    {
        return util::VLAdvert::Clock::now() + std::chrono::milliseconds(m_offsetMs.load());
    }
    void advance(std::chrono::milliseconds by) { m_offsetMs += by.count(); }

private:
    std::atomic<int64_t> m_offsetMs{0};
};

inline util::VLAdvert makeAdvert(const char* connection, const char* title,
                                 const char* uuid = util::VLAdvert::kProjectorServiceId)
{
    util::VLAdvert advert;
    advert.uuid(vell::VLUUID::fromString(uuid));
    advert.connection(connection);
    advert.title(title);
    advert.status(0);
    return advert;
}

inline void sendBytes(uint16_t port, const std::vector<uint8_t>& bytes)
{
    vell::VLUdpSocket socket;
    ASSERT_EQ(socket.open(), VL_STATUS_SUCCESS);
    ASSERT_EQ(socket.sendTo(bytes.data(), bytes.size(), vell::VLIPAddress::loopback(), port),
              VL_STATUS_SUCCESS);
}

inline void sendAdvert(uint16_t port, const util::VLAdvert& advert)
{
    std::vector<uint8_t> datagram;
    ASSERT_EQ(advert.toDatagram(datagram), VL_STATUS_SUCCESS);
    sendBytes(port, datagram);
}

// A message socket connected to a loopback port.
// Adverts are datagrams that services repeat; a loaded machine may drop one, so tests repeat
// them too, as an advertiser would, until the watcher hears of it.
inline bool announceUntilNotified(uint16_t advertPort, const util::VLAdvert& advert,
                                  AdvertNotifyClient& watcher, vell::VLMsg& message)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        sendAdvert(advertPort, advert);
        if (watcher.waitForNotification(message, 1000))
            return true;
    }
    return false;
}

inline std::unique_ptr<vell::VLMsgSocket> connectTo(uint16_t port)
{
    auto* tcp = new vell::VLTcpSocket;
    EXPECT_EQ(tcp->connect("127.0.0.1", port, 5000), VL_STATUS_SUCCESS);
    return std::make_unique<vell::VLMsgSocket>(tcp, true);
}

// One request and its reply (the reply's id 0 and no fields when none came).
inline vell::VLMsg request(uint16_t port, uint32_t id)
{
    auto socket = connectTo(port);
    EXPECT_EQ(socket->send(vell::VLMsg(id)), VL_STATUS_SUCCESS);
    vell::VLMsg reply;
    EXPECT_EQ(socket->receive(reply, 5000), VL_STATUS_SUCCESS);
    return reply;
}

inline std::vector<util::VLAdvert> readAdverts(const vell::VLMsg& message, int index)
{
    std::vector<util::VLAdvert> adverts;
    while (index < message.getFieldCount()) {
        util::VLAdvert advert;
        advert.loadFromMsg(message, index);
        adverts.push_back(advert);
    }
    return adverts;
}

inline tessel::ServerSettings testSettings(const ManualClock& clock)
{
    tessel::ServerSettings settings;
    settings.advertPort = 0;
    settings.requestPort = 0;
    settings.notifyPort = 0;
    settings.pollIntervalMs = 50;
    settings.clock = [&clock] { return clock.now(); };
    return settings;
}

// A log written to a temporary file, read back whole.
class FileLog {
public:
    FileLog()
    {
        char pattern[] = "/tmp/tessel-logXXXXXX";
        m_dir = ::mkdtemp(pattern);
        EXPECT_EQ(log.setHandler(vell::VLString("file:" + m_dir + "/test.log")), VL_STATUS_SUCCESS);
        log.setAutoFlush(true);
    }
    ~FileLog()
    {
        log.removeHandlers();
        std::filesystem::remove_all(m_dir);
    }
    std::string text()
    {
        log.flush();
        std::ifstream file(m_dir + "/test.log");
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    vell::VLLog log;

private:
    std::string m_dir;
};

inline size_t countOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The service's run() on a thread of its own, as the host would run it.
class RunningServer {
public:
    explicit RunningServer(tessel::ServerSettings settings)
        : m_server(settings, m_log, config())
    {
        m_log.removeHandlers();
        m_server.setRunningFlag(true);
        m_thread = std::thread([this] {
            m_server.run();
            m_runEnded.store(true);
        });
        EXPECT_TRUE(waitUntil([this] {
            return m_server.advertListener() && m_server.advertListener()->boundPort() != 0
                && m_server.notifyListener() && m_server.notifyListener()->boundPort() != 0
                && m_server.clientListener() && m_server.clientListener()->boundPort() != 0;
        }));
        m_advertPort = m_server.advertListener()->boundPort();
        m_notifyPort = m_server.notifyListener()->boundPort();
        m_requestPort = m_server.clientListener()->boundPort();
    }
    ~RunningServer() { stop(); }

    void stop()
    {
        m_server.setRunningFlag(false);
        if (m_thread.joinable())
            m_thread.join();
    }
    // run() ended by itself (a stop request).
    bool runEnded(std::chrono::milliseconds limit)
    {
        return waitUntil([this] { return m_runEnded.load(); }, limit);
    }

    // Connects a watcher and waits until the server serves it, so that what the test sends
    // next reaches it once, as a notification, and not also in its initial list.
    void connectWatcher(AdvertNotifyClient& watcher)
    {
        const size_t before = m_server.notifyListener()->peerCount();
        ASSERT_TRUE(watcher.connect("127.0.0.1", m_notifyPort, 0));
        ASSERT_TRUE(waitUntil([&] { return m_server.notifyListener()->peerCount() > before; }));
    }

    tessel::AdvertServer& server() { return m_server; }
    tessel::AdvertListener& adverts() { return *m_server.advertListener(); }
    uint16_t advertPort() const { return m_advertPort; }
    uint16_t notifyPort() const { return m_notifyPort; }
    uint16_t requestPort() const { return m_requestPort; }

private:
    static tessel::ServerConfig& config()
    {
        static tessel::ServerConfig config;
        return config;
    }

    vell::VLLog m_log;
    tessel::AdvertServer m_server;
    std::thread m_thread;
    std::atomic<bool> m_runEnded{false};
    uint16_t m_advertPort = 0;
    uint16_t m_notifyPort = 0;
    uint16_t m_requestPort = 0;
};

} // namespace tesseltest

#endif
