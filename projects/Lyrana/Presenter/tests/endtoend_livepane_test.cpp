// The Live Item pane tells what the screens show: the whole application on Projectors of the
// build, on an X server of the test's own. A web page whose server refuses the connection is told
// in the pane. (A row that every display refuses is not shown as live: the refused text's case in
// endtoend_webdialogs_test.)
#include "endtoend_reference_support.h"
#include "endtoend_support.h"

#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/views/liveview.h>

#include <QFile>
#include <QImage>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

constexpr int kStartMs = 180000;

const CurrentItemView& liveView(Presenter& app) { return dynamic_cast<const CurrentItemView&>(*app.liveView()); }

// A loopback port bound and held, where nothing listens: a connection to it is refused.
class RefusingPort {
public:
    RefusingPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in bound = loopback::address(0);
        socklen_t length = sizeof bound;
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
            m_port = ntohs(bound.sin_port);
    }
    ~RefusingPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    uint16_t port() const noexcept { return m_port; }

private:
    int m_socket = -1;
    uint16_t m_port = 0;
};

TEST_F(PresenterEndToEnd, APageWhoseServerRefusesTheConnectionIsToldInTheLivePane)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::string folder = runtime.path().toStdString();
    ProjectorProcess projector(folder, {"--rect", "0,0,240,320"}, projectorEnvironmentWithBrowserOn(server, folder));
    RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    Beamlink reader;
    addDisplay(app, projector, reader);
    ASSERT_FALSE(HasFatalFailure());

    // Two pages on the refusing server, and a text between them.
    for (const char* name : {"order.html", "notices.html"}) {
        PlaylistItemRef page = PlaylistItem::create();
        ASSERT_TRUE(page->buildFromUrl(
            app.fileTypes(), VLString("http://127.0.0.1:" + std::to_string(refusing.port()) + "/" + name)));
        app.playlistView()->addItem(page, AddedRow::Selected);
    }
    PlaylistItemRef welcome = PlaylistItem::create();
    ASSERT_TRUE(welcome->buildFromText(kFormatText, VLString("Welcome"), VLString("Welcome to the service"), {}, {}));
    app.playlistView()->addItem(welcome, AddedRow::Selected);
    const std::string welcomeBody = static_cast<const TextDisplayObject&>(*welcome->objects().front()).body().toUtf8();

    // Each time a page goes live, the same page again after the text and the other page too.
    for (const int row : {0, 2, 0, 1, 1}) {
        SCOPED_TRACE(row);
        stepOnto(app, row);
        if (row == 2) {
            EXPECT_TRUE(waitForShown(reader, welcomeBody.c_str(), false, kStartMs)) << shown(reader);
            continue;
        }
        EXPECT_TRUE(desktop::processEventsUntil([&] { return !liveView(app).note().isEmpty(); }, kStartMs))
            << "nothing told in the live pane";
        EXPECT_NE(liveView(app).note().toUtf8().find("could not be loaded"), std::string::npos)
            << liveView(app).note().toUtf8();
    }
}

} // namespace
