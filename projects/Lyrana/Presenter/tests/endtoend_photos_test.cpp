// Pictures as phones and browsers make them, on two Projectors on an X server of the test's own:
// a portrait photo stored on its side with an EXIF orientation, a JPEG named ".jfif" and one
// without an extension (each small enough to go as its file), and a PNG of 16 bits a channel of
// 36 megapixels show on every screen as on the previews, upright, without a notice.
#include "endtoend_support.h"

#include "../../Trellis/tests/deeppngfile.h"
#include "../../Trellis/tests/imagefiles.h"

#include <Presenter/views/playlistview.h>

#include <vellrt/vlfile.h>

#include <functional>
#include <string>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

// A portrait picture fitted into a 4:3 window: blue above red in the middle columns (shown on
// its side, the left half would be blue and the right half red).
bool blueAboveRed(const std::vector<QColor>& samples)
{
    if (samples.size() != 48)
        return false;
    for (int column : {3, 4})
        if (!near(samples[size_t(column)], Qt::blue) || !near(samples[size_t(40 + column)], Qt::red))
            return false;
    return true;
}

// A square picture fitted into a 4:3 window covers all but the outer columns.
bool squareOf(const std::vector<QColor>& samples, const QColor& colour)
{
    if (samples.size() != 48)
        return false;
    for (int i = 0; i < 48; ++i)
        if (i % 8 != 0 && i % 8 != 7 && !near(samples[size_t(i)], colour))
            return false;
    return true;
}

TEST_F(PresenterEndToEnd, PhotosAsPhonesAndBrowsersMakeThemShowUprightUnderAnyNameAndDepth)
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

    // As a phone stores a portrait photo: landscape, its left half blue (the top when upright),
    // with orientation 6 (turn a quarter clockwise).
    const QImage stored = makeImage(320, 240, [](int x, int) { return x < 160 ? QColor(Qt::blue) : QColor(Qt::red); });
    const std::string portrait = folder + "/portrait.jpg";
    ASSERT_TRUE(writeBytes(QString::fromStdString(portrait), jpegWithOrientation(stored, 6)));
    const std::string jfif = folder + "/download.jfif";
    ASSERT_TRUE(solidImage(320, 240, Qt::green).save(QString::fromStdString(jfif), "JPEG"));
    const std::string bare = folder + "/IMG_0001";
    ASSERT_TRUE(solidImage(320, 240, Qt::yellow).save(QString::fromStdString(bare), "JPEG"));
    const std::string deep = folder + "/scan16.png";
    ASSERT_TRUE(writeDeepPng(deep, 6000, 6000, [](int) { return QColor(Qt::magenta); }));

    const std::string service = folder + "/service.playlist";
    std::string playlist = "<?xml version=\"1.0\"?>\n<presenteritemlist>\n";
    for (const std::string& picture : {portrait, jfif, bare, deep})
        playlist += "<item type=\"image\">\n\t<image>" + picture + "</image>\n</item>\n";
    playlist += "</presenteritemlist>\n";
    ASSERT_EQ(vell::VLFile::writeAtomically(VLString(service), playlist.data(), playlist.size()), VL_STATUS_SUCCESS);
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    auto& view = dynamic_cast<PlaylistView&>(*app.playlistView());
    view.chooseOpenPath = [&](QWidget*) { return VLString(service); };
    view.runCommand(kPlaylistOpen);
    ASSERT_EQ(view.model().count(), 4);

    const struct {
        const char* what;
        std::function<bool(const std::vector<QColor>&)> shows;
    } items[] = {
        {"the portrait photo, upright", blueAboveRed},
        {"the .jfif picture", [](const std::vector<QColor>& s) { return mostly(s, Qt::green); }},
        {"the picture without an extension", [](const std::vector<QColor>& s) { return mostly(s, Qt::yellow); }},
        {"the 16-bit PNG of 36 megapixels", [](const std::vector<QColor>& s) { return squareOf(s, Qt::magenta); }},
    };
    for (int item = 0; item < 4; ++item) {
        const auto& [what, shows] = items[item];
        view.select(item, GoLive::Yes);
        for (int i = 0; i < 2; ++i) {
            const ScreenSamples screen(server.display(), screens.areas[i]);
            std::vector<QColor> samples;
            EXPECT_TRUE(desktop::processEventsUntil([&] { return shows(samples = screen.take()); }, kDeadlineMs))
                << what << " on projector " << i + 1 << ": " << describe(samples);
            EXPECT_TRUE(desktop::processEventsUntil([&] { return shows(samples = previewSamples(*displays[i])); },
                                                    kDeadlineMs))
                << what << " on the preview of projector " << i + 1 << ": " << describe(samples);
            EXPECT_TRUE(displays[i]->rowSnapshot()->notice.isEmpty())
                << what << ": " << displays[i]->rowSnapshot()->notice.toUtf8();
        }
    }

    screens.firstReader.disconnect();
    screens.secondReader.disconnect();
    app.ExitInstance();
    EXPECT_TRUE(screens.first.waitForEnd());
    EXPECT_TRUE(screens.second.waitForEnd());
}

} // namespace
