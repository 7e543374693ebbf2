// Presenter::display: the live state after each kind, the stop rules, the one-command objects
// that no display takes, the alert's seconds, and (against the projector stand-in) what a
// display receives when media is stopped, when a slide show gives way to the next item, when
// a newly connected display is caught up and when a display whose connection dropped is caught
// up, also after a projector slow to open a web page answers again; the display log's record of an item every display refused, and of an item shown while a
// display is down.
#include "app_fixture.h"
#include "displaysettle.h"
#include "stubprojector.h"
#include "workertestsupport.h"

#include <Presenter/app/livedisplay.h>
#include <Presenter/models/mediaobjects.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Beamcore/projectorprotocol.h>
#include <Trellis/htmlmessagebox.h>
#include <Beamcore/projectorrequests.h>
#include <Cantica/managedobject.h>
#include <Trellis/cachedimage.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <fstream>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

using namespace presenter;
using presentertest::AppFixture;
using presentertest::settle;
using vell::VLString;

namespace {

void showText(Presenter& app)
{
    DisplayObjectRef text(new TextDisplayObject({}, kFormatSong, VLString("Amazing grace"), VLString(), VLString()));
    app.display(*text);
}

void showImage(Presenter& app, const VLString& file, int32_t mode)
{
    auto* image = new ImageDisplayObject({}, 0, theImageMgr.findOrCreate(file));
    image->setDisplayMode(mode);
    DisplayObjectRef held(image);
    app.display(*held);
}

// The media state names of the table: 0 none, 1 playing, 2 paused, 3 seeking.
struct LiveRow {
    const char* name;
    std::function<void(Presenter&, const VLString& picture)> steps;
    int mediaState;
    bool slideShowOpen;
    bool webPageOpen;
    bool black;
    bool lastImageKept;
};

// The requests a stand-in received from index first on, a transaction's one by one.
std::vector<vell::VLMsg> requestParts(const StubProjector& stub, size_t first)
{
    std::vector<vell::VLMsg> parts;
    const std::vector<vell::VLMsg> requests = stub.requests();
    for (size_t i = first; i < requests.size(); ++i) {
        if (beamcore::commandOf(requests[i].id()) != beamcore::CMD_TRANSACTION) {
            parts.push_back(requests[i]);
            continue;
        }
        for (const vell::VLMsg& part : beamcore::parseTransaction(requests[i]))
            parts.push_back(part);
    }
    return parts;
}

// Their names, for the commands these tests look for.
std::vector<std::string> requestNames(const StubProjector& stub, size_t first)
{
    std::vector<std::string> names;
    for (const vell::VLMsg& part : requestParts(stub, first)) {
        const uint32_t command = beamcore::commandOf(part.id());
        if (command == beamcore::CMD_MEDIA_COMMAND)
            names.push_back("media" + std::to_string(part.getInt(beamcore::FLD_SUBCOMMAND, -1)));
        else if (command == beamcore::CMD_SET_TEXT)
            names.push_back("text");
        else if (command == beamcore::CMD_SET_BLACK)
            names.push_back("black");
        else if (command == beamcore::CMD_SET_BACKGROUND_COLOR)
            names.push_back("pagecolour");
        else if (command == beamcore::CMD_PPT_COMMAND)
            names.push_back("slides" + std::to_string(part.getInt(beamcore::FLD_SUBCOMMAND, -1)));
        else if (command == beamcore::CMD_BROWSER_COMMAND)
            names.push_back("browser" + std::to_string(part.getInt(beamcore::FLD_SUBCOMMAND, -1)));
        else if (command == beamcore::CMD_MEDIA_OPEN)
            names.push_back("mediaopen");
    }
    return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class DisplayTest : public AppFixture {
protected:
    // A display for the stand-in, connected and caught up.
    void addDisplay(Presenter& app, StubProjector& stub)
    {
        app.displays().add(LocalProjectors::localConnection(stub.port()), false);
        ASSERT_TRUE(stub.waitForRequests(1));
        ASSERT_TRUE(settle(app));
    }
};

TEST_F(DisplayTest, LiveStateFollowsEachKindAndTheStopRules)
{
    QTemporaryDir folder;
    const VLString picture = presentertest::writePng(folder, "slide.png", Qt::blue);
    const LiveRow rows[] = {
        {"an image is recorded with its mode", [](Presenter& app, const VLString& p) { showImage(app, p, 3); }, 0,
         false, false, false, true},
        {"a text after an image empties it",
         [](Presenter& app, const VLString& p) {
             showImage(app, p, 2);
             showText(app);
         },
         0, false, false, false, false},
        {"black, then a text clears black",
         [](Presenter& app, const VLString&) {
             app.liveDisplay().black();
             showText(app);
         },
         0, false, false, false, false},
        {"black stays black", [](Presenter& app, const VLString&) { app.liveDisplay().black(); }, 0, false, false,
         true, false},
        {"a media command while media plays stops nothing",
         [](Presenter& app, const VLString&) {
             app.liveDisplay().mediaCommand(1, 0);
             app.liveDisplay().mediaCommand(2, 0);
         },
         2, false, false, false, false},
        {"fast forward is seeking", [](Presenter& app, const VLString&) { app.liveDisplay().mediaCommand(4, 0); }, 3,
         false, false, false, false},
        {"a text while media plays stops it first",
         [](Presenter& app, const VLString&) {
             app.liveDisplay().mediaCommand(1, 0);
             showText(app);
         },
         0, false, false, false, false},
        {"a text while a slide show is open closes it",
         [](Presenter& app, const VLString&) {
             app.liveDisplay().pptCommand(1, 0);
             showText(app);
         },
         0, false, false, false, false},
        // The show is open once it is sent, not only after Play: the next item must close it.
        {"a slide show item is open as soon as it went live",
         [](Presenter& app, const VLString&) {
             DisplayObjectRef show(new PowerpointDisplayObject({}, VLString("/talks/talk.pptx"), nullptr));
             app.display(*show);
             EXPECT_EQ(app.liveDisplay().liveState().layers.contentSource, VLString("/talks/talk.pptx"));
         },
         0, true, false, false, false},
        {"a text after a slide show item closes it",
         [](Presenter& app, const VLString&) {
             DisplayObjectRef show(new PowerpointDisplayObject({}, VLString("/talks/talk.pptx"), nullptr));
             app.display(*show);
             showText(app);
         },
         0, false, false, false, false},
        {"an open slide show stays open for its own commands",
         [](Presenter& app, const VLString&) {
             app.liveDisplay().pptCommand(1, 0);
             app.liveDisplay().pptCommand(3, 0);
         },
         0, true, false, false, false},
        // Opening a web page, slide show or medium empties the texts around it, which ends black
        // on the projector.
        {"black, then a web page",
         [](Presenter& app, const VLString&) {
             app.liveDisplay().black();
             DisplayObjectRef page(new WebpageDisplayObject({}, VLString("http://127.0.0.1:9/"), nullptr));
             app.display(*page);
         },
         0, false, true, false, false},
        {"black, then a slide show",
         [](Presenter& app, const VLString&) {
             app.liveDisplay().black();
             DisplayObjectRef show(new PowerpointDisplayObject({}, VLString("/talks/talk.pptx"), nullptr));
             app.display(*show);
         },
         0, true, false, false, false},
        {"black, then a medium",
         [](Presenter& app, const VLString&) {
             app.liveDisplay().black();
             DisplayObjectRef medium(new MediaDisplayObject({}, VLString("/films/clip.avi"), nullptr));
             app.display(*medium);
         },
         0, false, false, false, false},
        {"a browser open command, then black closes the page",
         [](Presenter& app, const VLString&) {
             DisplayObjectRef open(new CommandDisplayObject(kKindBrowserCommand, 1, 0));
             app.display(*open);
             EXPECT_EQ(app.liveDisplay().liveState().layers.content, ShownContent::WebPage);
             app.liveDisplay().black();
         },
         0, false, false, true, false},
    };
    for (const LiveRow& row : rows) {
        SCOPED_TRACE(row.name);
        Presenter& app = build();
        row.steps(app, picture);
        const ShownLayers live = app.liveDisplay().liveState().layers;
        EXPECT_EQ(live.mediaState, row.mediaState);
        EXPECT_EQ(app.mediaState(), row.mediaState);
        EXPECT_EQ(live.content == ShownContent::SlideShow, row.slideShowOpen);
        EXPECT_EQ(app.slideShowOpen(), row.slideShowOpen);
        EXPECT_EQ(live.content == ShownContent::WebPage, row.webPageOpen);
        EXPECT_EQ(live.black, row.black);
        EXPECT_EQ(live.foreground && live.foreground->filename() == picture, row.lastImageKept);
        if (row.lastImageKept) {
            EXPECT_EQ(live.foregroundMode, 3);
        }
        if (live.content == ShownContent::None) {
            EXPECT_TRUE(live.contentSource.isEmpty());
        }
    }
}

TEST_F(DisplayTest, OneCommandObjectsThatNoDisplayTakesAreFreed)
{
    Presenter& app = build();
    const int before = cantica::theObjMgr.count();
    app.liveDisplay().black();
    app.liveDisplay().clearText();
    app.liveDisplay().showLogo();
    app.liveDisplay().alert(VLString("Car park"), 2500);
    app.liveDisplay().mediaCommand(3, 0);
    EXPECT_EQ(cantica::theObjMgr.count(), before);
    // What is live is kept as layers for displays that connect later, not as the object.
    showText(app);
    EXPECT_EQ(cantica::theObjMgr.count(), before);
}

// A logo whose picture did not load has nothing to send: Logo sends nothing, what is live stays,
// and the operator is told by a notice, not by a box that would hold the keys until closed.
TEST_F(DisplayTest, ALogoWhosePictureDidNotLoadSendsNothingAndIsTold)
{
    Presenter& app = start();
    showText(app);
    const ShownLayers before = app.liveDisplay().liveState().layers;
    ASSERT_TRUE(app.displayConfig().setLogo(VLString(path_("away/logo.png"))));
    script.questions.clear();
    newNotices();
    app.onCommand(19); // Logo
    EXPECT_TRUE(script.questions.empty()) << "a notice, no box: " << script.questions.front();
    const std::vector<std::string> told = newNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Nothing was sent: the logo's picture is not there"), std::string::npos) << told[0];
    const ShownLayers after = app.liveDisplay().liveState().layers;
    EXPECT_EQ(after.body, before.body);
    EXPECT_FALSE(after.foreground);
}

TEST_F(DisplayTest, AlertSecondsBecomeWholeMilliseconds)
{
    const std::pair<const char*, int32_t> rows[] = {
        {"2.5", 2500}, {"10", 10000}, {" 0.0019 ", 1}, {"0", 0}, {"", -1}, {"abc", -1}, {"-3", -1}, {"1e9", -1},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(Presenter::alertMilliseconds(VLString(text)), expected) << text;

    Presenter& app = build();
    StubProjector stub;
    addDisplay(app, stub);
    const size_t first = stub.requestCount();
    script.alerts.push_back({VLString("Car park"), VLString("2.5")});
    app.onCommand(22);
    ASSERT_TRUE(stub.waitForRequests(first + 1));
    ASSERT_TRUE(settle(app));
    int alerts = 0;
    for (const vell::VLMsg& part : requestParts(stub, first)) {
        if (beamcore::commandOf(part.id()) == beamcore::CMD_SHOW_ALERT) {
            ++alerts;
            EXPECT_EQ(part.getInt(164, -1), 2500);
        }
    }
    EXPECT_EQ(alerts, 1);
}

TEST_F(DisplayTest, TextWhileMediaPlaysStopsTheMediaFirst)
{
    Presenter& app = build();
    StubProjector stub;
    addDisplay(app, stub);
    app.liveDisplay().mediaCommand(1, 0);
    ASSERT_TRUE(settle(app));
    const size_t first = stub.requestCount();
    showText(app);
    ASSERT_TRUE(stub.waitForRequests(first + 2));
    ASSERT_TRUE(settle(app));
    const std::vector<std::string> names = requestNames(stub, first);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "media3");
    EXPECT_TRUE(contains(names, "text"));
    EXPECT_EQ(app.mediaState(), kMediaNone);
}

TEST_F(DisplayTest, ASlideShowIsClosedByTheNextItemOnEveryDisplayAndOpensAgainWithItsItem)
{
    Presenter& app = build();
    StubProjector first, second;
    addDisplay(app, first);
    addDisplay(app, second);
    DisplayObjectRef show(new PowerpointDisplayObject({}, VLString("/talks/talk.pptx"), nullptr));
    app.display(*show);
    ASSERT_TRUE(settle(app));
    const size_t firstSeen = first.requestCount(), secondSeen = second.requestCount();
    // An alert leaves the page as it is, but not under the show.
    app.liveDisplay().alert(VLString("Car park"), 0);
    ASSERT_TRUE(settle(app));
    EXPECT_TRUE(contains(requestNames(first, firstSeen), "slides2"));
    EXPECT_TRUE(contains(requestNames(second, secondSeen), "slides2"));
    EXPECT_FALSE(app.slideShowOpen());
    // The same show going live again is opened again.
    const size_t again = first.requestCount();
    app.display(*show);
    ASSERT_TRUE(settle(app));
    EXPECT_TRUE(contains(requestNames(first, again), "slides1"));
    EXPECT_TRUE(app.slideShowOpen());
}

TEST_F(DisplayTest, CatchUpOfOneDisplayStopsNothingAndRestoresTextThenBlack)
{
    Presenter& app = build();
    presentertest::RecordingLiveView liveView;
    app.setLiveView(&liveView);
    StubProjector first;
    addDisplay(app, first);
    showText(app);
    app.liveDisplay().black();
    app.liveDisplay().mediaCommand(1, 0);
    ASSERT_TRUE(settle(app));
    const size_t firstSeen = first.requestCount();

    StubProjector second;
    addDisplay(app, second);
    ASSERT_TRUE(settle(app));
    // The new display gets the page, the live text, then black; nothing else moves.
    const std::vector<std::string> names = requestNames(second, 0);
    ASSERT_TRUE(contains(names, "text"));
    ASSERT_TRUE(contains(names, "black"));
    EXPECT_LT(std::find(names.begin(), names.end(), "text"), std::find(names.begin(), names.end(), "black"));
    EXPECT_FALSE(contains(names, "media3"));
    for (const vell::VLMsg& part : requestParts(first, firstSeen)) // at most its status was asked for
        EXPECT_EQ(beamcore::commandOf(part.id()), beamcore::CMD_GET_STATUS);
    EXPECT_EQ(app.mediaState(), kMediaPlaying);
    EXPECT_TRUE(app.liveDisplay().liveState().layers.black);
    // The live view was left as it was: the section came from the live state.
    EXPECT_TRUE(liveView.calls.empty());
    app.setLiveView(nullptr);
}

// A display whose connection dropped is caught up with what is live, whatever it showed: the
// web page, slide show and medium that are not live are closed (their closes may have gone
// while it was away), and the live one is opened again, as the display may have started again
// blank. The stand-in reports no medium open, so a live medium is opened again too.
TEST_F(DisplayTest, CatchUpAfterADroppedConnectionClosesWhatIsNotLiveAndOpensWhatIs)
{
    struct CatchUpRow {
        const char* name;
        std::vector<const char*> items; // shown in turn: "page", "show", "medium", "text"
        std::vector<std::string> sent;
        std::vector<std::string> notSent;
    };
    const CatchUpRow rows[] = {
        {"a text after a web page", {"page", "text"}, {"browser2", "slides2", "media3", "text"}, {"browser1"}},
        {"a web page", {"page"}, {"browser1", "slides2"}, {"browser2"}},
        {"a slide show", {"show"}, {"slides1", "browser2", "media3"}, {"slides2"}},
        {"a medium", {"medium"}, {"mediaopen", "browser2", "slides2"}, {"media3"}},
    };
    for (const CatchUpRow& row : rows) {
        SCOPED_TRACE(row.name);
        Presenter& app = build();
        StubProjector stub;
        addDisplay(app, stub);
        for (const std::string item : row.items) {
            DisplayObject* made = nullptr;
            if (item == "page")
                made = new WebpageDisplayObject({}, VLString("http://127.0.0.1:9/"), nullptr);
            else if (item == "show")
                made = new PowerpointDisplayObject({}, VLString("/talks/talk.pptx"), nullptr);
            else if (item == "medium")
                made = new MediaDisplayObject({}, VLString("/films/clip.avi"), nullptr);
            else
                made = new TextDisplayObject({}, kFormatSong, VLString("Amazing grace"), VLString(), VLString());
            const DisplayObjectRef object(made);
            app.display(*object);
        }
        ASSERT_TRUE(settle(app));
        const size_t first = stub.requestCount();
        stub.dropConnection();
        ASSERT_TRUE(presentertest::waitUntil([&] { return stub.connectionsAccepted() >= 2; }));
        ASSERT_TRUE(settle(app));
        const std::vector<std::string> names = requestNames(stub, first);
        for (const std::string& name : row.sent)
            EXPECT_TRUE(contains(names, name)) << name;
        for (const std::string& name : row.notSent)
            EXPECT_FALSE(contains(names, name)) << name;
    }
}

// A projector slow to open a web page (its browser engine starting under load) passes the
// display's reply limit while the display is black: the display gives it up, and once it answers
// again it is caught up with the page, which ended black there, and is not blacked again; its row
// says so too.
TEST_F(DisplayTest, AProjectorSlowToOpenAWebPageShowsItUnblackedOnceItAnswers)
{
    Presenter& app = build();
    app.displays().setDisplayTimeouts(3000, 2000);
    StubProjector stub;
    addDisplay(app, stub);
    const RemoteDisplayRef display = app.displays().activeDisplays().front();
    showText(app);
    app.liveDisplay().black();
    ASSERT_TRUE(settle(app));
    ASSERT_TRUE(stub.status().isFlagSet(DS_BLACK));

    stub.holdCommand(beamcore::CMD_BROWSER_COMMAND);
    const uint64_t before = display->jobsDone();
    DisplayObjectRef page(new WebpageDisplayObject({}, VLString("http://127.0.0.1:9/"), nullptr));
    app.display(*page);
    // The page's send runs out of time, and so does its second try on a new connection.
    ASSERT_TRUE(presentertest::waitUntil([&] { return display->jobsDone() > before; }));
    ASSERT_TRUE(stub.holding());
    ASSERT_FALSE(display->rowSnapshot()->connected);
    stub.release();

    ASSERT_TRUE(desktop::processEventsUntil([&] { return display->rowSnapshot()->connected; }, 20000));
    ASSERT_TRUE(settle(app));
    EXPECT_FALSE(app.liveDisplay().liveState().layers.black);
    EXPECT_FALSE(stub.status().isFlagSet(DS_BLACK));
    EXPECT_FALSE(display->rowSnapshot()->status.isFlagSet(DS_BLACK));
    EXPECT_TRUE(contains(requestNames(stub, 0), "browser1"));
}

TEST_F(DisplayTest, DisplayLogIsOpenedAgainAfterAFailedOpen)
{
    Presenter& app = start();
    const std::string logFolder = app.liveDisplay().displayLogFolder().toUtf8();
    // The folder cannot be made while a file has its name.
    std::filesystem::create_directories(std::filesystem::path(logFolder).parent_path());
    { std::ofstream blocker(logFolder); }
    auto item = PlaylistItem::create();
    ASSERT_TRUE(item->buildFromText(kFormatText, VLString("Notice"), VLString("Welcome"), VLString(), VLString()));
    ASSERT_FALSE(item->objects().empty());
    app.display(*item->objects().front());
    std::filesystem::remove(logFolder);
    auto second = PlaylistItem::create();
    ASSERT_TRUE(second->buildFromText(kFormatText, VLString("Offering"), VLString("Thanks"), VLString(), VLString()));
    app.display(*second->objects().front());
    std::ifstream log(logFolder + "/display.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Offering"), std::string::npos);
    EXPECT_EQ(text.find("Notice"), std::string::npos);
}

TEST_F(DisplayTest, DisplayLogTellsAnItemEveryDisplayRefusedFromOneShown)
{
    Presenter& app = start();
    StubProjector first, second; // neither has a web page
    addDisplay(app, first);
    addDisplay(app, second);
    const std::string logFile = app.liveDisplay().displayLogFolder().toUtf8() + "/display.log";
    const auto logText = [&] {
        std::ifstream log(logFile);
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    };

    auto page = PlaylistItem::create();
    ASSERT_TRUE(page->buildFromUrl(app.fileTypes(), VLString("https://example.org/")));
    ASSERT_FALSE(page->objects().empty());
    app.display(*page->objects().front());
    ASSERT_TRUE(desktop::processEventsUntil([&] { return logText().find("url=") != std::string::npos; }, 10000));
    EXPECT_NE(logText().find("url=https://example.org/\nshown=no\n"), std::string::npos) << logText();

    auto notice = PlaylistItem::create();
    ASSERT_TRUE(notice->buildFromText(kFormatText, VLString("Notice"), VLString("Welcome"), VLString(), VLString()));
    app.display(*notice->objects().front());
    ASSERT_TRUE(desktop::processEventsUntil([&] { return logText().find("Notice") != std::string::npos; }, 10000));
    const std::string text = logText();
    EXPECT_EQ(text.find("shown=no", text.find("Notice")), std::string::npos) << "shown on both: " << text;
}

// A projector that went away answers nothing, and the record of an item went live while it is
// away must neither wait for it nor carry the time it was written instead of the time the item
// went live.
TEST_F(DisplayTest, DisplayLogRecordsAnItemAtOnceWhileADisplayIsDownWithTheTimeItWentLive)
{
    Presenter& app = start();
    StubProjector first;
    auto second = std::make_unique<StubProjector>();
    addDisplay(app, first);
    addDisplay(app, *second);
    const uint16_t downPort = second->port();
    RemoteDisplayRef down;
    for (const RemoteDisplayRef& display : app.displays().activeDisplays())
        if (display->address().port() == downPort)
            down = display;
    ASSERT_NE(down, nullptr);
    second.reset();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !down->rowSnapshot()->connected; }, 20000))
        << "the display never noticed its projector went";

    const std::string logFile = app.liveDisplay().displayLogFolder().toUtf8() + "/display.log";
    const auto logText = [&] {
        std::ifstream log(logFile);
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    };
    const auto stamp = [](std::time_t time) {
        std::tm local{};
        localtime_r(&time, &local);
        char text[32];
        std::strftime(text, sizeof text, "[%Y%m%d%H%M%S]", &local);
        return std::string(text);
    };
    auto notice = PlaylistItem::create();
    ASSERT_TRUE(notice->buildFromText(kFormatText, VLString("Notice"), VLString("Welcome"), VLString(), VLString()));
    const std::time_t before = std::time(nullptr);
    app.display(*notice->objects().front());
    const std::time_t after = std::time(nullptr);
    // The answers wait for the window thread, which takes them once the clock has moved on.
    while (std::time(nullptr) < after + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(desktop::processEventsUntil([&] { return logText().find("Notice") != std::string::npos; }, 20000))
        << "the record waits for the display that is down";
    const std::string text = logText();
    const size_t record = text.rfind('[', text.find("title=Notice"));
    ASSERT_NE(record, std::string::npos) << text;
    const std::string recorded = text.substr(record, stamp(before).size());
    EXPECT_GE(recorded, stamp(before)) << text;
    EXPECT_LE(recorded, stamp(after)) << text;
    EXPECT_EQ(text.find("shown=no", record), std::string::npos) << "the other display showed it: " << text;
    EXPECT_FALSE(down->rowSnapshot()->connected);
}

} // namespace

// Items queued to a display the operator removes are never sent: their records must not wait
// for it (they waited until the program ended).
TEST_F(DisplayTest, DisplayLogRecordsItemsQueuedToADisplayThatIsRemoved)
{
    Presenter& app = start();
    StubProjector first, stalled;
    addDisplay(app, first);
    addDisplay(app, stalled);
    stalled.setMode(StubProjector::Mode::Silent); // takes requests, answers none

    const std::string logFile = app.liveDisplay().displayLogFolder().toUtf8() + "/display.log";
    const auto logText = [&] {
        std::ifstream log(logFile);
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    };
    std::vector<std::shared_ptr<PlaylistItem>> items;
    for (const char* title : {"First notice", "Second notice", "Third notice"}) {
        auto item = PlaylistItem::create();
        ASSERT_TRUE(item->buildFromText(kFormatText, VLString(title), VLString("Welcome"), VLString(), VLString()));
        app.display(*item->objects().front());
        items.push_back(std::move(item));
    }
    app.displays().remove(LocalProjectors::localConnection(stalled.port()));
    ASSERT_TRUE(desktop::processEventsUntil([&] { return logText().find("Third notice") != std::string::npos; }, 60000))
        << "the records wait for the removed display: " << logText();
    const std::string text = logText();
    for (const char* title : {"First notice", "Second notice", "Third notice"}) {
        const size_t at = text.find(title);
        ASSERT_NE(at, std::string::npos) << title << ": " << text;
        const std::string record = text.substr(at, text.find("\n\n", at) - at);
        EXPECT_EQ(record.find("shown=no"), std::string::npos) << "the display that stays showed it: " << record;
    }
}
