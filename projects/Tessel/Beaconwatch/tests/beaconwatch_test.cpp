// The monitor end to end on loopback: a discovery server in this process on free ports, the
// monitor's reader on its own thread, and its window offscreen.
#include <Beaconwatch/beaconwatch.h>

#include <TesselServer/tests/tesseltestsupport.h>

#include <desktop/appmessage.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/qtapptest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>

#include <memory>
#include <string>
#include <vector>

using namespace tesseltest;
using beaconwatch::AdvertModel;
using beaconwatch::Beaconwatch;

namespace {

constexpr int kLimitMs = 15000;

class BeaconwatchTest : public desktop::testing::QtAppTest {
protected:
    // A monitor watching the notification port on loopback.
    static std::unique_ptr<Beaconwatch> startMonitor(uint16_t notifyPort)
    {
        beaconwatch::CommandLine line;
        line.host = "127.0.0.1";
        line.port = notifyPort;
        auto monitor = std::make_unique<Beaconwatch>(line);
        monitor->start();
        return monitor;
    }

    static std::vector<std::string> rows(Beaconwatch& monitor)
    {
        const AdvertModel& model = monitor.dialog().controller().model();
        std::vector<std::string> texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.push_back(model.data(model.index(row, AdvertModel::ColConnection)).toString().toStdString()
                            + " " + model.data(model.index(row, AdvertModel::ColProgram)).toString().toStdString());
        return texts;
    }

    static bool waitForRows(Beaconwatch& monitor, const std::vector<std::string>& expected)
    {
        return desktop::processEventsUntil([&] { return rows(monitor) == expected; }, kLimitMs);
    }

    static bool waitForConnected(Beaconwatch& monitor, bool connected)
    {
        return desktop::processEventsUntil(
            [&] { return monitor.dialog().controller().connected() == connected; }, kLimitMs);
    }

    // Waits until the server's entry for connection was last refreshed after since.
    static bool waitForRefresh(RunningServer& server, const char* connection,
                               util::VLAdvert::Clock::time_point since)
    {
        return waitUntil([&] {
            for (const util::VLAdvert& advert : server.adverts().adverts()) {
                if (advert.connection() == vell::VLString(connection) && advert.lastUpdated() > since)
                    return true;
            }
            return false;
        });
    }

    ManualClock m_clock;
};

} // namespace

TEST_F(BeaconwatchTest, RowsFollowTheServersAdvertsKeyedByExactConnection)
{
    RunningServer server(testSettings(m_clock));
    auto monitor = startMonitor(server.notifyPort());
    ASSERT_TRUE(waitForConnected(*monitor, true));
    EXPECT_EQ(monitor->dialog().statusLine().toStdString(), "Connected to local service");
    EXPECT_TRUE(monitor->dialog().list().isEnabled());

    // Host names that differ only in case are two services on the server, and two rows here.
    sendAdvert(server.advertPort(), makeAdvert("tcp:Stage:13000", "Upper"));
    ASSERT_TRUE(waitForRows(*monitor, {"tcp:Stage:13000 Upper"}));
    util::VLAdvert lower = makeAdvert("tcp:stage:13000", "Lower");
    lower.text("balcony");
    sendAdvert(server.advertPort(), lower);
    ASSERT_TRUE(waitForRows(*monitor, {"tcp:Stage:13000 Upper", "tcp:stage:13000 Lower"}));
    const AdvertModel& model = monitor->dialog().controller().model();
    EXPECT_EQ(model.data(model.index(1, AdvertModel::ColIpAddr)).toString().toStdString(), "127.0.0.1");
    EXPECT_EQ(model.data(model.index(1, AdvertModel::ColInformation)).toString().toStdString(), "balcony");
    EXPECT_EQ(model.data(model.index(1, AdvertModel::ColVersion)).toString().toStdString(), "v0.0.0.0");

    // "Upper" keeps advertising, "Lower" stops: only Lower's row goes.
    m_clock.advance(std::chrono::milliseconds(server.server().settings().expiryMs / 2 + 1000));
    const auto refreshedAfter = m_clock.now();
    sendAdvert(server.advertPort(), makeAdvert("tcp:Stage:13000", "Upper"));
    ASSERT_TRUE(waitForRefresh(server, "tcp:Stage:13000", refreshedAfter - std::chrono::milliseconds(1)));
    m_clock.advance(std::chrono::milliseconds(server.server().settings().expiryMs / 2 + 1000));
    ASSERT_TRUE(waitForRows(*monitor, {"tcp:Stage:13000 Upper"}));
}

TEST_F(BeaconwatchTest, AKindReplacedOnTheServerLeavesNoRowWhenItExpires)
{
    RunningServer server(testSettings(m_clock));
    auto monitor = startMonitor(server.notifyPort());
    ASSERT_TRUE(waitForConnected(*monitor, true));
    sendAdvert(server.advertPort(), makeAdvert("tcp:hall:13000", "Projector"));
    ASSERT_TRUE(waitForRows(*monitor, {"tcp:hall:13000 Projector"}));

    // A leader takes over the address: the server replaces its entry without telling anyone,
    // and its expiry later carries the leader, not the projector the row shows.
    const auto before = m_clock.now();
    m_clock.advance(std::chrono::milliseconds(10));
    sendAdvert(server.advertPort(), makeAdvert("tcp:hall:13000", "Leader", util::VLAdvert::kLeaderServiceId));
    ASSERT_TRUE(waitForRefresh(server, "tcp:hall:13000", before));
    m_clock.advance(std::chrono::milliseconds(server.server().settings().expiryMs + 1000));
    ASSERT_TRUE(waitForRows(*monitor, {}));
    EXPECT_TRUE(monitor->dialog().controller().connected());
}

TEST_F(BeaconwatchTest, ReconnectsWhenTheServerComesBack)
{
    auto server = std::make_unique<RunningServer>(testSettings(m_clock));
    const uint16_t notifyPort = server->notifyPort();
    auto monitor = startMonitor(notifyPort);
    ASSERT_TRUE(waitForConnected(*monitor, true));
    sendAdvert(server->advertPort(), makeAdvert("tcp:stage:13000", "Old title"));
    ASSERT_TRUE(waitForRows(*monitor, {"tcp:stage:13000 Old title"}));

    // The service stops: the table empties and the window says so.
    server.reset();
    ASSERT_TRUE(waitForConnected(*monitor, false));
    EXPECT_EQ(monitor->dialog().statusLine().toStdString(), "Service not running");
    EXPECT_TRUE(rows(*monitor).empty());
    EXPECT_FALSE(monitor->dialog().list().isEnabled());

    // It comes back on the same port with what it now knows; the monitor finds it again.
    tessel::ServerSettings settings = testSettings(m_clock);
    settings.notifyPort = notifyPort;
    server = std::make_unique<RunningServer>(settings);
    sendAdvert(server->advertPort(), makeAdvert("tcp:stage:13000", "New title"));
    ASSERT_TRUE(waitForRows(*monitor, {"tcp:stage:13000 New title"}));
    ASSERT_TRUE(waitForConnected(*monitor, true));
    EXPECT_EQ(monitor->dialog().statusLine().toStdString(), "Connected to local service");
}

TEST_F(BeaconwatchTest, WindowClosesAtOnceWhileTheReaderIsBlocked)
{
    RunningServer server(testSettings(m_clock));
    auto monitor = startMonitor(server.notifyPort());
    ASSERT_TRUE(waitForConnected(*monitor, true));
    // The stream is quiet: the reader waits on the socket. Closing does not wait for it.
    monitor->dialog().reject();
    EXPECT_FALSE(monitor->dialog().isVisible());
    // Stopping wakes the blocked read rather than waiting for the stream to say something.
    monitor->listener().stop(false);
    EXPECT_EQ(monitor->listener().waitUntilStopped(kLimitMs), VL_STATUS_SUCCESS);
}

TEST_F(BeaconwatchTest, ReaderOutlivingItsWindowPostsNothing)
{
    // No service at the port: the reader keeps retrying, then its window goes first.
    uint16_t closedPort = 0;
    {
        vell::VLTcpSocket probe;
        ASSERT_EQ(probe.listen("127.0.0.1", 0), VL_STATUS_SUCCESS);
        closedPort = probe.localPort();
    }
    auto dialog = std::make_unique<beaconwatch::BeaconwatchDialog>("127.0.0.1");
    const desktop::WindowId window = dialog->windowId();
    beaconwatch::AdvertListener reader("127.0.0.1", closedPort, window);
    ASSERT_EQ(reader.start(), VL_STATUS_SUCCESS);
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return dialog->statusLine() == QStringLiteral("Service not running"); }, kLimitMs));
    dialog.reset();
    EXPECT_FALSE(desktop::postAppMessage(window, beaconwatch::kMsgConnection, 0, 0));
    EXPECT_TRUE(desktop::processEventsUntil([] { return true; }, 0));
    reader.stop(true);
    EXPECT_TRUE(reader.stopped());
}

TEST_F(BeaconwatchTest, AboutOpensFromTheButtonAndTheContextMenu)
{
    beaconwatch::BeaconwatchDialog dialog("localhost");
    dialog.show();
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("about"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(dialog.list().actions().contains(&dialog.aboutAction()));
    for (const std::function<void()>& open : std::vector<std::function<void()>>{
             [button] { button->click(); }, [&dialog] { dialog.aboutAction().trigger(); }}) {
        // The About box is modal: look at it and close it from inside its own event loop. The
        // title is shared, since the check runs late when no box opens.
        auto title = std::make_shared<QString>();
        QTimer::singleShot(0, [title] {
            desktop::processEventsUntil([] { return QApplication::activeModalWidget() != nullptr; }, kLimitMs);
            if (QWidget* box = QApplication::activeModalWidget()) {
                *title = box->windowTitle();
                box->close();
            }
        });
        open();
        EXPECT_EQ(title->toStdString(), "About Beaconwatch");
    }
}
