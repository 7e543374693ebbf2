// A Projector that stops answering for a while (too busy, or its network gone) while a web page,
// a slide show or a medium is live, and the operator meanwhile blacks and steps on to a text and
// then a hymn: once the Projector answers again it shows the hymn and nothing of what was live
// before. The whole application, on an X server of the test's own, against a Projector of the
// build that shows web pages for real, whose status and screen are read back.
#include "endtoend_support.h"

#include <Presenter/models/displayconfig.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/textobjects.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

// Starting the browser engine or the media backend holds the projector's window thread for tens
// of seconds on a loaded machine, as long as a slide show's conversion may take there: what the
// projector shows after a step onto an item, or once back, is waited for as long.
constexpr int kStartMs = 180000;

struct AwayRow {
    const char* kind;
    PlaylistItemRef item;
    // What the projector's window shows while the item is live; null where only the status can
    // tell (a web page or a medium, as in the test of every kind after Black).
    std::function<bool(const std::vector<QColor>&)> screen;
};

TEST_F(PresenterEndToEnd, AProjectorAwayWhileContentWasLiveShowsWhatIsLiveOnceBack)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::string folder = runtime.path().toStdString();
    std::vector<std::string> environment = projectorEnvironmentWithBrowserOn(server, folder);
    ASSERT_TRUE(provideSlideConverter(runtime, environment));
    ProjectorProcess projector(folder, {"--rect", "0,0,240,320"}, environment);
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    // A projector that does not answer is given up sooner than the usual 10 s: each job sent
    // while it is away waits that long.
    app.displays().setDisplayTimeouts(3000, 3000);
    auto reader = std::make_unique<Beamlink>();
    addDisplay(app, projector, *reader);
    ASSERT_FALSE(HasFatalFailure());
    const RemoteDisplayRef display = app.displays().activeDisplays().front();
    const ScreenSamples screen(server.display(), QRect(0, 0, 320, 240));
    // A long wait may have kept the reader idle past the projector's idle limit: a new one
    // connects before the old one goes, so that the projector always keeps a client.
    const auto freshReader = [&] {
        auto next = std::make_unique<Beamlink>();
        ASSERT_TRUE(next->connect(VLString("127.0.0.1"), projector.port()));
        reader = std::move(next);
    };

    const QString talk = runtime.filePath(QStringLiteral("talk.pptx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_TEST_DATA_DIR "/twoslides.pptx"), talk));
    const QString clip = runtime.filePath(QStringLiteral("clip.avi"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROJECTOR_TEST_DATA_DIR "/clip.ogv"), clip));
    std::vector<AwayRow> rows(3);
    for (AwayRow& row : rows)
        row.item = PlaylistItem::create();
    rows[0].kind = "slide show";
    ASSERT_TRUE(rows[0].item->buildFromFile(app.fileTypes(), VLString(talk.toStdString())));
    rows[0].screen = showsSlide;
    rows[1].kind = "web page";
    ASSERT_TRUE(rows[1].item->buildFromUrl(app.fileTypes(), VLString("http://127.0.0.1:9/")));
    rows[2].kind = "media";
    ASSERT_TRUE(rows[2].item->buildFromFile(app.fileTypes(), VLString(clip.toStdString())));
    PlaylistItemRef notice = PlaylistItem::create();
    ASSERT_TRUE(notice->buildFromText(kFormatText, VLString("Notice"), VLString("Coffee after the service"), {}, {}));
    PlaylistItemRef hymn = PlaylistItem::create();
    ASSERT_TRUE(hymn->buildFromSong(makeSong("Evening", "", "", {{0, {"Now the day is over"}}})));
    for (const AwayRow& row : rows)
        app.playlistView()->addItem(row.item, AddedRow::Selected);
    app.playlistView()->addItem(notice, AddedRow::Selected);
    app.playlistView()->addItem(hymn, AddedRow::Selected);
    const int noticeRow = int(rows.size()), hymnRow = noticeRow + 1;
    const std::string hymnBody = static_cast<const TextDisplayObject&>(*hymn->objects().front()).body().toUtf8();

    for (size_t i = 0; i < rows.size(); ++i) {
        const AwayRow& row = rows[i];
        SCOPED_TRACE(row.kind);
        stepOnto(app, int(i));
        std::vector<QColor> samples;
        if (row.screen) {
            EXPECT_TRUE(desktop::processEventsUntil([&] { return row.screen(samples = screen.take()); }, 180000))
                << describe(samples);
        }
        freshReader();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(waitForShown(*reader, "", false, kStartMs)) << shown(*reader);

        // The projector stops answering; once its display has given it up, the operator blacks
        // and steps on to the notice and then the hymn, none of which reaches it.
        ASSERT_EQ(::kill(projector.pid(), SIGSTOP), 0);
        EXPECT_TRUE(desktop::processEventsUntil([&] { return !display->rowSnapshot()->connected; }, kDeadlineMs));
        app.onCommand(17); // Black
        stepOnto(app, noticeRow);
        stepOnto(app, hymnRow);
        EXPECT_TRUE(desktop::processEventsUntil(
            [&] { return display->waitsWithAllJobsDone() && !display->rowSnapshot()->connected; }, 120000));
        ASSERT_EQ(::kill(projector.pid(), SIGCONT), 0);

        // Back: the hymn shows, on its own page, with nothing of the item over it.
        freshReader();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(waitForShown(*reader, hymnBody.c_str(), false, kStartMs)) << shown(*reader);
        DisplayStatus status;
        EXPECT_TRUE(desktop::processEventsUntil(
            [&] {
                if (!readStatus(*reader, status))
                    return false;
                const QColor page = fromDisplayColor(status.colorPageBackground());
                return !near(page, Qt::black) && showsPage(samples = screen.take(), page);
            },
            kDeadlineMs))
            << describe(samples);
        EXPECT_TRUE(desktop::processEventsUntil([&] { return display->rowSnapshot()->connected; }, kDeadlineMs));
    }

    reader->disconnect();
    app.ExitInstance();
    EXPECT_TRUE(projector.waitForEnd()) << "the projector outlived the application";
}

} // namespace
