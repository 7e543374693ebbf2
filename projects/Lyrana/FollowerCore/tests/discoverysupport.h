// The discovery service program on free loopback ports, and adverts sent to it, for the
// followers' discovery tests.
#ifndef FOLLOWERCORE_TESTS_DISCOVERYSUPPORT_H
#define FOLLOWERCORE_TESTS_DISCOVERYSUPPORT_H

#include <Hearth/advert.h>

#include <desktop/offscreenapp.h>
#include <vellrt/vlprocess.h>
#include <vellrt/vlsocket.h>
#include <vellrt/vluuid.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace followertest {

// Runs a real discovery service for a test and feeds it adverts until an expected effect is seen.
// A DiscoveryService picks its ports, starts the program on them with private folders, and stops
// it when destroyed. A test builds an advert with leaderAdvert and passes it to announceUntil,
// together with the condition to wait for. The limit here bounds both that wait and the first wait
// at shutdown.
constexpr int kWaitMs = 20000;

template <typename Socket>
uint16_t freeLoopbackPort()
{
    // Binding port 0 lets the system choose an unused port; the caller gets the number, not the
    // bound socket.
    Socket probe;
    EXPECT_EQ(probe.open(), VL_STATUS_SUCCESS);
    EXPECT_EQ(probe.bind(vell::VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    return probe.localPort();
}

inline util::VLAdvert leaderAdvert(const std::string& host, int port)
{
    util::VLAdvert advert;
    advert.uuid(vell::VLUUID::fromString(vell::VLString(util::VLAdvert::kLeaderServiceId)));
    advert.connection(vell::VLString("tcp:" + host + ":" + std::to_string(port)));
    advert.title(vell::VLString(host));
    advert.status(0);
    return advert;
}

// "TesselServer --test" with its folders in a temporary one; ended by its own process id.
class DiscoveryService {
public:
    DiscoveryService()
    {
        vell::VLStringArray args;
        const std::string root = m_folder.path().toStdString();
        // These NAME=value arguments come before the command, where env takes them as variables
        // for the service alone; the test's own environment stays as it was.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            args.add(vell::VLString(std::string(name) + "=" + root + "/" + name));
        const std::vector<std::string> command = {
            std::string(SUITE_BIN_DIR) + "/TesselServer", "--test",
            "--advert-port", std::to_string(advertPort),
            "--request-port", std::to_string(freeLoopbackPort<vell::VLTcpSocket>()),
            "--notify-port", std::to_string(notifyPort)};
        for (const std::string& arg : command)
            args.add(vell::VLString(arg));
        EXPECT_EQ(m_process.start(vell::VLString("/usr/bin/env"), args), VL_STATUS_SUCCESS);
    }
    ~DiscoveryService()
    {
        m_process.terminate();
        // A service that has not ended within the limit gets the second, forced terminate, and
        // then the wait has no limit.
        if (m_process.wait(kWaitMs) != VL_STATUS_SUCCESS) {
            m_process.terminate(true);
            m_process.wait();
        }
    }

    // Adverts are datagrams services repeat; so does the test, until the effect shows.
    bool announceUntil(const util::VLAdvert& advert, const std::function<bool()>& done) const
    {
        std::vector<uint8_t> datagram;
        EXPECT_EQ(advert.toDatagram(datagram), VL_STATUS_SUCCESS);
        // 20000 / 300 gives 66 tries of up to 300 ms each, just under 20 seconds in all.
        for (int tries = 0; tries < kWaitMs / 300; ++tries) {
            vell::VLUdpSocket socket;
            socket.open();
            socket.sendTo(datagram.data(), datagram.size(), vell::VLIPAddress::loopback(), advertPort);
            if (desktop::processEventsUntil(done, 300))
                return true;
        }
        return false;
    }

    // Set by member initialisers, so both ports are known before the constructor body puts them on
    // the command line.
    const uint16_t advertPort = freeLoopbackPort<vell::VLUdpSocket>();
    const uint16_t notifyPort = freeLoopbackPort<vell::VLTcpSocket>();

private:
    QTemporaryDir m_folder;
    vell::VLProcess m_process;
};

} // namespace followertest

#endif
