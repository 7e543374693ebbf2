// The advert listener against the discovery service program on loopback ports: adverts become
// one display per projector and reach the application for leaders; an expired advert removes
// the display, and a new advert then builds a new one.
#include "stubprojector.h"
#include "workertestsupport.h"

#include <Presenter/models/filetypes.h>
#include <Presenter/workers/advertlistener.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <TesselBase/advertnotifyclient.h>

#include <Hearth/advert.h>

#include <desktop/testing/qtapptest.h>
#include <desktop/testing/reservedports.h>

#include <vellrt/vlprocess.h>
#include <vellrt/vlsocket.h>
#include <vellrt/vluuid.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace presenter;
using presentertest::WorkerPresenter;
using presentertest::waitUntil;
using vell::VLString;

namespace {

util::VLAdvert makeAdvert(const std::string& connection, const char* service)
{
    util::VLAdvert advert;
    advert.uuid(vell::VLUUID::fromString(VLString(service)));
    advert.connection(VLString(connection));
    advert.title(VLString("test"));
    advert.status(0);
    return advert;
}

void sendAdvert(uint16_t port, const util::VLAdvert& advert)
{
    std::vector<uint8_t> datagram;
    ASSERT_EQ(advert.toDatagram(datagram), VL_STATUS_SUCCESS);
    vell::VLUdpSocket socket;
    ASSERT_EQ(socket.open(), VL_STATUS_SUCCESS);
    socket.sendTo(datagram.data(), datagram.size(), vell::VLIPAddress::loopback(), port);
}

// Adverts are datagrams that services repeat; so does the test, until the effect shows.
bool announceUntil(uint16_t port, const util::VLAdvert& advert, const std::function<bool()>& done)
{
    return waitUntil([&] {
        sendAdvert(port, advert);
        return waitUntil(done, std::chrono::milliseconds(300));
    });
}

// The discovery service in console mode on free loopback ports, held until it starts, its
// folders in a temporary one.
class DiscoveryService {
    desktop::testing::ReservedPorts m_advertPort{1, desktop::testing::ReservedPorts::Kind::Udp};
    desktop::testing::ReservedPorts m_streamPorts{2}; // the notify port, the request port

public:
    DiscoveryService()
    {
        EXPECT_NE(advertPort, 0);
        EXPECT_NE(notifyPort, 0);
        const std::string root = m_folder.path().toStdString();
        vell::VLStringArray args;
        for (const char* folder : {"XDG_DATA_HOME=/data", "XDG_CONFIG_HOME=/config", "XDG_STATE_HOME=/state",
                                   "XDG_CACHE_HOME=/cache"}) {
            std::string setting(folder);
            setting.insert(setting.find('=') + 1, root);
            args.add(VLString(setting));
        }
        for (const std::string& arg :
             {std::string(SUITE_BIN_DIR) + "/TesselServer", std::string("--test"), std::string("--advert-port"),
              std::to_string(advertPort), std::string("--request-port"), std::to_string(m_streamPorts[1]),
              std::string("--notify-port"), std::to_string(notifyPort)})
            args.add(VLString(arg));
        m_advertPort.release();
        m_streamPorts.release();
        EXPECT_EQ(m_process.start(VLString("/usr/bin/env"), args), VL_STATUS_SUCCESS);
    }
    ~DiscoveryService()
    {
        m_process.terminate();
        if (m_process.wait(20000) != VL_STATUS_SUCCESS) {
            m_process.terminate(true);
            m_process.wait();
        }
    }

    const uint16_t advertPort = m_advertPort.first();
    const uint16_t notifyPort = m_streamPorts[0];

private:
    QTemporaryDir m_folder;
    vell::VLProcess m_process;
};

class AdvertListenerTest : public desktop::testing::QtAppTest {};

TEST_F(AdvertListenerTest, AdvertsBecomeOneDisplayPerProjectorAndLeadersReachTheApplication)
{
    DiscoveryService service;
    WorkerPresenter app;
    app.store().setRegistryString(VLString(Options::kGroup), VLString(AdvertListener::kHostSetting),
                                  VLString("127.0.0.1"));
    app.store().setRegistryInteger(VLString(Options::kGroup), VLString(AdvertListener::kPortSetting),
                                   service.notifyPort);
    RemoteDisplayManager manager(app, app.store());
    AdvertListener listener(app, manager, app.store());
    listener.start();

    StubProjector stub;
    const util::VLAdvert projector =
        makeAdvert("tcp:stage-pc:" + std::to_string(stub.port()), util::VLAdvert::kProjectorServiceId);
    ASSERT_TRUE(announceUntil(service.advertPort, projector, [&] { return !manager.activeDisplays().empty(); }));
    const RemoteDisplayRef first = manager.activeDisplays()[0];
    EXPECT_EQ(first->address().hostname(), VLString("stage-pc"));
    EXPECT_FALSE(first->closeOnExit());
    // The display reaches the projector at the address the advert came from.
    ASSERT_TRUE(app.waitForNotes(1));
    EXPECT_EQ(app.notes()[0], kDisplayConnected);

    // A repeated advert, then a leader's: once the leader has come, the repeat was handled too.
    sendAdvert(service.advertPort, projector);
    const util::VLAdvert leader = makeAdvert("tcp:band-pc:10700", util::VLAdvert::kLeaderServiceId);
    ASSERT_TRUE(announceUntil(service.advertPort, leader, [&] {
        const auto seen = app.leaders();
        return std::find(seen.begin(), seen.end(), "+band-pc") != seen.end();
    }));
    EXPECT_EQ(manager.activeDisplays().size(), 1u);

    // An expiry as the service streams it (the service's own expiry takes 20 s) removes the
    // display. The service still knows the advert and streams it again to a listener that
    // connects anew: a new display is built for it.
    listener.stop(true);
    EXPECT_TRUE(listener.stopped());
    vell::VLMsg expired(AdvertNotifyClient::MSG_SERVICE_REMOVED);
    projector.saveToMsg(expired);
    listener.handle(expired);
    EXPECT_TRUE(manager.activeDisplays().empty());
    EXPECT_EQ(manager.removedCount(), 1u); // stopped, kept until the idle thread deletes it
    listener.start();
    ASSERT_TRUE(waitUntil([&] { return !manager.activeDisplays().empty(); }));
    EXPECT_NE(manager.activeDisplays()[0], first);
    listener.stop(true);
}

TEST_F(AdvertListenerTest, AMissingServiceIsRetriedAndAStopEndsTheWait)
{
    WorkerPresenter app;
    app.store().setRegistryInteger(VLString(Options::kGroup), VLString(AdvertListener::kPortSetting),
                                   desktop::testing::ReservedPorts(1).first()); // where nothing listens
    RemoteDisplayManager manager(app, app.store());
    AdvertListener listener(app, manager, app.store());
    listener.start();
    listener.stop(true);
    EXPECT_TRUE(listener.stopped());
    EXPECT_TRUE(manager.activeDisplays().empty());
}

TEST_F(AdvertListenerTest, AStreamThatBreaksAtOnceIsTriedAgainOnlyAfterAPause)
{
    // A service that accepts and closes at once, as a full discovery service does: the
    // listener must not reconnect in a tight loop.
    vell::VLTcpSocket service;
    ASSERT_EQ(service.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    WorkerPresenter app;
    app.store().setRegistryString(VLString(Options::kGroup), VLString(AdvertListener::kHostSetting),
                                  VLString("127.0.0.1"));
    app.store().setRegistryInteger(VLString(Options::kGroup), VLString(AdvertListener::kPortSetting),
                                   service.localPort());
    RemoteDisplayManager manager(app, app.store());
    AdvertListener listener(app, manager, app.store());
    listener.start();
    std::vector<std::chrono::steady_clock::time_point> accepted;
    for (int i = 0; i < 3; ++i) {
        vell::VLTcpSocket peer;
        ASSERT_EQ(service.accept(peer, 20000), VL_STATUS_SUCCESS);
        accepted.push_back(std::chrono::steady_clock::now());
    } // each peer closes as it goes
    listener.stop(true);
    // Two retries, each after the pause (less a margin for the clocks).
    EXPECT_GE(accepted.back() - accepted.front(), std::chrono::milliseconds(2 * AdvertListener::kRetryMs - 200));
}

} // namespace
