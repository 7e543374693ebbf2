// Pictures prepared beside the work, on a Projector on an X server of the test's own: a row
// taken live before its picture is prepared goes live once it is (prepared before the rows
// queued ahead of it), on the screen and on the preview; a picture saved again after it was
// prepared is prepared again before it is sent, and the screen and the preview follow.
#include "endtoend_support.h"

#include <Presenter/views/playlistview.h>

#include <vellrt/vlfile.h>

#include <QImage>

#include <filesystem>
#include <string>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

constexpr int kPhotosAhead = 40;

void writePicture(const std::string& path, int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    // Written beside and renamed into place, as an editor saves it.
    const std::string written = path + ".new.png";
    ASSERT_TRUE(image.save(QString::fromStdString(written), "PNG")) << written;
    std::filesystem::rename(written, path);
}

TEST_F(PresenterEndToEnd, RowTakenLiveBeforeItsPictureIsPreparedShowsItAndAPictureSavedAgainIsPreparedAgain)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::string folder = runtime.path().toStdString();
    ProjectorProcess projector(folder, {"--rect", "0,0,240,320"}, projectorEnvironmentOn(server, folder));
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    Beamlink reader;
    addDisplay(app, projector, reader);
    ASSERT_FALSE(HasFatalFailure());
    const RemoteDisplayRef display = app.displays().activeDisplays().front();

    // Photos queued ahead of the one the operator takes live, each under a name of its own.
    writePicture(folder + "/green.png", 2400, 1800, Qt::green);
    ASSERT_FALSE(HasFatalFailure());
    std::string text = "<?xml version=\"1.0\"?>\n<presenteritemlist>\n";
    for (int i = 0; i < kPhotosAhead; ++i) {
        const std::string name = folder + "/green-" + std::to_string(i) + ".png";
        std::filesystem::create_hard_link(folder + "/green.png", name);
        text += "<item type=\"image\"><image>" + name + "</image></item>\n";
    }
    const std::string red = folder + "/welcome.png";
    writePicture(red, 2400, 1800, Qt::red);
    ASSERT_FALSE(HasFatalFailure());
    text += "<item type=\"image\"><image>" + red + "</image></item>\n</presenteritemlist>\n";
    const std::string service = folder + "/service.playlist";
    ASSERT_EQ(vell::VLFile::writeAtomically(VLString(service), text.data(), text.size()), VL_STATUS_SUCCESS);
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    auto& view = dynamic_cast<PlaylistView&>(*app.playlistView());
    ASSERT_TRUE(view.readPlaylist(VLString(service)));
    ASSERT_EQ(view.model().count(), kPhotosAhead + 1);
    const PlaylistItemRef welcome = view.model().item(kPhotosAhead);
    ASSERT_EQ(welcome->ownImage(), nullptr) << "the picture was prepared before Open returned";

    const ScreenSamples screen(server.display(), QRect(0, 0, 320, 240));
    std::vector<QColor> samples;
    const auto shows = [&](const char* what, const QColor& colour) {
        EXPECT_TRUE(desktop::processEventsUntil([&] { return mostly(samples = screen.take(), colour); }, kDeadlineMs))
            << what << " on the projector: " << describe(samples);
        EXPECT_TRUE(desktop::processEventsUntil([&] { return mostly(samples = previewSamples(*display), colour); },
                                                kDeadlineMs))
            << what << " on the preview: " << describe(samples);
        EXPECT_TRUE(display->rowSnapshot()->notice.isEmpty()) << display->rowSnapshot()->notice.toUtf8();
    };
    view.select(kPhotosAhead, GoLive::Yes);
    shows("the row taken live before its picture was prepared", Qt::red);
    ASSERT_NE(welcome->ownImage(), nullptr);
    EXPECT_EQ(welcome->ownImage()->width(), 1440); // prepared within Full HD

    // Saved again as another picture: taken live again, it is prepared anew and sent.
    writePicture(red, 1280, 960, Qt::blue);
    ASSERT_FALSE(HasFatalFailure());
    view.select(kPhotosAhead, GoLive::Yes);
    shows("the picture saved again", Qt::blue);
    EXPECT_EQ(welcome->ownImage()->width(), 1280) << "the row still holds the picture read before";
}

} // namespace
