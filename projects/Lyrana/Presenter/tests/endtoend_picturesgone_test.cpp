// A playlist opened with its pictures and a clip on a drive, the drive pulled before they go
// live, on two Projectors on an X server of the test's own: the picture row, the text row on a
// background picture and the logo show on every screen as the previews show them, without any
// display connecting again, and the clip is told as gone.
#include "endtoend_support.h"

#include <Presenter/models/displayconfig.h>
#include <Presenter/views/playlistview.h>

#include <vellrt/vlfile.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

TEST_F(PresenterEndToEnd, PicturesWhoseDriveWasPulledShowOnTheScreensAsOnThePreviews)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::string folder = runtime.path().toStdString();
    const std::vector<std::string> environment = projectorEnvironmentOn(server, folder);
    SideBySideProjectors screens(folder, environment);
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    addDisplays(app, screens);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<RemoteDisplayRef> displays = app.displays().activeDisplays();
    ASSERT_EQ(displays.size(), 2u);

    // The drive: three pictures of the window's shape and a clip.
    const std::string stick = folder + "/stick";
    std::filesystem::create_directories(stick);
    const auto picture = [&](const char* name, Qt::GlobalColor colour) {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString(stick + "/" + name)));
        return stick + "/" + name;
    };
    const std::string green = picture("green.png", Qt::green);
    const std::string blue = picture("blue.png", Qt::blue);
    const std::string red = picture("logo.png", Qt::red);
    ASSERT_EQ(vell::VLFile::writeAtomically(VLString(stick + "/clip.mp4"), "x", 1), VL_STATUS_SUCCESS);
    const std::string service = folder + "/service.playlist";
    const std::string playlist =
        "<?xml version=\"1.0\"?>\n<presenteritemlist xmlns=\"orvanta/presenteritemlist\">\n"
        "<item type=\"image\">\n\t<image>" + green + "</image>\n</item>\n"
        "<item type=\"text\" title=\"Hymn\">\n\t<text type=\"text\">\n\t\t<body>.</body>\n\t</text>\n"
        "\t<bgimage mode=\"stretch\">" + blue + "</bgimage>\n</item>\n"
        "<item type=\"media\">\n\t<media>" + stick + "/clip.mp4</media>\n</item>\n"
        "</presenteritemlist>\n";
    ASSERT_EQ(vell::VLFile::writeAtomically(VLString(service), playlist.data(), playlist.size()), VL_STATUS_SUCCESS);
    ASSERT_TRUE(app.displayConfig().setLogo(VLString(red)));
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    auto& view = dynamic_cast<PlaylistView&>(*app.playlistView());
    view.chooseOpenPath = [&](QWidget*) { return VLString(service); };
    view.runCommand(kPlaylistOpen);
    ASSERT_EQ(view.model().count(), 3);

    // The drive pulled.
    std::filesystem::rename(stick, stick + "-away");
    std::vector<uint64_t> connections;
    for (const RemoteDisplayRef& display : displays)
        connections.push_back(display->connectionsMade());
    const auto onEveryScreenAndPreview = [&](const char* what, const std::function<bool(const std::vector<QColor>&)>& shows) {
        for (int i = 0; i < 2; ++i) {
            const ScreenSamples screen(server.display(), screens.areas[i]);
            std::vector<QColor> samples;
            EXPECT_TRUE(desktop::processEventsUntil([&] { return shows(samples = screen.take()); }, kDeadlineMs))
                << what << " on projector " << i + 1 << ": " << describe(samples);
            EXPECT_TRUE(desktop::processEventsUntil([&] { return shows(samples = previewSamples(*displays[i])); },
                                                    kDeadlineMs))
                << what << " on the preview of projector " << i + 1 << ": " << describe(samples);
        }
    };

    view.select(0, GoLive::Yes);
    onEveryScreenAndPreview("the picture", showsGreen);
    view.select(1, GoLive::Yes);
    onEveryScreenAndPreview("the background picture", [](const std::vector<QColor>& s) { return mostly(s, Qt::blue); });
    app.onCommand(19); // Logo
    onEveryScreenAndPreview("the logo", [](const std::vector<QColor>& s) { return mostly(s, Qt::red); });

    // The clip is told as gone on every display's row, also once the play command that follows
    // it went out.
    view.select(2, GoLive::Yes);
    for (const RemoteDisplayRef& display : displays) {
        std::string notice;
        EXPECT_TRUE(desktop::processEventsUntil(
            [&] {
                notice = display->rowSnapshot()->notice.toUtf8();
                return display->waitsWithAllJobsDone() && notice.find("is not there") != std::string::npos;
            },
            kDeadlineMs))
            << notice;
    }
    // No display connected again.
    for (size_t i = 0; i < displays.size(); ++i) {
        EXPECT_TRUE(displays[i]->rowSnapshot()->connected);
        EXPECT_EQ(displays[i]->connectionsMade(), connections[i]) << "projector " << i + 1 << " connected again";
    }

    screens.firstReader.disconnect();
    screens.secondReader.disconnect();
    app.ExitInstance();
    EXPECT_TRUE(screens.first.waitForEnd());
    EXPECT_TRUE(screens.second.waitForEnd());
}

} // namespace
