// After Black, every kind of item shows at the first step onto it: the whole application, on an
// X server of the test's own, against a Projector of the build, whose status and screen are read
// back. A text is live, Black blacks it out, then the item goes live from the playlist (F9, then
// Space for its first section).
#include "endtoend_support.h"

#include <Presenter/models/displayconfig.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/textobjects.h>

#include <Cantica/bible.h>
#include <Cantica/biblebook.h>
#include <Cantica/biblechapter.h>
#include <Cantica/bibleverse.h>

#include <Trellis/cachedimage.h>


#include <QImage>

#include <functional>
#include <string>
#include <vector>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

// The body text the projector reports once the item's first section shows: a text kind's
// body, nothing for the others (they empty the texts around what they show).
std::string firstBody(const PlaylistItem& item)
{
    const DisplayObjectRef& first = item.objects().front();
    return first->kind() == kKindText ? static_cast<const TextDisplayObject&>(*first).body().toUtf8() : std::string();
}

struct AfterBlackRow {
    const char* kind;
    PlaylistItemRef item;
    // What the projector's window shows; null where only the status can tell (see below).
    std::function<bool(const std::vector<QColor>&, const DisplayStatus&)> screen;
    int screenLimitMs = kDeadlineMs;
};

// The text kinds show their page, in the colour the projector reports, which is no black.
bool showsOwnPage(const std::vector<QColor>& samples, const DisplayStatus& status)
{
    const QColor page = fromDisplayColor(status.colorPageBackground());
    return !near(page, Qt::black) && showsPage(samples, page);
}

TEST_F(PresenterEndToEnd, EveryKindOfItemShowsAtTheFirstStepAfterBlack)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::string folder = runtime.path().toStdString();
    std::vector<std::string> environment = projectorEnvironmentOn(server, folder);
    ASSERT_TRUE(provideSlideConverter(runtime, environment));
    ProjectorProcess projector(folder, {"--rect", "0,0,240,320"}, environment);
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    Beamlink reader;
    addDisplay(app, projector, reader);
    ASSERT_FALSE(HasFatalFailure());
    const ScreenSamples screen(server.display(), QRect(0, 0, 320, 240));

    // What is live before Black: a text on a grey page of its own, so that every item after
    // it changes the page colour, which the text and picture items send as display settings.
    PlaylistItemRef before = PlaylistItem::create();
    ASSERT_TRUE(before->buildFromText(kFormatText, VLString("Welcome"), VLString("Welcome to the service"), {}, {}));
    before->setBackgroundColor(0x808080);

    cantica::Bible bible;
    ASSERT_EQ(bible.importFromFile(VLString(SUITE_TEST_DATA_DIR "/small-bible.xml")), VL_STATUS_SUCCESS);
    const QString picture = runtime.filePath(QStringLiteral("green.png"));
    QImage green(800, 600, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(picture));
    const QString talk = runtime.filePath(QStringLiteral("talk.pptx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_TEST_DATA_DIR "/twoslides.pptx"), talk));

    std::vector<AfterBlackRow> rows(7);
    for (AfterBlackRow& row : rows)
        row.item = PlaylistItem::create();
    rows[0].kind = "text";
    ASSERT_TRUE(rows[0].item->buildFromText(kFormatText, VLString("Notice"), VLString("Coffee after the service"), {}, {}));
    rows[0].screen = showsOwnPage;
    rows[1].kind = "song";
    ASSERT_TRUE(rows[1].item->buildFromSong(makeSong("Evening", "", "", {{0, {"Now the day is over"}}})));
    rows[1].screen = showsOwnPage;
    rows[2].kind = "bible verse";
    ASSERT_TRUE(rows[2].item->buildFromBible(
        BiblePassageRef(bible.book(0)->chapter(0)->verse(0), [](cantica::BibleObject*) {})));
    rows[2].screen = showsOwnPage;
    rows[3].kind = "image";
    ASSERT_TRUE(rows[3].item->buildFromImage(theImageMgr.findOrCreate(VLString(picture.toStdString()))));
    rows[3].screen = [](const std::vector<QColor>& samples, const DisplayStatus&) { return showsGreen(samples); };
    // A medium and a web page are shown by content the Projector plays or loads itself, on a
    // black page of their own: only the content would tell them from black on the screen, and
    // a browser engine does not run as the superuser (nor under the tests' leak check), while
    // a video needs a media backend the machine may lack. Their status tells: black off, the
    // texts emptied.
    rows[4].kind = "media";
    // The Projector's test clip under a name the Presenter takes for a video.
    const QString clip = runtime.filePath(QStringLiteral("clip.avi"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROJECTOR_TEST_DATA_DIR "/clip.ogv"), clip));
    ASSERT_TRUE(rows[4].item->buildFromFile(app.fileTypes(), VLString(clip.toStdString())));
    rows[5].kind = "slide show";
    ASSERT_TRUE(rows[5].item->buildFromFile(app.fileTypes(), VLString(talk.toStdString())));
    rows[5].screen = [](const std::vector<QColor>& samples, const DisplayStatus&) { return showsSlide(samples); };
    rows[5].screenLimitMs = 180000; // the office suite's conversion
    rows[6].kind = "web page";
    ASSERT_TRUE(rows[6].item->buildFromUrl(app.fileTypes(), VLString("http://127.0.0.1:9/")));

    for (const AfterBlackRow& row : rows)
        ASSERT_FALSE(row.item->objects().empty()) << row.kind;
    app.playlistView()->addItem(before, AddedRow::Selected);
    for (const AfterBlackRow& row : rows)
        app.playlistView()->addItem(row.item, AddedRow::Selected);
    const std::string welcome = firstBody(*before);
    for (size_t i = 0; i < rows.size(); ++i) {
        const AfterBlackRow& row = rows[i];
        SCOPED_TRACE(row.kind);
        stepOnto(app, 0);
        ASSERT_TRUE(waitForShown(reader, welcome.c_str(), false)) << shown(reader);
        app.onCommand(17); // Black
        ASSERT_TRUE(waitForShown(reader, welcome.c_str(), true)) << shown(reader);

        stepOnto(app, int(i) + 1);
        EXPECT_TRUE(waitForShown(reader, firstBody(*row.item).c_str(), false)) << shown(reader);
        if (row.screen) {
            DisplayStatus status;
            std::vector<QColor> samples;
            EXPECT_TRUE(desktop::processEventsUntil(
                [&] { return reader.getDisplayStatus(status, true) && row.screen(samples = screen.take(), status); },
                row.screenLimitMs))
                << describe(samples);
        }
    }

    reader.disconnect();
    app.ExitInstance();
    EXPECT_TRUE(projector.waitForEnd()) << "the projector outlived the application";
}

} // namespace
