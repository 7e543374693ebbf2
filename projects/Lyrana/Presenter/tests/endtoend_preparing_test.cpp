// Pictures prepared beside the work, on a Projector on an X server of the test's own: a row
// taken live before its picture is prepared goes live once it is (prepared before the rows
// queued ahead of it), on the screen and on the preview; a picture saved again after it was
// prepared is prepared again before it is sent, and the screen and the preview follow. A row
// chosen after one that waits for its picture, and Black, stay on the screen and in the Live
// Item pane once that picture is prepared.
#include "endtoend_support.h"

#include <Presenter/models/textobjects.h>
#include <Presenter/views/liveview.h>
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

TEST_F(PresenterEndToEnd, WhatIsChosenAfterARowThatWaitsForItsPictureStaysLive)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::string folder = runtime.path().toStdString();
    ProjectorProcess projector(folder, {"--rect", "0,0,240,320"}, projectorEnvironmentOn(server, folder));
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    Beamlink reader;
    addDisplay(app, projector, reader);
    ASSERT_FALSE(HasFatalFailure());
    const RemoteDisplayRef display = app.displays().activeDisplays().front();

    // Two texts, the first live; then a playlist of a large photo and the same texts, the photo
    // not prepared yet (taken live in the same turn of the window thread as Open).
    const std::string red = folder + "/red.png", blue = folder + "/blue.png";
    writePicture(red, 2400, 1800, Qt::red);
    writePicture(blue, 2400, 1800, Qt::blue);
    ASSERT_FALSE(HasFatalFailure());
    const std::string text = "<?xml version=\"1.0\"?>\n<presenteritemlist>\n<item type=\"image\"><image>" + red
                             + "</image></item>\n</presenteritemlist>\n";
    const std::string service = folder + "/service.playlist";
    ASSERT_EQ(vell::VLFile::writeAtomically(VLString(service), text.data(), text.size()), VL_STATUS_SUCCESS);
    auto& view = dynamic_cast<PlaylistView&>(*app.playlistView());
    const auto addTexts = [&view] {
        for (const char* title : {"Welcome", "Evening"}) {
            PlaylistItemRef item = PlaylistItem::create();
            EXPECT_TRUE(item->buildFromText(kFormatText, VLString(title), VLString(std::string(title) + " one"), {}, {}));
            view.addItem(item, AddedRow::Unselected);
        }
    };
    addTexts();
    view.select(0, GoLive::Yes);
    ASSERT_TRUE(waitForShown(reader, "Welcome one", false)) << shown(reader);
    const auto& live = dynamic_cast<const CurrentItemView&>(*app.liveView());
    const ScreenSamples screen(server.display(), QRect(0, 0, 320, 240));
    // Once the row's picture is prepared and the display did what was queued, the screen, the
    // live state and the Live Item pane still show what was chosen after it.
    const auto stays = [&](const PlaylistItemRef& waited, const char* body, bool black, const char* title) {
        EXPECT_TRUE(desktop::processEventsUntil([&] { return waited->awaitedPicture().isEmpty(); }, kDeadlineMs))
            << "the picture was never prepared";
        EXPECT_TRUE(desktop::processEventsUntil([&] { return display->allJobsDone(); }, kDeadlineMs));
        EXPECT_TRUE(waitForShown(reader, body, black)) << shown(reader);
        const std::vector<QColor> samples = screen.take();
        EXPECT_FALSE(mostly(samples, Qt::red) || mostly(samples, Qt::blue)) << describe(samples);
        ASSERT_NE(live.item(), nullptr);
        EXPECT_EQ(live.item()->title().toUtf8(), title);
        EXPECT_TRUE(live.preparingNote().isEmpty()) << live.preparingNote().toUtf8();
    };

    // The red photo taken live, and at once the evening text: the text stays.
    ASSERT_TRUE(view.readPlaylist(VLString(service)));
    addTexts();
    view.select(0, GoLive::No);
    app.onKey(int(VK_F1 + 8));
    ASSERT_FALSE(live.preparingNote().isEmpty()) << "the red photo was prepared before it was taken live";
    view.select(2, GoLive::No);
    app.onKey(int(VK_F1 + 8));
    EXPECT_TRUE(waitForShown(reader, "Evening one", false)) << shown(reader);
    stays(view.model().item(0), "Evening one", false, "Evening");

    // A blue photo added and taken live, then Black: the screens stay black.
    PlaylistItemRef photo = PlaylistItem::create();
    ASSERT_TRUE(photo->buildFromPictureFile(VLString(blue), PlaylistLookup::withoutWaiting()));
    view.addItem(photo, AddedRow::Unselected);
    view.select(3, GoLive::No);
    app.onKey(int(VK_F1 + 8));
    ASSERT_FALSE(live.preparingNote().isEmpty()) << "the blue photo was prepared before it was taken live";
    app.onKey(int(VK_ESCAPE));
    stays(photo, "Evening one", true, "Evening");
}

} // namespace
