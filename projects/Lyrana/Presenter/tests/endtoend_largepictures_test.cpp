// Pictures larger than one message to a projector, on two Projectors on an X server of the
// test's own: a picture whose file alone passes the message size, and a picture whose file and
// the picture format's background picture each fit one message but not both together, show on
// every screen as on the previews, without any display connecting again and without a notice.
#include "endtoend_support.h"

#include <Presenter/models/displayconfig.h>
#include <Presenter/views/playlistview.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlmsgcodec.h>

#include <QImage>
#include <QImageWriter>

#include <filesystem>
#include <functional>
#include <string>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

// A picture of one colour whose PNG file is stored uncompressed: as large as a phone photo of
// its size, without the time random pixels would take to write.
std::string writeLargePng(const std::string& path, int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QImageWriter writer(QString::fromStdString(path), "png");
    writer.setQuality(100); // no compression
    EXPECT_TRUE(writer.write(image)) << path;
    return path;
}

// A 16:9 picture in a 4:3 window: the picture between two strips of the background picture.
bool pictureBetweenStrips(const std::vector<QColor>& samples, const QColor& picture, const QColor& strips)
{
    if (samples.size() != 48)
        return false;
    for (int i = 0; i < 48; ++i) {
        const int row = i / 8;
        if (!near(samples[size_t(i)], row == 0 || row == 5 ? strips : picture))
            return false;
    }
    return true;
}

TEST_F(PresenterEndToEnd, PicturesLargerThanOneMessageShowOnTheScreensAsOnThePreviews)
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

    // A scan larger than one message, and a photo and a background picture that fit one each
    // (every file larger than a Full HD screen shows).
    const uint64_t messageBytes = vell::VLMsgCodec::kMaxFrameBytes;
    const std::string scan = writeLargePng(folder + "/scan.png", 3200, 2400, Qt::green);
    const std::string photo = writeLargePng(folder + "/photo.png", 2560, 1440, Qt::red);
    const std::string back = writeLargePng(folder + "/back.png", 2400, 1800, Qt::blue);
    ASSERT_GT(std::filesystem::file_size(scan), messageBytes);
    ASSERT_LT(std::filesystem::file_size(photo), messageBytes);
    ASSERT_LT(std::filesystem::file_size(back), messageBytes);
    ASSERT_GT(std::filesystem::file_size(photo) + std::filesystem::file_size(back), messageBytes);
    DisplayFormat pictures = app.displayConfig().format(kFormatImage);
    pictures.backgroundImage = theImageMgr.findOrCreate(VLString(back));
    pictures.backgroundImageMode = 0; // stretched over the page
    ASSERT_TRUE(app.displayConfig().setFormat(kFormatImage, pictures));

    const std::string service = folder + "/service.playlist";
    const std::string playlist = "<?xml version=\"1.0\"?>\n<presenteritemlist>\n"
                                 "<item type=\"image\">\n\t<image>" + scan + "</image>\n</item>\n"
                                 "<item type=\"image\">\n\t<image>" + photo + "</image>\n</item>\n"
                                 "</presenteritemlist>\n";
    ASSERT_EQ(vell::VLFile::writeAtomically(VLString(service), playlist.data(), playlist.size()), VL_STATUS_SUCCESS);
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    auto& view = dynamic_cast<PlaylistView&>(*app.playlistView());
    view.chooseOpenPath = [&](QWidget*) { return VLString(service); };
    view.runCommand(kPlaylistOpen);
    ASSERT_EQ(view.model().count(), 2);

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
            EXPECT_TRUE(displays[i]->rowSnapshot()->notice.isEmpty()) << displays[i]->rowSnapshot()->notice.toUtf8();
        }
    };

    // The scan goes live, over the background picture that goes with it the first time.
    view.select(0, GoLive::Yes);
    onEveryScreenAndPreview("the scan", [](const std::vector<QColor>& s) { return mostly(s, Qt::green); });
    view.select(1, GoLive::Yes);
    onEveryScreenAndPreview("the photo over its background", [](const std::vector<QColor>& s) {
        return pictureBetweenStrips(s, Qt::red, Qt::blue);
    });

    // A Projector killed and started again is caught up with both.
    ASSERT_TRUE(screens.first.killAndRestart());
    ASSERT_TRUE(screens.first.waitUntilListening());
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return displays[0]->connectionsMade() > connections[0] && displays[0]->waitsWithAllJobsDone(); },
        kDeadlineMs));
    const ScreenSamples restarted(server.display(), screens.areas[0]);
    std::vector<QColor> samples;
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] { return pictureBetweenStrips(samples = restarted.take(), Qt::red, Qt::blue); }, kDeadlineMs))
        << "the photo over its background on the restarted projector: " << describe(samples);
    EXPECT_TRUE(displays[0]->rowSnapshot()->notice.isEmpty()) << displays[0]->rowSnapshot()->notice.toUtf8();

    // No display connected again for a picture (the restarted one only for its restart).
    const uint64_t afterRestart = displays[0]->connectionsMade();
    view.select(0, GoLive::Yes);
    onEveryScreenAndPreview("the scan again", [](const std::vector<QColor>& s) { return mostly(s, Qt::green); });
    EXPECT_EQ(displays[0]->connectionsMade(), afterRestart) << "projector 1 connected again";
    EXPECT_EQ(displays[1]->connectionsMade(), connections[1]) << "projector 2 connected again";
    for (const RemoteDisplayRef& display : displays)
        EXPECT_TRUE(display->rowSnapshot()->connected);

    screens.firstReader.disconnect();
    screens.secondReader.disconnect();
    app.ExitInstance();
    EXPECT_TRUE(screens.first.waitForEnd());
    EXPECT_TRUE(screens.second.waitForEnd());
}

} // namespace
