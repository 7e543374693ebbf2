// The foreign content's rules, with fake parts: which open closes what, a close and an open in
// one transaction, refused sources, a web page the engine cannot show and why, and the media
// times in the status; a slide show that failed after it was taken, in every reply; the browser
// engine's start conditions.
#include "projectortesting.h"

#include <Projector/content/contenthost.h>
#include <Projector/content/webengineguard.h>
#include <Projector/controllers/contentsources.h>

#include <Beamcore/displaystatus.h>
#include <Beamcore/projectorrequests.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

using namespace beamcore;
using projector::ContentHost;
using projector::MediaReading;
using projector::RequestOrigin;
using projectortest::InterpreterBench;
using vell::VLMsg;
using vell::VLString;
using vell::VLValue;

namespace {

// Runs a real ContentHost behind a request interpreter, with fake media, slide and web parts in
// place of the players. The fakes write what they are told into one shared Journal and read the
// failures a test plants there, so the journal is both the record and the control panel. A test
// builds messages with the helpers below, sends them as local requests through ContentBench, and
// compares the outcome, the reply's fields and the journal. Most set-up steps journal calls too,
// so a test clears the list before the step whose exact calls it checks.
constexpr RequestOrigin kLocal{true};

// What the fake parts did, in order, and what each shows.
struct Journal {
    // Compared as a whole vector, so an extra call, a lost one or a changed order fails a test.
    // Only orders to a part are listed; questions such as failed() or startProblem() leave no
    // trace.
    std::vector<std::string> calls;
    std::string mediaSource;
    // True from a play until a stop. Opening a medium alone does not set it, nor do the other
    // media subcommands change it.
    bool mediaCovering = false;
    std::string slideShown;
    bool slideFailed = false; // the shown file turned out not to show
    std::string pageShown;
    MediaReading reading;
    // Empty means the engine can start. Any text here makes the host refuse a page and give the
    // text as its reason.
    QString webProblem; // the web part's start problem
    QString mediaFailure; // the media part's failure
    // This and the message stay set when the page closes, since FakeWeb::close() does not touch
    // them. A reply without them after a close therefore shows that the host stopped passing them
    // on.
    QString webFailure;   // the web part's failure and message
    QString webMessage;
};

// Holds only a reference to the journal, so a test can still read what happened whatever the host
// does with the part. It has no close of its own: what ends a medium here is the stop subcommand.
class FakeMedia : public projector::MediaPart {
public:
    explicit FakeMedia(Journal& journal) : m(journal) {}
    bool open(const QString& source) override
    {
        m.calls.push_back("media open");
        m.mediaSource = source.toStdString();
        return true;
    }
    bool command(int32_t sub, int32_t) override
    {
        // The number is journalled as it came, so the tests expect "media 1" for a play and "media
        // 3" for a stop.
        m.calls.push_back("media " + std::to_string(sub));
        // Only play and stop decide whether the medium covers the screen; for these two the
        // comparison gives true for play and false for stop.
        if (sub == MEDIA_PLAY || sub == MEDIA_STOP)
            m.mediaCovering = sub == MEDIA_PLAY;
        return true;
    }
    MediaReading reading() const override { return m.reading; }
    QString failure() const override { return m.mediaFailure; }

private:
    Journal& m;
};

// Tells a failure only through failed(), as open() has already returned true by then. That is how
// a test plays a conversion that breaks down after its request was answered.
class FakeSlides : public projector::SlidePart {
public:
    explicit FakeSlides(Journal& journal) : m(journal) {}
    bool open(const QString& path) override
    {
        m.calls.push_back("slides open");
        m.slideShown = path.toStdString();
        return true;
    }
    void close() override
    {
        m.calls.push_back("slides close");
        m.slideShown.clear();
        // The failure belongs to the show that closes. Were it kept, the replies after a close
        // would go on telling it.
        m.slideFailed = false;
    }
    bool failed() const override { return m.slideFailed; }
    void next() override { m.calls.push_back("slides next"); }
    void previous() override { m.calls.push_back("slides previous"); }

private:
    Journal& m;
};

// Answers startProblem() without journalling it. A refused page can thus be checked with an empty
// call list, although the host did ask the part whether it could start.
class FakeWeb : public projector::WebPart {
public:
    explicit FakeWeb(Journal& journal) : m(journal) {}
    QString startProblem() const override { return m.webProblem; }
    bool open(const QString& url) override
    {
        m.calls.push_back("web open");
        m.pageShown = url.toStdString();
        return true;
    }
    void close() override
    {
        m.calls.push_back("web close");
        m.pageShown.clear();
    }
    QString failure() const override { return m.webFailure; }
    QString message() const override { return m.webMessage; }

private:
    Journal& m;
};

// An interpreter whose host holds a ContentHost over the fake parts.
struct ContentBench {
    // Declared first, so it is destroyed last: the factories reach it through this, and the parts
    // they make keep a reference to it.
    Journal journal;
    // The host gets factories and not finished parts, so a part comes into being only when the
    // host asks for one.
    ContentHost content{ContentHost::Factories{
        [this] { return std::make_unique<FakeMedia>(journal); },
        [this] { return std::make_unique<FakeSlides>(journal); },
        [this] { return std::make_unique<FakeWeb>(journal); },
    }};
    // Comes after content because its host is given content's address; in this order the bench
    // goes first and is never left with a dangling pointer.
    InterpreterBench bench;
    QTemporaryDir folder;
    std::string presentation;

    ContentBench()
    {
        bench.host.content = &content;
        presentation = folder.filePath(QStringLiteral("hymns.odp")).toStdString();
        // An empty file is enough: a slide source has to exist to be accepted, but the fake never
        // reads it.
        QFile file(QString::fromStdString(presentation));
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }

    int send(const VLMsg& message)
    {
        return int(bench.interpreter.handleRequest(message, kLocal).getInt(FLD_OUTCOME));
    }
    // Whether the reply to message says the slide show failed.
    bool replyTellsShowFailed(const VLMsg& message)
    {
        DisplayStatus status;
        // The message is really carried out, not just asked about: passing an open or a close here
        // also opens or closes the show. The flag is read from the status that the reply itself
        // carries.
        status.readFromMsg(bench.interpreter.handleRequest(message, kLocal));
        return status.isFlagSet(DS_SHOW_FAILED);
    }
};

// Without a value the message is built with the subcommand alone, as for next, previous or close.
VLMsg subcommand(uint32_t command, int32_t sub, std::optional<VLValue> value = std::nullopt)
{
    VLMsg msg(requestId(command));
    buildSubcommand(msg, sub, value);
    return msg;
}

VLMsg valueRequest(uint32_t command, const VLValue& value)
{
    VLMsg msg(requestId(command));
    buildValue(msg, value);
    return msg;
}

// Keeps the order of the items, which the tests depend on: a close before an open means something
// other than an open before a close. Each item's command number is taken back out of its message
// id.
VLMsg transactionOf(const std::vector<VLMsg>& items)
{
    VLMsg msg(requestId(CMD_TRANSACTION));
    for (const VLMsg& item : items)
        appendTransactionItem(msg, item, commandOf(item.id()));
    return msg;
}

VLValue text(const std::string& value) { return VLValue(VLString(value)); }

} // namespace

class ContentHostTest : public ::testing::Test {
protected:
    // Runs once, before the first test of this suite builds a bench. The plain TEST cases in
    // between do not use this fixture and must do without the application.
    static void SetUpTestSuite() { desktop::ensureOffscreenApplication(); }
};

TEST_F(ContentHostTest, OpeningASlideShowStopsTheMediaAndClosesTheShownOne)
{
    ContentBench b;
    EXPECT_EQ(b.send(valueRequest(CMD_MEDIA_OPEN, text("https://media.example/clip.ogv"))), OUTCOME_APPLIED);
    EXPECT_EQ(b.send(VLMsg(requestId(CMD_MEDIA_PLAY))), OUTCOME_APPLIED);
    ASSERT_TRUE(b.journal.mediaCovering);
    b.journal.calls.clear();
    EXPECT_EQ(b.send(subcommand(CMD_PPT_COMMAND, PPT_OPEN, text(b.presentation))), OUTCOME_APPLIED);
    // The stop comes before the open, so the medium no longer covers the screen when the slides
    // appear.
    EXPECT_EQ(b.journal.calls, (std::vector<std::string>{"media 3", "slides open"}));
    EXPECT_FALSE(b.journal.mediaCovering);
    EXPECT_EQ(b.journal.slideShown, b.presentation);
    b.journal.calls.clear();
    EXPECT_EQ(b.send(subcommand(CMD_PPT_COMMAND, PPT_OPEN, text(b.presentation))), OUTCOME_APPLIED);
    // Opening the same file again is no shortcut: the shown one is closed and opened anew. The
    // medium is told to stop once more although it already stopped, since the media part still
    // exists.
    EXPECT_EQ(b.journal.calls, (std::vector<std::string>{"media 3", "slides close", "slides open"}));
}

TEST_F(ContentHostTest, OpeningAWebPageStopsTheMediaAndClosesTheSlideShow)
{
    ContentBench b;
    b.send(valueRequest(CMD_MEDIA_OPEN, text("https://media.example/clip.ogv")));
    b.send(subcommand(CMD_PPT_COMMAND, PPT_OPEN, text(b.presentation)));
    b.journal.calls.clear();
    EXPECT_EQ(b.send(subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, text("https://example.org/"))), OUTCOME_APPLIED);
    // The medium was opened but never played, and is stopped all the same.
    EXPECT_EQ(b.journal.calls, (std::vector<std::string>{"media 3", "slides close", "web open"}));
    EXPECT_TRUE(b.journal.slideShown.empty());
    EXPECT_EQ(b.journal.pageShown, "https://example.org/");
}

// The reply tells why, alone or as the first item of a transaction not applied; the reason goes
// to no other item's refusal.
TEST_F(ContentHostTest, AWebPageThatCannotStartIsRefusedWithTheReasonAndTheScreenStays)
{
    ContentBench b;
    b.send(valueRequest(CMD_MEDIA_OPEN, text("https://media.example/clip.ogv")));
    b.send(subcommand(CMD_PPT_COMMAND, PPT_OPEN, text(b.presentation)));
    // The text must come through to the reply unchanged; it is compared whole further down.
    const QString problem = QStringLiteral("the browser engine needs OpenGL, which this display does not offer");
    b.journal.webProblem = problem;
    b.journal.calls.clear();
    const VLMsg page = subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, text("https://example.org/"));
    const VLMsg reply = b.bench.interpreter.handleRequest(page, kLocal);
    EXPECT_EQ(reply.getInt(FLD_OUTCOME), OUTCOME_COMPONENT_MISSING);
    EXPECT_EQ(readOutcomeReason(reply).toUtf8(), problem.toStdString());
    EXPECT_TRUE(b.journal.calls.empty()) << "neither the media nor the slide show is touched";
    EXPECT_EQ(b.journal.slideShown, b.presentation);
    EXPECT_TRUE(b.journal.pageShown.empty());

    // The cases run one after the other on the same bench, with the slide show still open. In the
    // first the stop is applied and the page is what fails, so its reason is given. In the second
    // the unknown command 0x7777 fails first, and its outcome comes without the page's reason. The
    // last shows that a reason from an earlier request does not linger in the next reply.
    const struct {
        const char* what;
        VLMsg message;
        int outcome;
        std::string reason;
    } cases[] = {
        {"the page in a transaction", transactionOf({subcommand(CMD_MEDIA_COMMAND, MEDIA_STOP), page}),
         OUTCOME_COMPONENT_MISSING, problem.toStdString()},
        {"another refusal first", transactionOf({VLMsg(requestId(0x7777)), page}), OUTCOME_IGNORED, ""},
        {"the slide show closed", subcommand(CMD_PPT_COMMAND, PPT_CLOSE), OUTCOME_APPLIED, ""},
    };
    for (const auto& c : cases) {
        const VLMsg answer = b.bench.interpreter.handleRequest(c.message, kLocal);
        EXPECT_EQ(answer.getInt(FLD_OUTCOME), c.outcome) << c.what;
        EXPECT_EQ(readOutcomeReason(answer).toUtf8(), c.reason) << c.what;
    }
}

// In each row the facts are, in order: running as the superuser, the sandbox switched off, OpenGL
// on offer, and the places to look for the helper. The superuser is refused only while the sandbox
// is on, and one usable helper among several places is enough.
TEST(WebEngineGuard, TheEngineStartsOnlyOffTheSuperuserOrUnsandboxedAndWithItsHelper)
{
    QTemporaryDir dir;
    const QString helper = dir.filePath(QStringLiteral("QtWebEngineProcess"));
    QFile file(helper);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Makes the helper an executable file. The folder in the last row exists and can be entered
    // too, so neither existing nor the execute right is enough by itself.
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const struct {
        const char* what;
        projector::WebEngineFacts facts;
        const char* problem; // a word of the reason; null: none
    } cases[] = {
        {"a normal user", {false, false, true, {helper}}, nullptr},
        {"the superuser", {true, false, true, {helper}}, "superuser"},
        {"the superuser without the sandbox", {true, true, true, {helper}}, nullptr},
        {"no OpenGL", {false, false, false, {helper}}, "OpenGL"},
        {"no helper", {false, false, true, {missing}}, "helper"},
        {"the helper in the second place", {false, false, true, {missing, helper}}, nullptr},
        {"a folder for the helper", {false, false, true, {dir.path()}}, "helper"},
    };
    for (const auto& c : cases) {
        const QString problem = projector::webEngineStartProblem(c.facts);
        // Only a word is looked for, so the sentence may be reworded as long as it still names the
        // cause.
        if (c.problem)
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << c.what << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << c.what << ": " << problem.toStdString();
    }
}

TEST_F(ContentHostTest, PlayClosesTheSlideShowAndCommandsWithoutAPartDoNothing)
{
    ContentBench b;
    // Nothing opened yet: close, next, previous, web close and media stop do nothing and harm
    // nothing (no player is made only to stop).
    for (const VLMsg& message : {subcommand(CMD_PPT_COMMAND, PPT_CLOSE), subcommand(CMD_PPT_COMMAND, PPT_NEXT),
                                 subcommand(CMD_PPT_COMMAND, PPT_PREVIOUS), subcommand(CMD_BROWSER_COMMAND, BROWSER_CLOSE),
                                 subcommand(CMD_MEDIA_COMMAND, MEDIA_STOP, VLValue(int32_t(0)))})
        EXPECT_EQ(b.send(message), OUTCOME_APPLIED);
    EXPECT_TRUE(b.journal.calls.empty());
    b.send(subcommand(CMD_PPT_COMMAND, PPT_OPEN, text(b.presentation)));
    b.journal.calls.clear();
    b.send(VLMsg(requestId(CMD_MEDIA_PLAY)));
    // No medium was opened before, so the play itself has to bring the media part into being. The
    // slide show closes first, or it would still be shown when the medium starts.
    EXPECT_EQ(b.journal.calls, (std::vector<std::string>{"slides close", "media 1"}));
}

// A slide show that fails after its request was answered (its conversion runs on) is told in
// every reply from then on, a status query's and a display settings request's too, until the
// show closes.
TEST_F(ContentHostTest, ASlideShowThatFailedAfterItWasTakenIsToldInEveryReplyUntilItCloses)
{
    ContentBench b;
    EXPECT_FALSE(b.replyTellsShowFailed(subcommand(CMD_PPT_COMMAND, PPT_OPEN, text(b.presentation))));
    // Set only after the open was answered, so that the first reply could not have known of it.
    b.journal.slideFailed = true;
    // Settings without flags would wipe a failure kept only as a flag in the stored status. The
    // reply must tell it even so.
    VLMsg settings(requestId(CMD_SET_SETTINGS));
    DisplayStatus().writeToMsg(settings); // no flags at all
    for (const VLMsg& message : {VLMsg(requestId(CMD_GET_STATUS)), settings, subcommand(CMD_PPT_COMMAND, PPT_NEXT)})
        EXPECT_TRUE(b.replyTellsShowFailed(message)) << commandOf(message.id());
    // The reply to the close itself is already free of the failure, not only the replies after it.
    EXPECT_FALSE(b.replyTellsShowFailed(subcommand(CMD_PPT_COMMAND, PPT_CLOSE)));
    EXPECT_FALSE(b.replyTellsShowFailed(VLMsg(requestId(CMD_GET_STATUS))));
}

// A medium or page that fails, and what a page says, are told in every reply while that content
// is the one opened last, and no longer once it closed (a medium's stop included) or other
// content opened: a failure never outlives its item.
TEST_F(ContentHostTest, WhatTheOpenedContentToldGoesWithItsRepliesUntilItCloses)
{
    ContentBench b;
    // All three texts are planted before anything is opened. What a reply holds therefore depends
    // only on which content the host counts as opened.
    b.journal.mediaFailure = QStringLiteral("not a medium the display can play");
    b.journal.webFailure = QStringLiteral("the page could not be loaded: refused");
    b.journal.webMessage = QStringLiteral("the page said: one");
    // Sends the message as a real request, so a play, stop or close passed in here takes effect as
    // well.
    const auto notes = [&](const VLMsg& message) {
        return readContentNotes(b.bench.interpreter.handleRequest(message, kLocal));
    };
    const VLMsg status(requestId(CMD_GET_STATUS));
    EXPECT_TRUE(notes(status).failure.isEmpty()) << "nothing opened yet";

    b.send(valueRequest(CMD_MEDIA_OPEN, text("https://media.example/clip.ogv")));
    EXPECT_EQ(notes(VLMsg(requestId(CMD_MEDIA_PLAY))).failure, VLString("not a medium the display can play"));
    EXPECT_TRUE(notes(status).message.isEmpty()) << "a medium has no page";
    // The fake still reports its failure after the stop; it is the host that no longer asks or no
    // longer passes it on.
    EXPECT_TRUE(notes(subcommand(CMD_MEDIA_COMMAND, MEDIA_STOP)).failure.isEmpty()) << "stopped, it is done with";

    b.send(subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, text("https://example.org/")));
    ContentNotes told = notes(status);
    EXPECT_EQ(told.failure, VLString("the page could not be loaded: refused"));
    EXPECT_EQ(told.message, VLString("the page said: one"));
    // No close is sent for the page. Opening the slide show alone must end what the page told.
    b.send(subcommand(CMD_PPT_COMMAND, PPT_OPEN, text(b.presentation)));
    told = notes(status);
    EXPECT_TRUE(told.failure.isEmpty()) << "a slide show opened after the page";
    EXPECT_TRUE(told.message.isEmpty());

    // Opening the page again brings its texts back, which makes sure that the close after it has
    // something to take away.
    b.send(subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, text("https://example.org/")));
    EXPECT_FALSE(notes(status).message.isEmpty());
    told = notes(subcommand(CMD_BROWSER_COMMAND, BROWSER_CLOSE));
    EXPECT_TRUE(told.failure.isEmpty());
    EXPECT_TRUE(told.message.isEmpty());
}

TEST_F(ContentHostTest, ACloseThenAnOpenInOneTransactionLeavesTheNewContentShown)
{
    ContentBench b;
    b.send(subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, text("https://example.org/old")));
    // The items must take effect in their order. Were the close carried out after the open, it
    // would clear the page just shown and pageShown would be empty.
    b.send(transactionOf({subcommand(CMD_BROWSER_COMMAND, BROWSER_CLOSE),
                          subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, text("https://example.org/new"))}));
    EXPECT_EQ(b.journal.pageShown, "https://example.org/new");

    // The same for slides, with one file for both shows: the path is there at the end only if the
    // open came last.
    b.send(subcommand(CMD_PPT_COMMAND, PPT_OPEN, text(b.presentation)));
    b.send(transactionOf({subcommand(CMD_PPT_COMMAND, PPT_CLOSE), subcommand(CMD_PPT_COMMAND, PPT_OPEN, text(b.presentation))}));
    EXPECT_EQ(b.journal.slideShown, b.presentation);
}

TEST_F(ContentHostTest, SourcesThatAreNotAllowedAreRefusedBeforeAnyPartSeesThem)
{
    ContentBench b;
    // An existing folder, so what is refused is its being a folder and not a missing path.
    const std::string folder = b.folder.path().toStdString();
    struct Case {
        VLMsg message;
        const char* what;
    };
    // Each source differs from an acceptable one in a single respect where possible. The file
    // behind the remote URL does exist on this machine, for example, so only the foreign host name
    // can be the ground for refusing it.
    const std::vector<Case> cases{
        {valueRequest(CMD_MEDIA_OPEN, text("gst-pipeline: videotestsrc ! autovideosink")), "pipeline URL"},
        {valueRequest(CMD_MEDIA_OPEN, text("appsrc://")), "appsrc"},
        {valueRequest(CMD_MEDIA_OPEN, text(folder)), "a folder"},
        {valueRequest(CMD_MEDIA_OPEN, text(folder + "/missing.ogv")), "a missing file"},
        {valueRequest(CMD_MEDIA_OPEN, text("file://otherhost" + b.presentation)), "a remote file URL"},
        {valueRequest(CMD_MEDIA_OPEN, text("http://")), "no host"},
        {subcommand(CMD_PPT_COMMAND, PPT_OPEN, text(folder)), "slides from a folder"},
        {subcommand(CMD_PPT_COMMAND, PPT_OPEN, text("https://example.org/a.odp")), "slides from a URL"},
        {subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, text("file://" + b.presentation)), "file page"},
        {subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, text("javascript:alert(1)")), "script page"},
        {subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, text("data:text/html,<b>x</b>")), "data page"},
        {subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, text("https://exa mple.org/")), "a space"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.send(c.message), OUTCOME_REFUSED_UNSAFE) << c.what;
    // Checked once after all the cases: not one refused source may have reached a part, not even
    // to stop or close other content.
    EXPECT_TRUE(b.journal.calls.empty());

    for (const std::string& allowed : {b.presentation, "file://" + b.presentation, std::string("rtsp://camera.local/stream"),
                                       std::string("HTTPS://media.example/a.ogv")}) {
        EXPECT_EQ(b.send(valueRequest(CMD_MEDIA_OPEN, text(allowed))), OUTCOME_APPLIED) << allowed;
        // An accepted source reaches the part as it was sent: a file URL is not turned into a
        // path, and an upper-case scheme stays so.
        EXPECT_EQ(b.journal.mediaSource, allowed);
    }
}

TEST(ContentSources, FileUrlsAreDecodedAndOnlyLocal)
{
    // An empty result means that the source is no local file. Percent codes are decoded, so %20
    // becomes a space.
    EXPECT_EQ(projector::localPathOf("file:///tmp/a%20b.ogv"), "/tmp/a b.ogv");
    EXPECT_EQ(projector::localPathOf("file://localhost/tmp/x"), "/tmp/x");
    EXPECT_EQ(projector::localPathOf("file://server/tmp/x"), "");
    // %00 would decode to a zero byte, at which C file functions end a name: they would see /tmp/x
    // and not what was asked for.
    EXPECT_EQ(projector::localPathOf("file:///tmp/x%00.ogv"), "");
    EXPECT_EQ(projector::localPathOf("/plain/path.ogv"), "/plain/path.ogv");
    EXPECT_EQ(projector::localPathOf("rtsp://h/x"), "");
    // Of the about: addresses tried here only the blank page is let through; the scheme alone is
    // not enough.
    EXPECT_TRUE(projector::isAllowedNavigation("about:blank"));
    EXPECT_FALSE(projector::isAllowedNavigation("about:config"));
}

TEST_F(ContentHostTest, TheStatusCarriesTheMediaTimesAsMinutesAndSeconds)
{
    ContentBench b;
    // The times are in milliseconds. 754000 is 754 seconds, which is 12 minutes and 34 seconds.
    // 61999 is cut to 61 seconds and shown as 1:01; rounding would give 1:02. Seconds take two
    // digits, minutes as many as they need.
    b.journal.reading = MediaReading{55, projector::PLAY_STATE_PLAYING, 754000, 61999, true};
    b.send(valueRequest(CMD_MEDIA_OPEN, text("https://media.example/clip.ogv")));
    // A reference to the display's own status, so the checks after the later request see the new
    // values without fetching it again.
    const DisplayStatus& status = b.bench.display.status();
    EXPECT_EQ(status.getMediaDuration(), VLString("12:34"));
    EXPECT_EQ(status.getMediaPosition(), VLString("1:01"));
    EXPECT_EQ(status.getMediaVolume(), 55);
    EXPECT_EQ(status.getMediaPlayState(), 3);

    // A closed medium reports no times.
    b.journal.reading = MediaReading{55, projector::PLAY_STATE_NONE, 0, 0, false};
    // The pause changes nothing in the fake but its journal. It serves as a request after which
    // the status must hold the changed reading.
    b.send(subcommand(CMD_MEDIA_COMMAND, MEDIA_PAUSE));
    EXPECT_EQ(status.getMediaDuration(), VLString());
    EXPECT_EQ(status.getMediaPosition(), VLString());
}
