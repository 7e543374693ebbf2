// The whole application offscreen against real projector programs: a three-section text goes
// live, Space steps, Black blacks out; a projector added later is caught up with the live
// section and the black; a projector killed and started again shows the live section again by
// itself; exiting the application shuts the projectors down. On an X server of the test's own:
// a slide show, then a text, then Black, seen on the projectors' screens; a projector started by
// the operator while a picture is live shows it, and so does its preview.
#include "endtoend_support.h"

#include <Presenter/app/livedisplay.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistitem.h>

#include <Trellis/cachedimage.h>

#include <desktop/testing/reservedports.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

const char* const kSections[] = {"Morning has come", "Light on the hills", "Sing the new day"};

// The display's row shows status's page colour at the preview's corner and, over it, a good
// number of pixels nearer its body text colour than the page's.
bool previewShows(const RemoteDisplay& display, const DisplayStatus& status)
{
    const QImage picture = display.rowSnapshot()->preview->backBuffer().getImage();
    if (picture.isNull())
        return false;
    const QColor page = fromDisplayColor(status.colorPageBackground());
    const QColor text = fromDisplayColor(status.colorText(REGION_BODY));
    auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    if (distance(picture.pixelColor(1, 1), page) > 6)
        return false;
    int textPixels = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            textPixels += distance(picture.pixelColor(x, y), text) < distance(picture.pixelColor(x, y), page) ? 1 : 0;
    return textPixels > 20;
}

TEST_F(PresenterEndToEnd, TextGoesLiveStepsAndBlacksOutOnTwoProjectorsThatEndWithTheApplication)
{
    ASSERT_TRUE(runtime.isValid());
    const std::string runtimeDir = runtime.path().toStdString();
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    ProjectorProcess first(runtimeDir);
    ProjectorProcess second(runtimeDir);
    Beamlink firstReader;
    Beamlink secondReader;
    addDisplay(app, first, firstReader);
    ASSERT_FALSE(HasFatalFailure());

    // A text of three sections goes live through the playlist view: with the live view's
    // automatic selection on, its first section shows.
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    PlaylistItemRef item = PlaylistItem::create();
    ASSERT_TRUE(item->buildFromText(kFormatText, VLString("Morning"),
                                    VLString(std::string(kSections[0]) + "\n\n" + kSections[1] + "\n\n" + kSections[2]),
                                    {}, {}));
    ASSERT_NE(app.playlistView(), nullptr);
    app.playlistView()->addItem(item, AddedRow::Selected);
    app.playlistView()->select(0, GoLive::No); // the operator's click on its row
    app.playlistView()->goLive(LeaderRow::Ignore);
    EXPECT_TRUE(waitForShown(firstReader, kSections[0], false)) << shown(firstReader);

    // Space steps to the next section; Black blacks it out.
    app.onKey(' ');
    EXPECT_TRUE(waitForShown(firstReader, kSections[1], false)) << shown(firstReader);
    app.onCommand(17);
    EXPECT_TRUE(waitForShown(firstReader, kSections[1], true)) << shown(firstReader);
    EXPECT_TRUE(app.liveDisplay().liveState().layers.black);

    // A projector added now is caught up: the live section, blacked out.
    addDisplay(app, second, secondReader);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitForShown(secondReader, kSections[1], true)) << shown(secondReader);

    // Exit: the application's displays shut both programs down; they end by themselves.
    firstReader.disconnect();
    secondReader.disconnect();
    app.ExitInstance();
    EXPECT_TRUE(first.waitForEnd()) << "the first projector outlived the application";
    EXPECT_TRUE(second.waitForEnd()) << "the second projector outlived the application";
}

TEST_F(PresenterEndToEnd, AProjectorKilledAndStartedAgainShowsTheLiveSectionByItself)
{
    ASSERT_TRUE(runtime.isValid());
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    ProjectorProcess projector(runtime.path().toStdString());
    Beamlink reader;
    addDisplay(app, projector, reader);
    ASSERT_FALSE(HasFatalFailure());
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    PlaylistItemRef item = PlaylistItem::create();
    ASSERT_TRUE(item->buildFromText(kFormatText, VLString("Morning"),
                                    VLString(std::string(kSections[0]) + "\n\n" + kSections[1]), {}, {}));
    app.playlistView()->addItem(item, AddedRow::Selected);
    app.playlistView()->select(0, GoLive::No);
    app.playlistView()->goLive(LeaderRow::Ignore);
    app.onKey(' ');
    ASSERT_TRUE(waitForShown(reader, kSections[1], false)) << shown(reader);
    // The row's preview shows the same: the projector's page, and its text.
    const RemoteDisplayRef display = app.displays().activeDisplays().front();
    DisplayStatus status;
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] { return reader.getDisplayStatus(status, true) && previewShows(*display, status); }, kDeadlineMs))
        << "page " << status.colorPageBackground();

    // The program dies mid-service and is started again on its port, blank.
    reader.disconnect();
    const uint16_t port = projector.port();
    ASSERT_TRUE(projector.killAndRestart());
    // The reader stays connected, so its connecting is no client that comes and goes.
    ASSERT_TRUE(desktop::processEventsUntil([&] { return reader.connect(VLString("127.0.0.1"), port); }, kDeadlineMs))
        << "the projector never listened again";

    // No operator step: the display notices, connects again and shows the live section.
    EXPECT_TRUE(waitForShown(reader, kSections[1], false)) << shown(reader);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return display->rowSnapshot()->connected; }, kDeadlineMs));

    reader.disconnect();
    app.ExitInstance();
    EXPECT_TRUE(projector.waitForEnd()) << "the projector outlived the application";
}

// The presentation's first slide is red, also in the stand-in converter's PDF.
TEST_F(PresenterEndToEnd, ASlideShowGivesWayToTheNextTextAndToBlackOnEveryProjector)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::string folder = runtime.path().toStdString();
    const QString talk = runtime.filePath(QStringLiteral("talk.pptx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_TEST_DATA_DIR "/twoslides.pptx"), talk));
    std::vector<std::string> environment = projectorEnvironmentOn(server, folder);
    ASSERT_TRUE(provideSlideConverter(runtime, environment));
    // Side by side, each window at a place of its own on the screen.
    SideBySideProjectors screens(folder, environment);
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    addDisplays(app, screens);
    ASSERT_FALSE(HasFatalFailure());
    const auto onEvery = [&](const char* what, const std::function<bool(const std::vector<QColor>&)>& shows) {
        for (int i = 0; i < 2; ++i) {
            const ScreenSamples screen(server.display(), screens.areas[i]);
            std::vector<QColor> samples;
            EXPECT_TRUE(desktop::processEventsUntil([&] { return shows(samples = screen.take()); }, 180000))
                << what << " on projector " << i + 1 << ": " << describe(samples);
        }
    };

    // The operator's playlist: the presentation, then a text; each goes live in turn.
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    PlaylistItemRef show = PlaylistItem::create();
    ASSERT_TRUE(show->buildFromFile(app.fileTypes(), VLString(talk.toStdString())));
    PlaylistItemRef text = PlaylistItem::create();
    ASSERT_TRUE(text->buildFromText(kFormatText, VLString("Morning"), VLString(kSections[0]), {}, {}));
    app.playlistView()->addItem(show, AddedRow::Selected);
    app.playlistView()->addItem(text, AddedRow::Selected);
    app.playlistView()->select(0, GoLive::No);
    app.playlistView()->goLive(LeaderRow::Ignore);
    onEvery("the slide", showsSlide);
    // Its controls work from now on, not only after Play.
    EXPECT_TRUE(app.slideShowOpen());

    app.playlistView()->goLive(LeaderRow::Ignore);
    // A slow conversion may have kept the readers idle past the projector's idle limit.
    for (auto [reader, projector] :
         {std::pair{&screens.firstReader, &screens.first}, std::pair{&screens.secondReader, &screens.second}}) {
        reader->disconnect();
        ASSERT_TRUE(reader->connect(VLString("127.0.0.1"), projector->port()));
        EXPECT_TRUE(waitForShown(*reader, kSections[0], false)) << shown(*reader);
    }
    DisplayStatus status;
    ASSERT_TRUE(screens.firstReader.getDisplayStatus(status, true));
    const QColor page = fromDisplayColor(status.colorPageBackground());
    ASSERT_FALSE(near(page, Qt::black)) << "the text's page must tell apart from black";
    onEvery("the text's page", [&page](const std::vector<QColor>& samples) { return showsPage(samples, page); });
    EXPECT_FALSE(app.slideShowOpen());

    app.onCommand(17);
    onEvery("black", showsBlack);

    screens.firstReader.disconnect();
    screens.secondReader.disconnect();
    app.ExitInstance();
    EXPECT_TRUE(screens.first.waitForEnd()) << "the first projector outlived the application";
    EXPECT_TRUE(screens.second.waitForEnd()) << "the second projector outlived the application";
}

// The operator starts a Projector of the build with Start Local Projector while a picture is
// live: the Projector shows the picture (read from its window on the X server), and so does its
// row's preview.
TEST_F(PresenterEndToEnd, AProjectorStartedWhileAPictureIsLiveShowsItAndItsPreviewToo)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    std::error_code error;
    std::filesystem::create_symlink(std::string(SUITE_BIN_DIR) + "/Projector", path_("bin") + "/Projector", error);
    ASSERT_FALSE(error) << error.message();
    Presenter& app = build();
    // The local projector's port, held until the program starts.
    desktop::testing::ReservedPorts ports(1);
    ASSERT_NE(ports.first(), 0);
    config->setRegistryInteger(VLString(Options::kGroup), VLString(LocalProjectors::kBasePortSetting), ports.first());
    ASSERT_TRUE(app.InitInstance()) << app.failure().toUtf8();

    // A green picture, larger than the Projector's window, goes live.
    const QString file = runtime.filePath(QStringLiteral("green.png"));
    QImage green(800, 600, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(file));
    PlaylistItemRef picture = PlaylistItem::create();
    ASSERT_TRUE(picture->buildFromImage(theImageMgr.findOrCreate(VLString(file.toStdString()))));
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    app.playlistView()->addItem(picture, AddedRow::Selected);
    app.playlistView()->select(0, GoLive::No);
    app.playlistView()->goLive(LeaderRow::Ignore);
    ASSERT_TRUE(app.liveDisplay().liveState().layers.foreground) << "the picture is not live";

    {
        // The started program inherits the X server.
        const projectortest::XClientScope client(server);
        ports.release();
        app.onCommand(23); // Start Local Projector
    }
    std::vector<pid_t> started;
    std::vector<projectortest::XArea> windows;
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] {
            started = presentertest::childrenNamed(::getpid(), "Projector");
            windows = started.size() == 1 ? server.shownWindowsOf(started[0]) : windows;
            return !windows.empty();
        },
        kDeadlineMs))
        << started.size() << " Projectors started";
    const projectortest::XArea& window = windows.back();
    const ScreenSamples screen(server.display(), QRect(window.x, window.y, window.width, window.height));
    std::vector<QColor> samples;
    EXPECT_TRUE(desktop::processEventsUntil([&] { return showsGreen(samples = screen.take()); }, kDeadlineMs))
        << "the Projector's window: " << describe(samples);

    RemoteDisplayRef display;
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] {
            const auto active = app.displays().activeDisplays();
            display = active.size() == 1 ? active[0] : nullptr;
            return display && display->rowSnapshot()->connected;
        },
        kDeadlineMs))
        << "the started Projector's display never connected";
    QColor centre;
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] {
            const QImage preview = display->rowSnapshot()->preview->backBuffer().getImage();
            centre = preview.isNull() ? QColor() : preview.pixelColor(preview.width() / 2, preview.height() / 2);
            return near(centre, Qt::green);
        },
        kDeadlineMs))
        << "the preview shows " << centre.name().toStdString();

    app.ExitInstance();
    EXPECT_TRUE(presentertest::waitForChildExit(started[0], std::chrono::seconds(60)))
        << "the Projector outlived the application";
}

} // namespace
