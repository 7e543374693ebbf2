// A Projector that was away shows exactly what a Projector that never left shows. The whole
// application drives two Projectors of the build on an X server of the test's own: the reference
// stays connected throughout; the returning one sees the same items, then is away while the
// operator makes one or two more live, and comes back, its connection reset by a relay that
// stood between it and the application (which then refused it for a while), or killed and
// started again on its port. Once the application has caught it up, both must report the same
// status, show the same screen, and the operator's previews of both must agree.
//
// Every ordered pair of kinds is driven (both see the first, the second goes live while one is
// away), then seeded sequences of three to five steps whose last one or two go live while it
// is away, then each kind of content made live while the displays are switched off, with On
// before or after the return. The Projectors are started once per case and serve every run of
// it. A run in which the reference itself had to be caught up again is driven again, and a case
// none of whose runs could be judged fails.
#include "endtoend_reference_support.h"
#include "endtoend_support.h"

#include <Presenter/models/displayconfig.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/mediaobjects.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/models/uiimages.h>
#include <Presenter/views/liveview.h>

#include <Trellis/cachedimage.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

using Clock = std::chrono::steady_clock;

// Off and On are the operator's On/Off button: the displays switched off (black, whatever goes
// live meanwhile) and on again (what is live shows). They are driven in runs of their own (see
// ReferenceSwitchedOff), not among the pairs and seeded sequences of kKinds.
enum class Kind {
    Text,
    Song,
    Picture,
    WebPage,
    SlideShow,
    MediumPlaying,
    MediumPaused,
    MediumEnded,
    Logo,
    Black,
    Clear,
    Off,
    On
};
constexpr std::array kKinds = {Kind::Text,      Kind::Song,          Kind::Picture,      Kind::WebPage,
                               Kind::SlideShow, Kind::MediumPlaying, Kind::MediumPaused, Kind::MediumEnded,
                               Kind::Logo,      Kind::Black,         Kind::Clear};

const char* nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Text: return "text";
    case Kind::Song: return "song verse";
    case Kind::Picture: return "picture";
    case Kind::WebPage: return "web page";
    case Kind::SlideShow: return "slide show";
    case Kind::MediumPlaying: return "medium playing";
    case Kind::MediumPaused: return "medium paused";
    case Kind::MediumEnded: return "medium played to its end";
    case Kind::Logo: return "logo";
    case Kind::Black: return "Black";
    case Kind::Clear: return "Clear";
    case Kind::Off: return "Off";
    case Kind::On: return "On";
    }
    return "?";
}

// How the returning Projector is away: its connection reset (the relay cuts it and refuses the
// application until let through), or the program killed (SIGKILL) and started again blank.
enum class Away { Reset, Restart };

const char* nameOf(Away away) { return away == Away::Reset ? "reset" : "restart"; }

// The picture's format has a page colour of its own (teal, 0x00BBGGRR), which differs from the
// song format's; the picture is narrower than the window, so its page shows on either side.
constexpr Color kPicturePage = 0x808000;
const QColor kWebPageColour(0xFF, 0x80, 0x00);
// The test's clip: ten minutes of one yellow picture, so that every frame of it is the same.
const QColor kMediumColour(0xFF, 0xFF, 0x00);
// The clip played to its end: one second of one blue picture, which its end keeps shown.
const QColor kShortMediumColour(0x00, 0x00, 0xFF);

// The play states a Projector reports (its media player's): 0 none (nothing opened), 1 stopped,
// 2 paused, 3 playing, 10 ready (opened, not started).
constexpr int32_t kStopped = 1, kPaused = 2, kPlaying = 3, kReady = 10;

// None, stopped and ready all show no video (opening a medium sets its source only; playing
// shows it): one Projector that played a medium and stopped it and another started since that
// never opened it show the same. A medium stopped at its end keeps its last picture shown,
// which the screens compare.
bool showsNoVideo(int32_t state) { return state == 0 || state == kStopped || state == kReady; }

// What one Projector reports and shows, and the operator's preview of it.
struct Seen {
    bool statusRead = false;
    DisplayStatus status;
    std::vector<QColor> screen;  // 8 x 6 points of its window; empty when not read
    std::vector<QColor> preview; // 8 x 6 points of the preview; empty when it has no picture
};

std::vector<QColor> samplePicture(const QImage& picture)
{
    std::vector<QColor> colours;
    if (picture.width() < 8 || picture.height() < 6)
        return colours;
    const QRect inner = picture.rect().adjusted(2, 2, -2, -2);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 8; ++column)
            colours.push_back(picture.pixelColor(inner.x() + column * (inner.width() - 1) / 7,
                                                 inner.y() + row * (inner.height() - 1) / 5));
    return colours;
}

std::string hex(uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

std::string colourName(beamcore::Color color) { return fromDisplayColor(color).name().toStdString(); }

// The points of two samplings that differ; an empty text when they agree.
std::string pointsDiffer(const char* what, const std::vector<QColor>& reference, const std::vector<QColor>& returning)
{
    if (reference.empty() && returning.empty())
        return {};
    if (reference.size() != returning.size())
        return std::string(what) + (reference.empty() ? " of the reference not read; " : " of the returning not read; ");
    int differing = 0;
    std::string first;
    for (size_t i = 0; i < reference.size(); ++i) {
        if (near(reference[i], returning[i]))
            continue;
        if (differing++ == 0)
            first = " (point " + std::to_string(i) + ": " + reference[i].name().toStdString() + " / "
                    + returning[i].name().toStdString() + ")";
    }
    if (differing == 0)
        return {};
    return std::string(what) + " " + std::to_string(differing) + "/" + std::to_string(reference.size())
           + " points differ" + first + "; ";
}

/* What the returning Projector shows differently from the reference, reference value first; an
 * empty text when they agree. Compared is what describes what is shown: the body text, the
 * flags (black, frozen, off, a slide show that failed), the page colour, whether a medium shows
 * and, where it does, its play state and volume (not its position: the two did not start it at
 * the same moment), the body text's font and colour where there is text; the screen and the
 * preview point for point. The status's identity (name, size) and the default transition,
 * which no screen shows, are left out. */
std::string differences(const Seen& reference, const Seen& returning)
{
    std::string text;
    if (!reference.statusRead || !returning.statusRead) {
        text += !reference.statusRead ? "status of the reference not read; " : "status of the returning not read; ";
    } else {
        const DisplayStatus& a = reference.status;
        const DisplayStatus& b = returning.status;
        if (a.text() != b.text())
            text += "text \"" + a.text().toUtf8() + "\" / \"" + b.text().toUtf8() + "\"; ";
        if (a.flags() != b.flags())
            text += "flags " + hex(a.flags()) + " / " + hex(b.flags()) + "; ";
        if (a.colorPageBackground() != b.colorPageBackground())
            text += "page " + colourName(a.colorPageBackground()) + " / " + colourName(b.colorPageBackground()) + "; ";
        // The volume is read from a medium's player: a Projector that never opened one reports 0,
        // which no screen shows. The length is left out as the position is: the media backend
        // learns an Ogg clip's length only at times (a Projector that opened the clip and played
        // it at once went on reporting 0:00 while it played).
        const int32_t stateA = a.getMediaPlayState(), stateB = b.getMediaPlayState();
        if (!(showsNoVideo(stateA) && showsNoVideo(stateB))) {
            if (stateA != stateB)
                text += "play state " + std::to_string(stateA) + " / " + std::to_string(stateB) + "; ";
            else if (a.getMediaVolume() != b.getMediaVolume())
                text += "volume " + std::to_string(a.getMediaVolume()) + " / " + std::to_string(b.getMediaVolume()) + "; ";
        }
        if (!a.text().isEmpty() && a.text() == b.text()) {
            if (a.displayFont(REGION_BODY) != b.displayFont(REGION_BODY))
                text += "body font " + a.displayFont(REGION_BODY).toXmlString().toUtf8() + " / "
                        + b.displayFont(REGION_BODY).toXmlString().toUtf8() + "; ";
        }
    }
    text += pointsDiffer("screen", reference.screen, returning.screen);
    text += pointsDiffer("preview", reference.preview, returning.preview);
    return text;
}

// A short account of what one Projector shows, for a failure's message.
std::string summary(const Seen& seen)
{
    std::string text = "text \"" + seen.status.text().toUtf8() + "\" flags " + hex(seen.status.flags()) + " page "
                       + colourName(seen.status.colorPageBackground()) + " play state "
                       + std::to_string(seen.status.getMediaPlayState());
    if (seen.screen.size() == 48)
        text += ", corner " + seen.screen[0].name().toStdString() + " centre " + seen.screen[27].name().toStdString();
    if (seen.preview.size() == 48)
        text += ", preview corner " + seen.preview[0].name().toStdString() + " centre "
                + seen.preview[27].name().toStdString();
    return text;
}

// The centre of the window: four points around it.
bool centreIs(const std::vector<QColor>& samples, const QColor& colour)
{
    return samples.size() == 48 && near(samples[19], colour) && near(samples[20], colour) && near(samples[27], colour)
           && near(samples[28], colour);
}

bool mostlyIs(const std::vector<QColor>& samples, const QColor& colour)
{
    const auto count = std::count_if(samples.begin(), samples.end(), [&](const QColor& c) { return near(c, colour); });
    return samples.size() == 48 && count >= 44;
}

// One projector of the test: the program, its window's place, the application's display of it,
// and a reading client of the test's own.
struct Screen {
    std::unique_ptr<ProjectorProcess> program;
    QRect area;
    RemoteDisplayRef display;
    std::unique_ptr<Beamlink> reader;
    std::unique_ptr<ResettingRelay> relay;
};

class LiveReference : public PresenterEndToEnd {
protected:
    static constexpr int kPollMs = 250;
    // How long the returning Projector must stay unchanged, with its display idle, before a
    // difference is taken as what it keeps showing: twice as long as the reference took to show
    // the same (a slide show's conversion, a web page's engine, on a loaded machine), and no
    // less than kQuiet.
    static constexpr auto kQuiet = std::chrono::seconds(8);
    // A Projector started again starts its browser engine and media backend afresh, for the
    // catch-up and for the next run's first steps, which the reference, long warm, did in no
    // time: where the returning one is started again it is given at least this long.
    static constexpr auto kFreshQuiet = std::chrono::seconds(30);
    // A web page is painted by the browser engine's own processes, after the display reported
    // its job done: on a loaded machine a returning Projector's first paint of it, after its
    // catch-up, can take far longer than the reference's did, so it is given as long as a fresh
    // start.
    static constexpr auto kWebPageQuiet = kFreshQuiet;
    // Every conversion of a slide show starts the office suite cold, in a profile of its own,
    // and on a loaded machine one can take several times as long as the one before it: a run
    // with a slide show waits for the returning Projector's as long as its converter may take
    // (the converter's time limit), after which it shows the show or says that it failed.
    static constexpr auto kConversionQuiet = std::chrono::seconds(120);
    static constexpr int kJudgeLimitMs = 120000;

    // The X server, the web page's server, both Projectors, the application with both as its
    // displays, and the playlist: a text, a song, the picture, the web page, the slide show and
    // the medium; each Projector has played the medium once (see warmUpMedia). A fatal failure
    // or a skip when something could not be had.
    void startAll(Away away)
    {
        m_away = away;
        ASSERT_TRUE(runtime.isValid());
        if (!m_server.start())
            GTEST_SKIP() << "no X server could be started (Xvfb)";
        m_page = std::make_unique<PageServer>("<!DOCTYPE html><html><head><title>Notices</title></head>"
                                              "<body style=\"margin:0;background:"
                                              + kWebPageColour.name().toStdString() + "\"></body></html>");
        ASSERT_NE(m_page->port(), 0);
        const std::string folder = runtime.path().toStdString();
        // Side by side on the screen, each with a cache folder of its own.
        const char* const names[] = {"reference", "returning"};
        const QRect areas[] = {QRect(0, 0, 320, 240), QRect(400, 0, 320, 240)};
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> environment =
                projectorEnvironmentWithBrowserOn(m_server, folder + "/" + names[i]);
            ASSERT_TRUE(provideSlideConverter(runtime, environment));
            const QRect& area = areas[i];
            const std::string rect = std::to_string(area.top()) + "," + std::to_string(area.left()) + ","
                                     + std::to_string(area.bottom() + 1) + "," + std::to_string(area.right() + 1);
            m_screens[i].area = area;
            m_screens[i].program =
                std::make_unique<ProjectorProcess>(folder, std::vector<std::string>{"--rect", rect}, environment);
        }
        Presenter& app = start();
        ASSERT_TRUE(app.initialised());
        m_app = &app;
        // Only the away steps may part a display from its Projector: one whose window thread is
        // busy for long on a loaded machine (the browser engine's start, a conversion) is waited
        // for, not given up. A reset or a killed program is noticed at once all the same.
        app.displays().setDisplayTimeouts(10000, 120000);
        for (Screen& screen : m_screens) {
            ASSERT_TRUE(screen.program->started());
            ASSERT_TRUE(screen.program->waitUntilListening()) << "a projector never listened";
        }
        // The reference is reached through a relay as well, which is never cut: its count of
        // connections tells whether the reference itself was ever caught up again (a reply that
        // took too long on a loaded machine), which would make it no reference.
        for (Screen* screen : {&reference(), &returning()}) {
            if (screen == &returning() && away == Away::Restart)
                break;
            screen->relay = std::make_unique<ResettingRelay>(screen->program->port());
            ASSERT_NE(screen->relay->port(), 0);
        }
        addDisplay(reference(), reference().relay->port());
        ASSERT_FALSE(HasFatalFailure());
        addDisplay(returning(), away == Away::Reset ? returning().relay->port() : returning().program->port());
        ASSERT_FALSE(HasFatalFailure());
        // Each display is caught up once connected (with nothing live yet); that is over before
        // the first step, so that it cannot come after it.
        ASSERT_TRUE(desktop::processEventsUntil(
            [&] {
                return std::all_of(m_screens.begin(), m_screens.end(), [](const Screen& screen) {
                    return screen.display->jobsDone() > 0 && screen.display->waitsWithAllJobsDone();
                });
            },
            kDeadlineMs));
        fillPlaylist();
        ASSERT_FALSE(HasFatalFailure());
        warmUpMedia();
    }

    // The test's own reading client of a Projector, or null when it could not connect. It waits
    // for a reply as long as the displays do: a Projector's window thread, which answers, may be
    // held for long on a loaded machine, and a reader that gave up would read as a difference.
    static std::unique_ptr<Beamlink> readerOf(uint16_t port)
    {
        auto reader = std::make_unique<Beamlink>();
        reader->setReplyTimeoutMs(kJudgeLimitMs);
        if (!reader->connect(VLString("127.0.0.1"), port))
            return nullptr;
        return reader;
    }

    void addDisplay(Screen& screen, int port)
    {
        screen.display = m_app->displays().add(LocalProjectors::localConnection(port), true);
        ASSERT_NE(screen.display, nullptr);
        ASSERT_TRUE(desktop::processEventsUntil([&] { return screen.display->rowSnapshot()->connected; }, kDeadlineMs))
            << "the display never connected";
        screen.reader = readerOf(screen.program->port());
        ASSERT_NE(screen.reader, nullptr);
    }

    void fillPlaylist()
    {
        Presenter& app = *m_app;
        // No fades: what is judged is where each step ends, and a fade of seconds on every Black,
        // Clear, logo and picture would only make each step longer.
        for (int which : {kTransitionBlackout, kTransitionClearText, kTransitionLogo, kTransitionImages})
            app.displayConfig().setTransition(which, DisplayTransition(0, 0));
        PlaylistItemRef text = PlaylistItem::create();
        ASSERT_TRUE(text->buildFromText(kFormatText, VLString("Notice"), VLString("Coffee after the service"), {}, {}));
        PlaylistItemRef song = PlaylistItem::create();
        ASSERT_TRUE(song->buildFromSong(makeSong("Evening", "", "", {{0, {"Now the day is over"}}})));

        DisplayFormat pictureFormat = app.displayConfig().format(kFormatImage);
        pictureFormat.font.colorBackground(kPicturePage);
        ASSERT_NE(kPicturePage, app.displayConfig().format(kFormatSong).pageColor());
        app.displayConfig().setFormat(kFormatImage, pictureFormat);
        const QString pictureFile = runtime.filePath(QStringLiteral("narrow.png"));
        QImage narrow(120, 240, QImage::Format_RGB32);
        narrow.fill(Qt::green);
        ASSERT_TRUE(narrow.save(pictureFile));
        PlaylistItemRef picture = PlaylistItem::create();
        ASSERT_TRUE(picture->buildFromImage(theImageMgr.findOrCreate(VLString(pictureFile.toStdString()))));

        PlaylistItemRef page = PlaylistItem::create();
        ASSERT_TRUE(page->buildFromUrl(app.fileTypes(),
                                       VLString("http://127.0.0.1:" + std::to_string(m_page->port()) + "/")));
        const QString talk = runtime.filePath(QStringLiteral("talk.pptx"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_TEST_DATA_DIR "/twoslides.pptx"), talk));
        PlaylistItemRef show = PlaylistItem::create();
        ASSERT_TRUE(show->buildFromFile(app.fileTypes(), VLString(talk.toStdString())));
        // Under a name the Presenter takes for a video.
        const QString clip = runtime.filePath(QStringLiteral("yellow.avi"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_TEST_DATA_DIR "/yellow.ogv"), clip));
        PlaylistItemRef medium = PlaylistItem::create();
        ASSERT_TRUE(medium->buildFromFile(app.fileTypes(), VLString(clip.toStdString())));
        const QString shortClip = runtime.filePath(QStringLiteral("blue.avi"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PROJECTOR_TEST_DATA_DIR "/clip.ogv"), shortClip));
        PlaylistItemRef shortMedium = PlaylistItem::create();
        ASSERT_TRUE(shortMedium->buildFromFile(app.fileTypes(), VLString(shortClip.toStdString())));

        for (const PlaylistItemRef& item : {text, song, picture, page, show, medium, shortMedium})
            app.playlistView()->addItem(item, AddedRow::Selected);

        // A logo of the test's own: the one stored in the settings may name a file that an
        // earlier test of the same process made and has removed since.
        const QString logoFile = runtime.filePath(QStringLiteral("logo.png"));
        QImage logoPicture(160, 120, QImage::Format_RGB32);
        logoPicture.fill(QColor(240, 140, 20));
        ASSERT_TRUE(logoPicture.save(logoFile));
        ASSERT_TRUE(app.displayConfig().setLogo(VLString(logoFile.toStdString())));
        // The logo's picture is prepared beside the work.
        ASSERT_TRUE(desktop::processEventsUntil([&] { return !app.displayConfig().logo()->pending(); }, 60000));
        const CachedImageRef& logo = app.displayConfig().logo();
        ASSERT_TRUE(logo && logo->isLoaded());
        m_logoCorner = logoPicture.pixelColor(2, 2);
    }

    // The browser engine's first start, the slowest of all, and the media backend's are had
    // before the first step, so that a step's time tells what the step took.
    void warmUpMedia()
    {
        const auto onBoth = [&](const QColor& colour) {
            desktop::processEventsUntil(
                [&] {
                    return std::all_of(m_screens.begin(), m_screens.end(), [&](const Screen& screen) {
                        return mostlyIs(ScreenSamples(m_server.display(), screen.area).take(), colour);
                    });
                },
                kDeadlineMs);
        };
        makeLive(Kind::WebPage);
        onBoth(kWebPageColour);
        makeLive(Kind::MediumPlaying);
        onBoth(kMediumColour);
        makeLive(Kind::Black);
    }

    // Exit: the application shuts both Projectors down, and they end by themselves.
    void endAll()
    {
        for (Screen& screen : m_screens)
            screen.reader.reset();
        m_app->ExitInstance();
        for (Screen& screen : m_screens)
            EXPECT_TRUE(screen.program->waitForEnd()) << "a projector outlived the application";
    }

    Screen& reference() { return m_screens[0]; }
    Screen& returning() { return m_screens[1]; }

    // The operator makes the kind live, as from the playlist (F9, then Space for the first
    // section), the Black, Clear and Logo commands, and the live view's Play and Pause buttons.
    // The short clip is played to its end; once there, Play plays it again, to its end again.
    void makeLive(Kind kind)
    {
        enum Row { kText, kSong, kPicture, kWebPage, kSlideShow, kMedium, kShortMedium };
        Presenter& app = *m_app;
        switch (kind) {
        case Kind::Text: stepOnto(app, kText); break;
        case Kind::Song: stepOnto(app, kSong); break;
        case Kind::Picture: stepOnto(app, kPicture); break;
        case Kind::WebPage: stepOnto(app, kWebPage); break;
        case Kind::SlideShow: stepOnto(app, kSlideShow); break;
        case Kind::MediumPlaying:
            if (m_live == Kind::MediumPaused) {
                clickMediaButton(kImagePlay);
            } else if (m_live == Kind::MediumPlaying) {
                stepOnto(app, kMedium);
            } else {
                stepOnto(app, kMedium);
                clickMediaButton(kImagePlay);
            }
            break;
        case Kind::MediumPaused:
            if (m_live == Kind::MediumPlaying) {
                clickMediaButton(kImagePause);
            } else if (m_live == Kind::MediumPaused) {
                stepOnto(app, kMedium);
            } else {
                stepOnto(app, kMedium);
                clickMediaButton(kImagePlay);
                clickMediaButton(kImagePause);
            }
            break;
        case Kind::MediumEnded:
            // Ended, Play shows once a display told the application so (at its next status check).
            if (m_live != Kind::MediumEnded)
                stepOnto(app, kShortMedium);
            else
                desktop::processEventsUntil([&] { return app.mediaState() == kMediaEnded; }, kDeadlineMs);
            clickMediaButton(kImagePlay);
            break;
        case Kind::Logo: app.onCommand(19); break;
        case Kind::Black: app.onCommand(17); break;
        case Kind::Clear: app.onCommand(18); break;
        case Kind::Off:
        case Kind::On:
            // The button switches: pressed only when the displays are not as asked already.
            if (m_active != (kind == Kind::On))
                app.onCommand(20);
            m_active = kind == Kind::On;
            return; // what is live stays live
        }
        m_live = kind;
    }

    // A click on the live medium's button, where the live view draws it with the state the
    // application has now.
    void clickMediaButton(int image)
    {
        auto* live = dynamic_cast<CurrentItemView*>(m_app->liveView());
        ASSERT_NE(live, nullptr);
        ASSERT_TRUE(live->item() && !live->item()->objects().empty());
        if (live->width() < 400)
            live->resize(400, std::max(live->height(), 100));
        live->grab();
        const auto& bar = static_cast<const ControlBarDisplayObject&>(*live->item()->objects().front());
        for (const auto& [rect, id] : bar.buttons()) {
            if (id == image) {
                live->leftButton(QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
                return;
            }
        }
        ADD_FAILURE() << "the live view shows no enabled button " << image;
    }

    Seen look(Screen& screen)
    {
        Seen seen;
        if (screen.reader && !screen.reader->getDisplayStatus(seen.status, true)) {
            // A long wait (or a restart) may have ended the reader's connection.
            screen.reader = readerOf(screen.program->port());
        }
        seen.statusRead = screen.reader && screen.reader->getDisplayStatus(seen.status, true);
        seen.screen = ScreenSamples(m_server.display(), screen.area).take();
        const auto row = screen.display->rowSnapshot();
        if (row->preview)
            seen.preview = samplePicture(row->preview->backBuffer().getImage());
        return seen;
    }

    // What the kind shows on the reference, where the test knows what that looks like. Switched
    // off, the displays show black, and so do their previews, whatever goes live meanwhile; what
    // went live says so in the status (a medium goes on playing, a text is there); On shows what
    // is live.
    bool looksLike(Kind kind, const Seen& seen) const
    {
        const std::vector<QColor>& s = seen.screen;
        if (!seen.statusRead || s.size() != 48)
            return false;
        const DisplayStatus& status = seen.status;
        if (status.isFlagSet(DS_INACTIVE) == m_active)
            return false;
        if (kind == Kind::On)
            kind = m_live;
        if (!m_active) {
            if (!showsBlack(s) || (!seen.preview.empty() && !showsBlack(seen.preview)))
                return false;
            switch (kind) {
            case Kind::Text:
            case Kind::Song: return !status.text().isEmpty();
            case Kind::MediumPlaying: return status.getMediaPlayState() == kPlaying;
            case Kind::MediumPaused: return status.getMediaPlayState() == kPaused;
            case Kind::MediumEnded: return status.getMediaPlayState() == kStopped;
            default: return true;
            }
        }
        const bool black = status.isFlagSet(DS_BLACK);
        const QColor page = fromDisplayColor(status.colorPageBackground());
        switch (kind) {
        case Kind::Text:
        case Kind::Song: return !black && !status.text().isEmpty() && !near(page, Qt::black) && showsPage(s, page);
        case Kind::Picture:
            return !black && centreIs(s, Qt::green) && showsPage(s, fromDisplayColor(kPicturePage));
        case Kind::WebPage: return !black && mostlyIs(s, kWebPageColour);
        case Kind::SlideShow: return !black && showsSlide(s);
        case Kind::MediumPlaying:
            return !black && status.getMediaPlayState() == kPlaying && mostlyIs(s, kMediumColour);
        case Kind::MediumPaused:
            return !black && status.getMediaPlayState() == kPaused && mostlyIs(s, kMediumColour);
        // Stopped at its end, its last picture shown.
        case Kind::MediumEnded:
            return !black && status.getMediaPlayState() == kStopped && mostlyIs(s, kShortMediumColour);
        case Kind::Logo: return !black && near(s[0], m_logoCorner) && near(s[47], m_logoCorner);
        case Kind::Black: return black && showsBlack(s);
        // Clear empties the texts and leaves the rest, black too.
        case Kind::Clear: return status.text().isEmpty();
        // On shows what is live (above); Off is judged above.
        case Kind::Off:
        case Kind::On: return false;
        }
        return false;
    }

    // Runs the window thread until the reference's display has done every job and its Projector
    // shows what the kind shows, the same three times over. False (with the last look) when not;
    // either way the quiet time of the next comparison follows from how long it took.
    bool settleReference(Kind kind, std::string& last)
    {
        const auto began = Clock::now();
        Seen previous;
        int steady = 0;
        auto due = Clock::now();
        const bool settled = desktop::processEventsUntil(
            [&] {
                if (Clock::now() < due)
                    return false;
                due = Clock::now() + std::chrono::milliseconds(kPollMs);
                const bool idle = reference().display->allJobsDone();
                const Seen seen = look(reference());
                const bool shows = idle && looksLike(kind, seen);
                steady = shows && differences(previous, seen).empty() ? steady + 1 : 0;
                previous = seen;
                last = describe(seen.screen) + " text \"" + seen.status.text().toUtf8() + "\" flags "
                       + hex(seen.status.flags()) + " play state " + std::to_string(seen.status.getMediaPlayState());
                return steady >= 3;
            },
            kJudgeLimitMs);
        m_quiet = std::max<Clock::duration>(kQuiet, 2 * (Clock::now() - began));
        return settled;
    }

    // Runs the window thread until the returning Projector shows what the reference shows, the
    // same three times over; or until, differing, it has stayed as it is for m_quiet (see
    // kFreshQuiet) with its display connected and idle and both statuses read, which is then what
    // it keeps showing. Its display counts as idle only once it has done more jobs than
    // jobsBefore (its catch-up, which may come a moment after it connected). Empty when they
    // agree, else what differs.
    std::string compareScreens(uint64_t jobsBefore)
    {
        Clock::duration quiet = m_away == Away::Restart ? std::max<Clock::duration>(m_quiet, kFreshQuiet) : m_quiet;
        if (m_convertsSlides)
            quiet = std::max<Clock::duration>(quiet, kConversionQuiet);
        if (m_live == Kind::WebPage)
            quiet = std::max<Clock::duration>(quiet, kWebPageQuiet);
        std::string differing = "the returning display never connected";
        Seen previousReturning, lastReference;
        int agreeing = 0;
        auto quietSince = Clock::now();
        auto due = Clock::now();
        desktop::processEventsUntil(
            [&] {
                if (Clock::now() < due)
                    return false;
                due = Clock::now() + std::chrono::milliseconds(kPollMs);
                const auto row = returning().display->rowSnapshot();
                // Every job done. A display's own status checks of its idle projector may run
                // meanwhile: on a loaded machine they take long enough to overlap most looks.
                const bool idle = row->connected && returning().display->jobsDone() > jobsBefore
                                  && returning().display->allJobsDone() && reference().display->allJobsDone();
                if (!row->connected) {
                    quietSince = Clock::now();
                    return false;
                }
                const Seen other = look(returning());
                lastReference = look(reference());
                differing = differences(lastReference, other);
                agreeing = idle && differing.empty() ? agreeing + 1 : 0;
                if (agreeing >= 3)
                    return true;
                // A status that could not be read says nothing of what either keeps showing.
                const bool read = other.statusRead && lastReference.statusRead;
                if (!idle || !read || !differences(previousReturning, other).empty())
                    quietSince = Clock::now();
                previousReturning = other;
                // Ends on what the returning one keeps showing only while it differs: a look that
                // agrees goes on to be seen three times.
                return agreeing == 0 && Clock::now() - quietSince > quiet;
            },
            kJudgeLimitMs);
        if (agreeing >= 3)
            return {};
        return differing + "[reference: " + summary(lastReference) + "; returning: " + summary(previousReturning) + "]";
    }

    void goAway()
    {
        if (m_away == Away::Reset)
            returning().relay->cut();
        else
            ASSERT_EQ(::kill(returning().program->pid(), SIGKILL), 0);
        ASSERT_TRUE(
            desktop::processEventsUntil([&] { return !returning().display->rowSnapshot()->connected; }, kDeadlineMs))
            << "the application never noticed the returning projector go";
    }

    // Once the application has given up every job for the returning Projector, it answers
    // again: through the relay, or as a program started again blank on its port.
    void comeBack()
    {
        const RemoteDisplayRef& display = returning().display;
        ASSERT_TRUE(desktop::processEventsUntil(
            [&] { return display->waitsWithAllJobsDone() && !display->rowSnapshot()->connected; }, kJudgeLimitMs))
            << "the returning display never settled while away";
        m_jobsBeforeBack = display->jobsDone();
        if (m_away == Away::Reset) {
            returning().relay->letThrough();
        } else {
            ProjectorProcess& program = *returning().program;
            const uint16_t port = program.port();
            ASSERT_TRUE(program.killAndRestart());
            ASSERT_TRUE(program.waitUntilListening()) << "the returning projector never listened again";
            ASSERT_EQ(program.port(), port) << "its port was taken meanwhile";
            returning().reader = readerOf(port);
            ASSERT_NE(returning().reader, nullptr);
        }
    }

    // Both see the steps (the last must show the same on both), then the returning one is away
    // for the away steps and comes back: empty when it then shows what the reference shows,
    // else what went wrong.
    std::string drive(const std::vector<Kind>& shared, const std::vector<Kind>& whileAway)
    {
        std::string last;
        const auto isSlideShow = [](Kind kind) { return kind == Kind::SlideShow; };
        m_convertsSlides = std::any_of(shared.begin(), shared.end(), isSlideShow)
                           || std::any_of(whileAway.begin(), whileAway.end(), isSlideShow);
        for (Kind kind : shared) {
            makeLive(kind);
            if (!settleReference(kind, last))
                return std::string("the reference never showed ") + nameOf(kind) + ": " + last;
        }
        if (const std::string before = compareScreens(0); !before.empty())
            return "differed already before going away: " + before;
        goAway();
        if (HasFatalFailure())
            return "could not go away";
        std::string unsettled;
        for (Kind kind : whileAway) {
            makeLive(kind);
            if (unsettled.empty() && !settleReference(kind, last))
                unsettled = std::string("the reference never showed ") + nameOf(kind) + ": " + last;
        }
        // Back in any case, so that the next run starts with both connected.
        comeBack();
        if (HasFatalFailure())
            return "could not come back";
        const std::string outcome = compareScreens(m_jobsBeforeBack);
        return unsettled.empty() ? outcome : unsettled;
    }

    // A step list as the report names it.
    static std::string named(const std::vector<Kind>& shared, const std::vector<Kind>& whileAway)
    {
        std::string text;
        for (Kind kind : shared)
            text += std::string(text.empty() ? "" : " → ") + nameOf(kind);
        text += " → away:";
        for (size_t i = 0; i < whileAway.size(); ++i)
            text += std::string(i == 0 ? " " : ", ") + nameOf(whileAway[i]);
        return text;
    }

    // Drives one run, reports it with its time and records a failure for it. A reference that
    // was itself caught up again (a reply that took too long on a loaded machine) is no longer
    // one that never left: that attempt is told, with what the two showed, and not judged, and
    // the run is driven again, at most kAttempts times in all.
    static constexpr int kAttempts = 3;
    void run(const std::vector<Kind>& shared, const std::vector<Kind>& whileAway)
    {
        const std::string label = named(shared, whileAway) + " (" + nameOf(m_away) + ")";
        for (int attempt = 1; attempt <= kAttempts && !HasFatalFailure(); ++attempt) {
            const auto began = Clock::now();
            const uint64_t connections = reference().relay->connections();
            const std::string outcome = drive(shared, whileAway);
            const auto seconds =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count() / 1000.0;
            if (reference().relay->connections() != connections) {
                std::cout << "[ reference ] " << label << ": NOT JUDGED (attempt " << attempt << " of " << kAttempts
                          << "), the reference itself was caught up again"
                          << (outcome.empty() ? "" : "; they differ: " + outcome) << " (" << seconds << " s)"
                          << std::endl;
                continue;
            }
            ++m_judged;
            std::cout << "[ reference ] " << label << ": " << (outcome.empty() ? "same" : "DIFFERS: " + outcome)
                      << " (" << seconds << " s)" << std::endl;
            EXPECT_TRUE(outcome.empty()) << label << ": " << outcome;
            return;
        }
    }

    // One case: all started with the form of away, its runs driven (run, once or more), all
    // ended, and its time told. A case whose every run went unjudged has shown nothing: it fails.
    void driveCase(Away away, const std::function<void()>& runs)
    {
        const auto began = Clock::now();
        startAll(away);
        if (HasFatalFailure() || IsSkipped())
            return;
        runs();
        if (!HasFatalFailure()) {
            EXPECT_GT(m_judged, 0) << "no run of this case was judged: in every attempt of every run the reference "
                                      "itself was caught up again, so nothing was compared with one that never left";
        }
        endAll();
        std::cout << "[ reference ] case took "
                  << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began).count() << " s"
                  << std::endl;
    }

    projectortest::XServer m_server;
    std::unique_ptr<PageServer> m_page;
    std::array<Screen, 2> m_screens;
    Presenter* m_app = nullptr;
    Away m_away = Away::Reset;
    Kind m_live = Kind::Clear;
    bool m_active = true; // the On/Off button's state: the displays are on
    int m_judged = 0;     // the runs of this case that were judged
    uint64_t m_jobsBeforeBack = 0;
    Clock::duration m_quiet = kQuiet; // see kQuiet
    bool m_convertsSlides = false;    // the run shows a slide show (see kConversionQuiet)
    QColor m_logoCorner;
};

// Every second kind after one first kind, with one form of away.
struct PairCase {
    Kind first;
    Away away;
};

void PrintTo(const PairCase& c, std::ostream* out) { *out << nameOf(c.first) << " first, " << nameOf(c.away); }

class ReferencePairs : public LiveReference, public ::testing::WithParamInterface<PairCase> {};

TEST_P(ReferencePairs, AReturningProjectorShowsWhatTheReferenceShows)
{
    driveCase(GetParam().away, [&] {
        for (Kind second : kKinds) {
            run({GetParam().first}, {second});
            if (HasFatalFailure())
                break;
        }
    });
}

std::vector<PairCase> pairCases()
{
    std::vector<PairCase> cases;
    for (Kind first : kKinds)
        cases.push_back({first, Away::Reset});
    // A program killed and started again comes back blank, which a reset leaves as it was: a
    // sample of first kinds whose leftovers differ most.
    for (Kind first : {Kind::Picture, Kind::WebPage, Kind::MediumPaused, Kind::Black})
        cases.push_back({first, Away::Restart});
    return cases;
}

std::string caseName(std::string name)
{
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKindFirst, ReferencePairs, ::testing::ValuesIn(pairCases()),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             return caseName(std::string(nameOf(info.param.first)) + "_" + nameOf(info.param.away));
                         });

// Seeded sequences of three to five steps whose last one or two go live while away.
struct SequenceCase {
    uint32_t seed;
    Away away;
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << "seed " << c.seed << ", " << nameOf(c.away); }

class ReferenceSequences : public LiveReference, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ReferenceSequences, AReturningProjectorShowsWhatTheReferenceShows)
{
    driveCase(GetParam().away, [&] {
        std::mt19937 random(GetParam().seed);
        for (int sequence = 0; sequence < 3 && !HasFatalFailure(); ++sequence) {
            const size_t length = 3 + random() % 3, away = 1 + random() % 2;
            std::vector<Kind> shared, whileAway;
            for (size_t step = 0; step < length; ++step)
                (step < length - away ? shared : whileAway).push_back(kKinds[random() % kKinds.size()]);
            run(shared, whileAway);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Seeded, ReferenceSequences,
                         ::testing::Values(SequenceCase{1, Away::Reset}, SequenceCase{2, Away::Reset},
                                           SequenceCase{3, Away::Restart}, SequenceCase{4, Away::Restart}),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) {
                             return "seed" + std::to_string(info.param.seed) + "_" + nameOf(info.param.away);
                         });

// Switched off, the displays show black whatever content goes live meanwhile, and On shows it:
// for each kind of content, Off and then the content while away, the content and On while away,
// and On while away after both saw the content under Off.
struct SwitchedOffCase {
    Kind content;
    Away away;
};

void PrintTo(const SwitchedOffCase& c, std::ostream* out) { *out << nameOf(c.content) << ", " << nameOf(c.away); }

class ReferenceSwitchedOff : public LiveReference, public ::testing::WithParamInterface<SwitchedOffCase> {};

TEST_P(ReferenceSwitchedOff, AReturningProjectorShowsWhatTheReferenceShows)
{
    driveCase(GetParam().away, [&] {
        // Shown once on both first, so that under Off it opens at once (the slide show's
        // conversion kept, the page's engine warm): a screen that shows it then cannot pass for
        // black.
        const Kind content = GetParam().content;
        makeLive(content);
        ASSERT_TRUE(desktop::processEventsUntil(
            [&] {
                return std::all_of(m_screens.begin(), m_screens.end(),
                                   [&](Screen& screen) { return looksLike(content, look(screen)); });
            },
            kJudgeLimitMs))
            << "the " << nameOf(content) << " never showed on both";
        const std::vector<std::pair<std::vector<Kind>, std::vector<Kind>>> runs = {
            {{Kind::Text, Kind::Off, content}, {Kind::On}},
            {{Kind::Text, Kind::Off}, {content, Kind::On}},
            // Back while still off (the last run: the case ends off).
            {{Kind::Text, Kind::Off}, {content}},
        };
        for (const auto& [shared, whileAway] : runs) {
            run(shared, whileAway);
            if (HasFatalFailure())
                break;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(EveryContent, ReferenceSwitchedOff,
                         ::testing::Values(SwitchedOffCase{Kind::WebPage, Away::Reset},
                                           SwitchedOffCase{Kind::SlideShow, Away::Reset},
                                           SwitchedOffCase{Kind::MediumPlaying, Away::Reset},
                                           SwitchedOffCase{Kind::MediumPaused, Away::Reset},
                                           SwitchedOffCase{Kind::WebPage, Away::Restart},
                                           SwitchedOffCase{Kind::MediumPlaying, Away::Restart}),
                         [](const ::testing::TestParamInfo<SwitchedOffCase>& info) {
                             return caseName(std::string(nameOf(info.param.content)) + "_" + nameOf(info.param.away));
                         });

} // namespace
