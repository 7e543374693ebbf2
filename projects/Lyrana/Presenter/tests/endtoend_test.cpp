// The whole application offscreen against real projector programs: a three-section text goes
// live, Space steps, Black blacks out; a projector added later is caught up with the live
// section and the black; a projector killed and started again shows the live section again by
// itself; exiting the application shuts the projectors down.
#include "app_fixture.h"
#include "projectorprocess.h"

#include <Presenter/app/livedisplay.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Beamcore/displaystatus.h>
#include <Beamlink/beamlink.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <string>

using namespace presenter;
using presentertest::AppFixture;
using presentertest::ProjectorProcess;
using vell::VLString;

namespace {

constexpr int kDeadlineMs = 60000;
const char* const kSections[] = {"Morning has come", "Light on the hills", "Sing the new day"};

class PresenterEndToEnd : public AppFixture {
protected:
    // The projector added as a local display through the application's display manager, once
    // it listens; then the reading client connects beside the application's.
    void addDisplay(Presenter& app, ProjectorProcess& projector, Beamlink& reader)
    {
        ASSERT_TRUE(projector.started());
        ASSERT_TRUE(projector.waitUntilListening()) << "the projector never listened";
        RemoteDisplayRef display = app.displays().add(LocalProjectors::localConnection(projector.port()), true);
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(desktop::processEventsUntil([&] { return display->rowSnapshot()->connected; }, kDeadlineMs))
            << "the display never connected";
        ASSERT_TRUE(reader.connect(VLString("127.0.0.1"), projector.port()));
    }

    // Runs the window thread until the projector reports the text as its body text (the status
    // text a projector keeps) and the black state as given.
    static bool waitForShown(Beamlink& reader, const char* text, bool black)
    {
        return desktop::processEventsUntil(
            [&] {
                DisplayStatus status;
                return reader.getDisplayStatus(status, true) && status.text() == VLString(text) &&
                       status.isFlagSet(DS_BLACK) == black;
            },
            kDeadlineMs);
    }

    // The display's row shows status's page colour at the preview's corner and, over it, a
    // good number of pixels nearer its body text colour than the page's.
    static bool previewShows(const RemoteDisplay& display, const DisplayStatus& status)
    {
        const QImage picture = display.rowSnapshot()->preview->backBuffer().getImage();
        if (picture.isNull())
            return false;
        auto colour = [](beamcore::Color c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); };
        const QColor page = colour(status.colorPageBackground());
        const QColor text = colour(status.colorText(REGION_BODY));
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

    static std::string shown(Beamlink& reader)
    {
        DisplayStatus status;
        if (!reader.getDisplayStatus(status, true))
            return "(no status)";
        return "\"" + status.text().toUtf8() + "\"" + (status.isFlagSet(DS_BLACK) ? " black" : "");
    }

    QTemporaryDir runtime;
};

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
    EXPECT_TRUE(app.liveDisplay().liveState().black);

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

} // namespace
