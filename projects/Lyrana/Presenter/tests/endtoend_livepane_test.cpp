// The Live Item pane tells what the screens show: the whole application on Projectors of the
// build, on an X server of the test's own. A picture that every display refuses (a kind the
// Presenter reads and the Projector does not take) is not shown as live: the pane shows again
// what the screens kept, and says which row was not shown and why; a web page whose server
// refuses the connection is told in the pane.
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

TEST_F(PresenterEndToEnd, APictureEveryDisplayRefusesIsNotShownAsLiveAndThePaneSaysWhy)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::string folder = runtime.path().toStdString();
    SideBySideProjectors screens(folder, projectorEnvironmentOn(server, folder));
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    addDisplays(app, screens);
    ASSERT_FALSE(HasFatalFailure());

    // Kinds of picture the Presenter reads, each small enough to go as its own file.
    const QImage green = [] {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    }();
    const std::string icon = folder + "/logo.ico", portable = folder + "/scan.ppm", drawing = folder + "/plan.svg";
    ASSERT_TRUE(green.save(QString::fromStdString(icon), "ICO"));
    ASSERT_TRUE(green.save(QString::fromStdString(portable), "PPM"));
    {
        QFile svg(QString::fromStdString(drawing));
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"48\">"
                  "<rect width=\"64\" height=\"48\" fill=\"#00ff00\"/></svg>\n");
    }
    PlaylistItemRef welcome = PlaylistItem::create();
    ASSERT_TRUE(welcome->buildFromText(kFormatText, VLString("Welcome"), VLString("Welcome to the service"), {}, {}));
    app.playlistView()->addItem(welcome, AddedRow::Selected);
    const std::string welcomeBody = static_cast<const TextDisplayObject&>(*welcome->objects().front()).body().toUtf8();
    for (const std::string& file : {icon, portable, drawing}) {
        PlaylistItemRef picture = PlaylistItem::create();
        ASSERT_TRUE(picture->buildFromPictureFile(VLString(file), PlaylistLookup{}));
        ASSERT_TRUE(picture->missingSource().isEmpty()) << file << ": " << picture->missingSource().toUtf8();
        app.playlistView()->addItem(picture, AddedRow::Selected);
    }

    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        stepOnto(app, 0);
        ASSERT_TRUE(waitForShown(screens.firstReader, welcomeBody.c_str(), false)) << shown(screens.firstReader);
        ASSERT_TRUE(waitForShown(screens.secondReader, welcomeBody.c_str(), false)) << shown(screens.secondReader);
        ASSERT_EQ(liveView(app).liveSection(), 0);
        stepOnto(app, row);
        // Refused by both: the pane shows again the text the screens keep, and says which row was
        // not shown and why.
        EXPECT_TRUE(desktop::processEventsUntil([&] { return !liveView(app).note().isEmpty(); }, kDeadlineMs))
            << "nothing told in the live pane";
        const std::string note = liveView(app).note().toUtf8();
        EXPECT_NE(note.find(" was not shown. Refused by the display: "), std::string::npos) << note;
        ASSERT_NE(liveView(app).item(), nullptr);
        EXPECT_EQ(liveView(app).item()->title().toUtf8(), "Welcome") << "the refused picture is shown as live";
        EXPECT_EQ(liveView(app).liveSection(), 0);
        EXPECT_TRUE(waitForShown(screens.firstReader, welcomeBody.c_str(), false)) << shown(screens.firstReader);
        EXPECT_TRUE(waitForShown(screens.secondReader, welcomeBody.c_str(), false)) << shown(screens.secondReader);
    }
}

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
