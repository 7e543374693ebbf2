// What is live comes back whole: after each sequence of items, a display that connects then (a
// projector started again) holds exactly what a display that followed the whole sequence
// holds, layer by layer, reports the same medium state, and the operator's previews of the two
// agree; a display whose connection reset keeps what it holds. A medium goes on where the
// displays last reported it. The stand-ins play a media player, a slide show viewer and a web
// page, and keep what they show.
#include "app_fixture.h"
#include "displaysettle.h"
#include "stubprojector.h"
#include "workertestsupport.h"

#include <Presenter/app/livedisplay.h>
#include <Presenter/models/mediaobjects.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Trellis/cachedimage.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace presenter;
using presentertest::AppFixture;
using presentertest::settle;
using vell::VLString;

namespace {

// The files the items show.
struct Files {
    VLString picture;
    VLString otherPicture;
    VLString logo;
    VLString mediumIcon;
    VLString showIcon;
    VLString pageIcon;
};

void show(Presenter& app, DisplayObject* made)
{
    const DisplayObjectRef object(made);
    app.display(*object);
}

DisplayObject* picture(const VLString& file)
{
    return new ImageDisplayObject({}, 0, theImageMgr.findOrCreate(file));
}

// Each step as the operator takes it. A medium goes live opened and is then played (as the
// live view does with its first section); slide-show pages are the show's own commands.
const std::map<std::string, std::function<void(Presenter&, const Files&)>>& steps()
{
    static const std::map<std::string, std::function<void(Presenter&, const Files&)>> all{
        {"song",
         [](Presenter& app, const Files&) {
             show(app, new TextDisplayObject({}, kFormatSong, VLString("Amazing grace"), VLString(), VLString()));
         }},
        {"bible",
         [](Presenter& app, const Files&) {
             show(app, new TextDisplayObject({}, kFormatBible, VLString("In the beginning"), VLString("Genesis 1"),
                                             VLString("Public domain")));
         }},
        {"song on its own picture",
         [](Presenter& app, const Files& files) {
             auto* text = new TextDisplayObject({}, kFormatSong, VLString("Be still"), VLString(), VLString());
             text->setBackgroundImage(files.otherPicture, 2);
             show(app, text);
         }},
        {"picture", [](Presenter& app, const Files& files) { show(app, picture(files.picture)); }},
        {"picture on its own colour",
         [](Presenter& app, const Files& files) {
             DisplayObject* image = picture(files.otherPicture);
             image->setBackgroundColor(0x00A0A0);
             static_cast<ImageDisplayObject*>(image)->setDisplayMode(2);
             show(app, image);
         }},
        {"logo", [](Presenter& app, const Files&) { app.liveDisplay().showLogo(); }},
        {"black", [](Presenter& app, const Files&) { app.liveDisplay().black(); }},
        {"clear", [](Presenter& app, const Files&) { app.liveDisplay().clearText(); }},
        {"medium",
         [](Presenter& app, const Files& files) {
             show(app, new MediaDisplayObject({}, VLString("/films/clip.avi"),
                                              theImageMgr.findOrCreate(files.mediumIcon)));
         }},
        {"play", [](Presenter& app, const Files&) { app.liveDisplay().mediaCommand(1, 0); }},
        {"pause", [](Presenter& app, const Files&) { app.liveDisplay().mediaCommand(2, 0); }},
        {"stop", [](Presenter& app, const Files&) { app.liveDisplay().mediaCommand(3, 0); }},
        {"forward", [](Presenter& app, const Files&) { app.liveDisplay().mediaCommand(4, 0); }},
        {"show",
         [](Presenter& app, const Files& files) {
             show(app, new PowerpointDisplayObject({}, VLString("/talks/talk.pdf"),
                                                   theImageMgr.findOrCreate(files.showIcon)));
         }},
        {"next", [](Presenter& app, const Files&) { app.liveDisplay().pptCommand(3, 0); }},
        {"previous", [](Presenter& app, const Files&) { app.liveDisplay().pptCommand(4, 0); }},
        {"page",
         [](Presenter& app, const Files& files) {
             show(app, new WebpageDisplayObject({}, VLString("http://127.0.0.1:9/"),
                                                theImageMgr.findOrCreate(files.pageIcon)));
         }},
        {"on/off", [](Presenter& app, const Files&) { app.liveDisplay().toggleActive(); }},
        {"freeze", [](Presenter& app, const Files&) { app.liveDisplay().toggleFrozen(); }},
    };
    return all;
}

std::string hex(uint32_t value)
{
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

// Where a playing medium is is left out: the stand-ins' media do not play on by themselves, and
// one caught up has gone on by the time since its position was reported.
std::string describe(const StubProjector::Shown& shown)
{
    std::ostringstream out;
    out << "background " << shown.background.toUtf8() << " mode " << shown.backgroundMode << "; picture "
        << shown.foreground.toUtf8() << " mode " << shown.foregroundMode << "; texts [" << shown.texts[REGION_HEADER].toUtf8()
        << "|" << shown.texts[REGION_BODY].toUtf8() << "|" << shown.texts[REGION_FOOTER].toUtf8() << "|"
        << shown.texts[REGION_ALERT].toUtf8() << "]; page " << hex(shown.pageColor) << "; font "
        << shown.bodyFont.name().toUtf8() << " " << shown.bodyFont.size() << " " << hex(shown.bodyFont.colorText())
        << (shown.black ? "; black" : "") << (shown.inactive ? "; off" : "") << (shown.frozen ? "; frozen" : "")
        << "; medium " << shown.medium.toUtf8() << " state " << shown.mediaPlayState
        << (shown.mediaPlayState == 3 ? "" : " at " + std::to_string(shown.mediaPositionMs) + " ms") << "; show "
        << shown.slideShow.toUtf8() << " page " << shown.slidePage << "; web page " << shown.webPage.toUtf8();
    return out.str();
}

// What the stand-in shows, and the media state it reports whether or not the medium shows (a
// medium the others hold under the page included).
std::string describe(const StubProjector& stub)
{
    const DisplayStatus status = stub.status();
    const int32_t state = status.getMediaPlayState();
    return describe(stub.shown()) + "; reports play state " + std::to_string(state)
           + (state == 3 ? "" : " at \"" + status.getMediaPosition().toUtf8() + "\"");
}

VLString regionText(const ProjectorDisplay& display, int region)
{
    VLString text;
    for (const auto& line : display.region(region).block().lines())
        text += line.text();
    return text;
}

// What the operator's preview of a display shows.
std::string describe(const ProjectorDisplay& preview)
{
    std::ostringstream out;
    const auto image = [](const CachedImageRef& image, int mode) {
        return image ? image->filename().toUtf8() + " mode " + std::to_string(mode) : std::string("-");
    };
    out << "background " << image(preview.getBackgroundImage(), preview.getBackgroundImageMode()) << "; picture "
        << image(preview.getForegroundImage(), preview.getForegroundImageMode()) << "; texts [" << regionText(preview, REGION_HEADER).toUtf8() << "|" << regionText(preview, REGION_BODY).toUtf8()
        << "|" << regionText(preview, REGION_FOOTER).toUtf8() << "]; page "
        << hex(preview.status().colorPageBackground()) << (preview.black() ? "; black" : "")
        << (preview.inactive() ? "; off" : "");
    return out.str();
}

class CatchUpTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        files.picture = presentertest::writePng(m_folder, "picture.png", Qt::yellow, 16, 8);
        files.otherPicture = presentertest::writePng(m_folder, "other.png", Qt::magenta, 8, 16);
        files.logo = presentertest::writePng(m_folder, "logo.png", Qt::cyan);
        files.mediumIcon = presentertest::writePng(m_folder, "medium.png", Qt::red);
        files.showIcon = presentertest::writePng(m_folder, "show.png", Qt::green);
        files.pageIcon = presentertest::writePng(m_folder, "page.png", Qt::blue);
    }

    // A display for the stand-in, connected and caught up.
    RemoteDisplayRef addDisplay(Presenter& app, StubProjector& stub)
    {
        stub.setShowsContent(true);
        app.displays().add(LocalProjectors::localConnection(stub.port()), false);
        EXPECT_TRUE(stub.waitForRequests(1));
        EXPECT_TRUE(settle(app));
        for (const RemoteDisplayRef& display : app.displays().activeDisplays())
            if (display->address().port() == stub.port())
                return display;
        ADD_FAILURE() << "no display for the stand-in";
        return nullptr;
    }

    // The medium goes live and plays, and plays to its end on the first `ended` stand-ins, which
    // their displays tell at their next status check: the live record follows it there.
    void playToEnd(Presenter& app, const std::vector<StubProjector*>& stubs, size_t ended)
    {
        run(app, {"medium", "play"});
        ASSERT_TRUE(settle(app));
        for (size_t i = 0; i < ended; ++i)
            stubs[i]->playToEnd(kClipLengthMs);
        ASSERT_TRUE(desktop::processEventsUntil([&] { return app.mediaState() == kMediaEnded; }, 20000))
            << "the live record never followed the medium to its end";
    }

    static constexpr int64_t kClipLengthMs = 10000;

    void run(Presenter& app, const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            ASSERT_TRUE(steps().count(name)) << name;
            steps().at(name)(app, files);
        }
    }

    // Waits until the two previews agree (each is drawn once its display's sends pause), then
    // checks they do.
    static void expectSamePreviews(const RemoteDisplay& expected, const RemoteDisplay& actual, const char* which)
    {
        const auto shows = [](const RemoteDisplay& display) { return describe(*display.rowSnapshot()->preview); };
        desktop::processEventsUntil([&] { return shows(expected) == shows(actual); }, 20000);
        EXPECT_EQ(shows(actual), shows(expected)) << which;
    }

    // Each preview is drawn once its display's sends pause, the followers' maybe well after the
    // catch-up's: where the stand-in shows a picture with nothing over it, its preview is waited
    // for until it shows that picture, so that no older preview passes for it.
    static void waitForOwnPicture(const RemoteDisplay& display, const StubProjector& stub)
    {
        const StubProjector::Shown shown = stub.shown();
        const bool coveredOrNone = shown.foreground.isEmpty() || !shown.medium.isEmpty()
                                   || !shown.slideShow.isEmpty() || !shown.webPage.isEmpty();
        if (coveredOrNone)
            return;
        const auto showsIt = [&] {
            const CachedImageRef picture = display.rowSnapshot()->preview->getForegroundImage();
            return picture && picture->filename() == shown.foreground;
        };
        EXPECT_TRUE(desktop::processEventsUntil(showsIt, 20000))
            << "the preview never showed " << shown.foreground.toUtf8();
    }

    Files files;

private:
    QTemporaryDir m_folder;
};

struct CatchUpRow {
    std::vector<std::string> steps;
};

// A display that connects after the sequence is sent the live layers whole: it ends up holding
// what the display that followed holds, and so do the operator's previews.
TEST_F(CatchUpTest, ADisplayThatConnectsLaterHoldsWhatOneThatFollowedHolds)
{
    const CatchUpRow rows[] = {
        // A picture left set under what went live after it.
        {{"picture", "page"}},
        {{"picture", "show"}},
        {{"picture", "medium", "play"}},
        {{"picture", "medium"}},
        // The live item's own page colour and pictures, not the song format's.
        {{"picture"}},
        {{"picture on its own colour"}},
        {{"song on its own picture"}},
        {{"song", "logo"}},
        {{"medium", "play", "pause"}},
        {{"medium", "play", "stop"}},
        {{"medium", "forward"}},
        {{"show", "next", "next", "next", "previous"}},
        {{"show", "previous", "next"}},
        {{"page"}},
        // Texts, clear and black.
        {{"song"}},
        {{"bible", "picture", "song"}},
        {{"picture", "song"}},
        {{"song on its own picture", "clear"}},
        {{"song", "black"}},
        {{"song", "black", "clear"}},
        {{"black", "song"}},
        {{"picture", "black", "medium"}},
        {{"show", "black"}},
        // Content closed by what followed it.
        {{"page", "song"}},
        {{"show", "picture"}},
        {{"medium", "play", "song"}},
        {{"medium", "play", "clear"}},
        {{"medium", "song"}},
        {{"medium", "play", "pause", "picture"}},
        {{"medium", "picture"}},
        {{"medium", "play", "show"}},
        {{"medium", "page", "song"}},
        {{"medium", "play", "page"}},
        {{"page", "show", "next"}},
        // On/Off and Freeze.
        {{"song", "on/off"}},
        {{"song", "on/off", "on/off", "picture"}},
        {{"song", "freeze", "picture"}},
        {{"song", "freeze", "picture", "freeze"}},
    };
    for (const CatchUpRow& row : rows) {
        std::string name;
        for (const std::string& step : row.steps)
            name += (name.empty() ? "" : ", ") + step;
        SCOPED_TRACE(name);
        Presenter& app = build();
        ASSERT_TRUE(app.displayConfig().setLogo(files.logo));
        StubProjector followed;
        const RemoteDisplayRef follower = addDisplay(app, followed);
        ASSERT_NE(follower, nullptr);
        run(app, row.steps);
        ASSERT_TRUE(settle(app));

        StubProjector late;
        const RemoteDisplayRef caughtUp = addDisplay(app, late);
        ASSERT_NE(caughtUp, nullptr);
        ASSERT_TRUE(settle(app));
        EXPECT_EQ(describe(late), describe(followed));
        EXPECT_TRUE(caughtUp->rowSnapshot()->notice.isEmpty()) << caughtUp->rowSnapshot()->notice.toUtf8();
        // A frozen display's preview keeps the picture it had when it froze.
        const bool frozen = followed.shown().frozen;
        if (!frozen) {
            waitForOwnPicture(*follower, followed);
            expectSamePreviews(*follower, *caughtUp, "the preview of the display that connected later");
        }

        // A display whose connection reset is caught up too, and keeps what it holds.
        const std::string before = describe(followed);
        const int connections = followed.connectionsAccepted();
        followed.dropConnection();
        ASSERT_TRUE(presentertest::waitUntil([&] { return followed.connectionsAccepted() > connections; }));
        ASSERT_TRUE(settle(app));
        EXPECT_EQ(describe(followed), before);
        if (!frozen)
            expectSamePreviews(*caughtUp, *follower, "the preview of the display whose connection reset");
    }
}

// What goes on after the catch-up finds the display as it finds the others: a medium opened and
// not played plays, a show steps on from its page.
TEST_F(CatchUpTest, WhatFollowsTheCatchUpShowsAsOnTheOthers)
{
    struct Row {
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const Row rows[] = {
        {{"medium"}, {"play"}},
        {{"medium", "play", "pause"}, {"play"}},
        {{"show", "next"}, {"next", "next"}},
        {{"song", "freeze", "picture"}, {"freeze"}},
        {{"song", "on/off"}, {"on/off"}},
        {{"song", "black"}, {"picture"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before.front() + " ... " + row.after.front());
        Presenter& app = build();
        StubProjector followed;
        const RemoteDisplayRef follower = addDisplay(app, followed);
        ASSERT_NE(follower, nullptr);
        run(app, row.before);
        ASSERT_TRUE(settle(app));
        StubProjector late;
        const RemoteDisplayRef caughtUp = addDisplay(app, late);
        ASSERT_NE(caughtUp, nullptr);
        run(app, row.after);
        ASSERT_TRUE(settle(app));
        EXPECT_EQ(describe(late), describe(followed));
        expectSamePreviews(*follower, *caughtUp, "the preview of the display that connected later");
    }
}

// A medium caught up goes on where the displays last reported it, in its state: paused, where
// it paused, by the report of another display or by the display's own before it started again;
// playing, from where it has got to since.
TEST_F(CatchUpTest, AMediumCaughtUpGoesOnWhereItWasReported)
{
    constexpr int64_t kReportedMs = 3000;
    struct Row {
        const char* name;
        std::vector<std::string> steps;
        bool restarted; // the display itself started again, else another connects
    };
    const Row rows[] = {
        {"paused, another display", {"medium", "play", "pause"}, false},
        {"paused, started again", {"medium", "play", "pause"}, true},
        {"playing, another display", {"medium", "play"}, false},
        {"playing, started again", {"medium", "play"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Presenter& app = build();
        StubProjector followed;
        const RemoteDisplayRef follower = addDisplay(app, followed);
        ASSERT_NE(follower, nullptr);
        run(app, row.steps);
        ASSERT_TRUE(settle(app));
        const auto reportedBefore = std::chrono::steady_clock::now();
        followed.setMediaPosition(kReportedMs);
        // The display learns it with its next exchange (its idle status check).
        ASSERT_TRUE(presentertest::waitUntil([&] {
            const std::optional<MediaReport> report = follower->mediaReport();
            return report && report->positionMs == kReportedMs;
        }));

        StubProjector late;
        StubProjector& caughtUp = row.restarted ? followed : late;
        if (row.restarted) {
            const int connections = followed.connectionsAccepted();
            followed.restart();
            ASSERT_TRUE(presentertest::waitUntil([&] { return followed.connectionsAccepted() > connections; }));
        } else {
            ASSERT_NE(addDisplay(app, late), nullptr);
        }
        ASSERT_TRUE(settle(app));
        const auto caughtUpBy = std::chrono::steady_clock::now();
        const StubProjector::Shown shown = caughtUp.shown();
        EXPECT_EQ(shown.medium, VLString("/films/clip.avi"));
        const bool paused = row.steps.back() == "pause";
        EXPECT_EQ(shown.mediaPlayState, paused ? 2 : 3);
        if (paused) {
            EXPECT_EQ(shown.mediaPositionMs, kReportedMs);
        } else {
            // Played on since it was reported, at most for as long as the test took.
            const int64_t since =
                std::chrono::duration_cast<std::chrono::milliseconds>(caughtUpBy - reportedBefore).count();
            EXPECT_GE(shown.mediaPositionMs, kReportedMs);
            EXPECT_LE(shown.mediaPositionMs, kReportedMs + since);
        }
    }
}

// A display that is taken away once the medium played to its end, while a song goes live, and
// added again, has its medium's last picture go as the others did.
TEST_F(CatchUpTest, AMediumThatPlayedToItsEndGoesFromADisplayAddedAgainAfterASong)
{
    Presenter& app = build();
    StubProjector followed;
    StubProjector returning;
    ASSERT_NE(addDisplay(app, followed), nullptr);
    ASSERT_NE(addDisplay(app, returning), nullptr);
    playToEnd(app, {&followed, &returning}, 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app.displays().remove(LocalProjectors::localConnection(returning.port())));
    run(app, {"song"});
    ASSERT_TRUE(settle(app));
    ASSERT_NE(addDisplay(app, returning), nullptr);
    ASSERT_TRUE(settle(app));
    EXPECT_TRUE(returning.shown().medium.isEmpty()) << describe(returning);
    EXPECT_EQ(describe(returning), describe(followed));
}

// A medium that played to its end stays there, stopped on its last picture: the live record
// follows it once the displays report it; a display whose connection reset keeps its end, and
// one started again or connected later plays the last moment before the end, where it stops by
// itself as the others did (a stand-in's medium ends when told). Play then plays it again from
// its start everywhere, as a media player does.
TEST_F(CatchUpTest, AMediumPlayedToItsEndStaysThereOnADisplayThatComesBack)
{
    enum class Back { Reset, Restarted, Later };
    const struct {
        const char* name;
        Back back;
    } rows[] = {{"connection reset", Back::Reset}, {"started again", Back::Restarted}, {"connects later", Back::Later}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Presenter& app = build();
        StubProjector followed;
        StubProjector returning;
        ASSERT_NE(addDisplay(app, followed), nullptr);
        if (row.back != Back::Later) {
            ASSERT_NE(addDisplay(app, returning), nullptr);
        }
        playToEnd(app, {&followed, &returning}, row.back != Back::Later ? 2 : 1);
        ASSERT_FALSE(HasFatalFailure());

        if (row.back == Back::Later) {
            ASSERT_NE(addDisplay(app, returning), nullptr);
        } else {
            const int connections = returning.connectionsAccepted();
            if (row.back == Back::Reset)
                returning.dropConnection();
            else
                returning.restart();
            ASSERT_TRUE(presentertest::waitUntil([&] { return returning.connectionsAccepted() > connections; }));
        }
        ASSERT_TRUE(settle(app));
        // Opened afresh, it plays the last moment before the end, where it stops by itself.
        if (row.back != Back::Reset) {
            const StubProjector::Shown shown = returning.shown();
            EXPECT_EQ(shown.mediaPlayState, 3);
            EXPECT_EQ(shown.mediaPositionMs, kClipLengthMs - 500);
            returning.playToEnd(kClipLengthMs);
        }
        EXPECT_EQ(describe(returning), describe(followed));
        EXPECT_EQ(app.mediaState(), kMediaEnded);

        // Play (the live view's button, enabled at the end).
        app.liveDisplay().mediaCommand(1, 0);
        ASSERT_TRUE(settle(app));
        EXPECT_EQ(app.mediaState(), kMediaPlaying);
        for (const StubProjector* stub : {&followed, &returning}) {
            EXPECT_EQ(stub->shown().mediaPlayState, 3);
            EXPECT_EQ(stub->shown().mediaPositionMs, 0);
        }
    }
}

} // namespace
