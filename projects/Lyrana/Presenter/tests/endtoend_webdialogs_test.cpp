// What a display does not show, told to the operator: the whole application, on an X server of the
// test's own, against a Projector of the build that shows web pages for real. Pages that ask
// every question a page can ask by itself are answered by the Projector, whose words reach the
// live pane, and neither hold nor end it: the next row shows, and a stop signal ends it as Exit
// does. A text over the Projector's limits and a file that is no medium are told with their
// reasons in the live pane and by a notice, and the refused text is not shown as live: the pane
// shows again the text the screens kept.
#include "endtoend_reference_support.h"
#include "endtoend_support.h"

#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/views/liveview.h>

#include <csignal>
#include <string>
#include <vector>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

// Starting the browser engine or the media backend holds the projector's window thread for tens
// of seconds on a loaded machine.
constexpr int kStartMs = 180000;

// One page that asks what its query names, then goes on.
const char* const kAskingPage = "<html><head><title>asking</title></head><body><script>"
                                "var q = location.search.substring(1);"
                                "if (q == 'alert') alert('one');"
                                "if (q == 'confirm') confirm('Delete it?');"
                                "if (q == 'prompt') prompt('Your name?');"
                                "if (q == 'print') window.print();"
                                "if (q == 'window') window.open('/other');"
                                "if (q == 'notifications') Notification.requestPermission();"
                                "if (q == 'repeat') setInterval(function() { alert('again'); }, 20);"
                                "document.title = 'asked';"
                                "</script></body></html>";

struct AskingRow {
    const char* query;
    const char* note; // what the live pane tells; null: nothing to tell
};

bool noteIs(Presenter& app, const std::string& note)
{
    const auto* live = dynamic_cast<const CurrentItemView*>(app.liveView());
    return live && live->note().toUtf8() == note;
}

std::string noteOf(Presenter& app)
{
    const auto* live = dynamic_cast<const CurrentItemView*>(app.liveView());
    return live ? live->note().toUtf8() : std::string("(no live view)");
}

bool toldAbout(Presenter& app, const std::string& words)
{
    for (const Notice& notice : app.notices().recent())
        if (notice.text.toUtf8().find(words) != std::string::npos)
            return true;
    return false;
}

TEST_F(PresenterEndToEnd, PagesThatAskQuestionsAreAnsweredByTheProjectorWhichShowsTheNextRowAndEnds)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::string folder = runtime.path().toStdString();
    ProjectorProcess projector(folder, {"--rect", "0,0,240,320"}, projectorEnvironmentWithBrowserOn(server, folder));
    PageServer pages(kAskingPage);
    ASSERT_NE(pages.port(), 0);
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    auto reader = std::make_unique<Beamlink>();
    addDisplay(app, projector, *reader);
    ASSERT_FALSE(HasFatalFailure());

    const std::vector<AskingRow> asking = {
        {"alert", "the page said: one"},
        {"confirm", "the page asked: Delete it? (cancelled)"},
        {"prompt", "the page asked: Your name? (cancelled)"},
        {"print", "the page asked to print (ignored)"},
        {"window", nullptr},
        {"notifications", "the page asked for notifications (refused)"},
        {"repeat", "the page said: again"},
    };
    for (const AskingRow& row : asking) {
        PlaylistItemRef item = PlaylistItem::create();
        const std::string url = "http://127.0.0.1:" + std::to_string(pages.port()) + "/?" + row.query;
        ASSERT_TRUE(item->buildFromUrl(app.fileTypes(), VLString(url)));
        app.playlistView()->addItem(item, AddedRow::Selected);
    }
    PlaylistItemRef notice = PlaylistItem::create();
    ASSERT_TRUE(notice->buildFromText(kFormatText, VLString("Notice"), VLString("Coffee after the service"), {}, {}));
    app.playlistView()->addItem(notice, AddedRow::Selected);
    const std::string noticeBody = static_cast<const TextDisplayObject&>(*notice->objects().front()).body().toUtf8();

    for (size_t i = 0; i < asking.size(); ++i) {
        SCOPED_TRACE(asking[i].query);
        stepOnto(app, int(i));
        if (asking[i].note) {
            EXPECT_TRUE(desktop::processEventsUntil([&] { return noteIs(app, asking[i].note); }, kStartMs))
                << noteOf(app);
        }
        // The projector still answers at once: no box of the page's holds its window thread.
        EXPECT_TRUE(waitForShown(*reader, "", false, kStartMs)) << shown(*reader);
    }
    stepOnto(app, int(asking.size()));
    EXPECT_TRUE(waitForShown(*reader, noticeBody.c_str(), false, kStartMs)) << shown(*reader);
    EXPECT_TRUE(noteIs(app, "")) << "the next item starts without the page's words: " << noteOf(app);
    EXPECT_TRUE(script.questions.empty()) << "a page's words are no question: " << script.questions.front();
    EXPECT_TRUE(app.notices().recent().empty()) << "a page's words are no failure";

    // The page that repeats its alerts again, then the stop signal while it runs.
    stepOnto(app, int(asking.size()) - 1);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return noteIs(app, "the page said: again"); }, kStartMs))
        << noteOf(app);
    reader->disconnect();
    ASSERT_EQ(::kill(projector.pid(), SIGTERM), 0);
    int status = 0;
    EXPECT_TRUE(projector.waitForEnd(&status)) << "the projector outlived its stop signal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    app.ExitInstance();
}

TEST_F(PresenterEndToEnd, ARefusedTextAndAMediumThatCannotPlayAreToldWithTheirReasons)
{
    ASSERT_TRUE(runtime.isValid());
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::string folder = runtime.path().toStdString();
    ProjectorProcess projector(folder, {"--rect", "0,0,240,320"}, projectorEnvironmentOn(server, folder));
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    auto reader = std::make_unique<Beamlink>();
    addDisplay(app, projector, *reader);
    ASSERT_FALSE(HasFatalFailure());

    PlaylistItemRef welcome = PlaylistItem::create();
    ASSERT_TRUE(welcome->buildFromText(kFormatText, VLString("Welcome"), VLString("Welcome to the service"), {}, {}));
    std::string psalms;
    for (int line = 1; line <= 5000; ++line)
        psalms += "Praise the Lord, line " + std::to_string(line) + "\n";
    psalms.pop_back();
    PlaylistItemRef longText = PlaylistItem::create();
    ASSERT_TRUE(longText->buildFromText(kFormatText, VLString("Psalms"), VLString(psalms), {}, {}));
    ASSERT_EQ(longText->objects().size(), 1u) << "the test wants one section of 5,000 lines";
    const QString notAMedium = runtime.filePath(QStringLiteral("sermon.mp4"));
    {
        QFile file(notAMedium);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("These are the notes of the sermon, not a video.\n").repeated(100));
    }
    PlaylistItemRef medium = PlaylistItem::create();
    ASSERT_TRUE(medium->buildFromFile(app.fileTypes(), VLString(notAMedium.toStdString())));
    for (const PlaylistItemRef& item : {welcome, longText, medium})
        app.playlistView()->addItem(item, AddedRow::Selected);
    const std::string welcomeBody = static_cast<const TextDisplayObject&>(*welcome->objects().front()).body().toUtf8();

    stepOnto(app, 0);
    ASSERT_TRUE(waitForShown(*reader, welcomeBody.c_str(), false)) << shown(*reader);

    // The text is refused: the screens keep the welcome, the live pane marks no section live and
    // tells why, and so does a notice.
    stepOnto(app, 1);
    const std::string tooLong = "Refused by the display: too long for the display: 5,000 lines, at most 4,096";
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(desktop::processEventsUntil([&] { return endsWith(noteOf(app), tooLong); }, kDeadlineMs))
        << noteOf(app);
    EXPECT_NE(noteOf(app).find("Psalms was not shown."), std::string::npos) << noteOf(app);
    const auto& live = dynamic_cast<const CurrentItemView&>(*app.liveView());
    ASSERT_NE(live.item(), nullptr);
    EXPECT_EQ(live.item()->title().toUtf8(), "Welcome") << "the refused text is shown as live";
    EXPECT_EQ(live.liveSection(), 0);
    EXPECT_TRUE(toldAbout(app, "too long for the display: 5,000 lines, at most 4,096"));
    EXPECT_TRUE(waitForShown(*reader, welcomeBody.c_str(), false)) << shown(*reader);

    // The file that is no medium: never playing, and told.
    stepOnto(app, 2);
    const std::string cannotPlay = "The display could not show it: not a medium the display can play";
    EXPECT_TRUE(desktop::processEventsUntil([&] { return noteOf(app).starts_with(cannotPlay); }, kStartMs))
        << noteOf(app);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return toldAbout(app, cannotPlay); }, kDeadlineMs));
    DisplayStatus status;
    ASSERT_TRUE(readStatus(*reader, status));
    EXPECT_NE(status.getMediaPlayState(), 3) << "reported as playing";
    EXPECT_TRUE(status.getMediaDuration().isEmpty()) << status.getMediaDuration().toUtf8();
    const RemoteDisplayRef display = app.displays().activeDisplays().front();
    EXPECT_TRUE(display->rowSnapshot()->notice.toUtf8().starts_with(cannotPlay))
        << display->rowSnapshot()->notice.toUtf8();

    // The next item leaves none of it behind.
    stepOnto(app, 0);
    ASSERT_TRUE(waitForShown(*reader, welcomeBody.c_str(), false)) << shown(*reader);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return display->rowSnapshot()->notice.isEmpty(); }, kDeadlineMs))
        << display->rowSnapshot()->notice.toUtf8();
    EXPECT_TRUE(noteIs(app, ""));

    reader->disconnect();
    app.ExitInstance();
    EXPECT_TRUE(projector.waitForEnd()) << "the projector outlived the application";
}

} // namespace
