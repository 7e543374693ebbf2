// The media player with the real media framework, drawing into its window on an X server of its
// own (run under xvfb-run): the play states, the times, the cover switch, the clamped volume and
// stop, and what the screen shows: a playing clip's pictures changing, a paused clip's picture
// held, the picture fitted with black beside it, and the last picture kept at the end.
// Skipped where the machine has no media framework that plays the clips.
#include <Projector/content/mediapane.h>

#include <Beamcore/projectorprotocol.h>
#include <desktop/offscreenapp.h>

#include <gtest/gtest.h>

#include <testmain/testhome.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

using namespace beamcore;
using projector::MediaPane;
using projector::MediaPlayback;
using projector::MediaReading;

namespace {

constexpr int kWaitMs = 60000;
// One second of one blue 4:3 picture, without sound.
const QString kBlueClip = QStringLiteral(SUITE_TEST_DATA_DIR "/clip.ogv");

// What the X server shows of the window now (the video is drawn there, not by the toolkit).
QImage onScreen(const QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QByteArray fingerprint(const QImage& image)
{
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Md5);
}

bool isBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 50 && qGreen(pixel) < 50; }

bool isBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (qGray(image.pixel(x, y)) > 16)
                return false;
    return true;
}

// A moving test picture of frames / 25 seconds, made for the test: every frame differs from the
// last. In a Matroska file (muxer "matroskamux", name "moving.mkv") its length is written in the
// file's header.
QString makeMovingClip(const QTemporaryDir& folder, int frames = 100, const char* muxer = "oggmux",
                       const char* name = "moving.ogv")
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    const QByteArray description = "videotestsrc num-buffers=" + QByteArray::number(frames)
                                   + " pattern=smpte horizontal-speed=6 "
                                   "! video/x-raw,width=320,height=240,framerate=25/1 ! theoraenc ! "
                                   + QByteArray(muxer) + " ! filesink location=" + path.toUtf8();
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline) {
        g_clear_error(&error);
        return QString();
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool made = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return made ? path : QString();
}

class Stage {
public:
    Stage()
    {
        window.resize(320, 180);
        window.setStyleSheet(QStringLiteral("background: white"));
        window.show();
        desktop::processEventsUntil([&] { return window.isVisible(); }, kWaitMs);
    }

    // Opens and plays the clip; false when the media framework cannot play it here.
    bool play(const QString& clip)
    {
        pane.open(clip);
        pane.command(MEDIA_PLAY, 0);
        return desktop::processEventsUntil(
                   [&] {
                       return pane.player()->status() == MediaPlayback::Status::Invalid
                              || pane.player()->hasPicture();
                   },
                   kWaitMs)
               && pane.player()->status() != MediaPlayback::Status::Invalid;
    }

    QWidget window;
    std::vector<bool> covers;
    MediaPane pane{&window, [this](bool on) { covers.push_back(on); }};
};

} // namespace

TEST(MediaPane, PlayStatesTimesAndTheCoverSwitch)
{
    Stage stage;
    MediaPane& pane = stage.pane;
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_NONE);
    ASSERT_TRUE(pane.open(kBlueClip));
    EXPECT_FALSE(pane.video()->isVisible()) << "opening shows nothing";
    const bool loaded = desktop::processEventsUntil(
        [&] { return pane.player()->status() != MediaPlayback::Status::Loading; }, kWaitMs);
    if (!loaded || pane.player()->status() == MediaPlayback::Status::Invalid)
        GTEST_SKIP() << "no media framework plays the clip here";
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_READY);
    EXPECT_NEAR(double(pane.reading().durationMs), 1000.0, 200.0) << "the length is known once opened";
    EXPECT_EQ(pane.reading().volume, 100);

    pane.command(MEDIA_VOLUME, 150);
    EXPECT_EQ(pane.reading().volume, 100);
    pane.command(MEDIA_VOLUME, -5);
    EXPECT_EQ(pane.reading().volume, 0);

    pane.command(MEDIA_PLAY, 0);
    EXPECT_FALSE(pane.video()->isHidden()) << "the video covers the window";
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_PLAYING);
    pane.command(MEDIA_PAUSE, 0);
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_PAUSED);
    pane.command(MEDIA_NEXT, 0);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return pane.reading().positionMs == pane.reading().durationMs; }, kWaitMs))
        << "a skip stops at the end, not at " << pane.reading().positionMs;
    pane.command(MEDIA_STOP, 0);
    const MediaReading stopped = pane.reading();
    EXPECT_EQ(stopped.playState, projector::PLAY_STATE_STOPPED);
    EXPECT_EQ(stopped.positionMs, 0);
    EXPECT_NEAR(double(stopped.durationMs), 1000.0, 200.0) << "a stopped medium keeps its length";
    EXPECT_TRUE(pane.video()->isHidden());
    EXPECT_EQ(stage.covers, (std::vector<bool>{false, true, false}));
}

// A caught-up display's medium is sent where the others are: the seek moves it there in the
// state it is in. A stop leaves a medium that was only opened stopped, as one played and
// stopped, so that a display that replays a stop reports what the others report.
TEST(MediaPane, ASeekKeepsTheStateAndAStopLeavesTheMediumStopped)
{
    Stage stage;
    MediaPane& pane = stage.pane;
    // At once after the open, while the medium loads, as a catch-up sends it; then played and
    // paused there.
    ASSERT_TRUE(pane.open(kBlueClip));
    pane.command(MEDIA_SEEK, 600);
    pane.command(MEDIA_PLAY, 0);
    pane.command(MEDIA_PAUSE, 0);
    const bool loaded = desktop::processEventsUntil(
        [&] { return pane.player()->status() != MediaPlayback::Status::Loading; }, kWaitMs);
    if (!loaded || pane.player()->status() == MediaPlayback::Status::Invalid)
        GTEST_SKIP() << "no media framework plays the clip here";
    EXPECT_TRUE(desktop::processEventsUntil([&] { return pane.reading().positionMs >= 500; }, kWaitMs))
        << "at " << pane.reading().positionMs << " ms";
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_PAUSED);

    // Opened again and seeked once loaded, it stays as it was: ready, and not shown.
    ASSERT_TRUE(pane.open(kBlueClip));
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return pane.player()->status() == MediaPlayback::Status::Loaded; }, kWaitMs));
    pane.command(MEDIA_SEEK, 300);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return pane.reading().positionMs >= 200; }, kWaitMs))
        << "at " << pane.reading().positionMs << " ms";
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_READY) << "a seek plays nothing";
    EXPECT_TRUE(pane.video()->isHidden());
    pane.command(MEDIA_STOP, 0);
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_STOPPED);
}

// A display caught up after a restart opens the medium the others hold and stops it at once:
// once loaded it reports stopped, with its length, as they do.
TEST(MediaPane, AMediumOpenedAndStoppedAtOnceReportsStoppedOnceLoaded)
{
    Stage stage;
    MediaPane& pane = stage.pane;
    ASSERT_TRUE(pane.open(kBlueClip));
    pane.command(MEDIA_STOP, 0);
    const bool loaded = desktop::processEventsUntil(
        [&] { return pane.player()->status() != MediaPlayback::Status::Loading; }, kWaitMs);
    if (pane.player()->status() == MediaPlayback::Status::Invalid)
        GTEST_SKIP() << "no media framework plays the clip here";
    ASSERT_TRUE(loaded) << "still opening";
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_STOPPED);
    EXPECT_NEAR(double(pane.reading().durationMs), 1000.0, 200.0);
}

// A file that is no medium is told as failed with the reason, stopped and without a length,
// whatever was asked of it: never as playing at 0:00 while the video covers the window with black.
TEST(MediaPane, AMediumThatCannotBePlayedIsReportedFailedAndLeavesTheWindowUncovered)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString noMedium = folder.filePath(QStringLiteral("sermon.mp4"));
    {
        QFile file(noMedium);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("These are the notes of the sermon, not a video.\n").repeated(100));
    }
    Stage stage;
    MediaPane& pane = stage.pane;
    ASSERT_TRUE(pane.open(noMedium));
    pane.command(MEDIA_PLAY, 0);
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return pane.player()->status() == MediaPlayback::Status::Invalid; }, kWaitMs))
        << "still " << int(pane.player()->status());
    EXPECT_TRUE(pane.failure().startsWith(QStringLiteral("not a medium the display can play")))
        << pane.failure().toStdString();
    const MediaReading reading = pane.reading();
    EXPECT_EQ(reading.playState, projector::PLAY_STATE_STOPPED);
    EXPECT_FALSE(reading.opened) << "no length or place to tell";
    EXPECT_TRUE(pane.video()->isHidden()) << "the window shows what is around the medium";
    pane.command(MEDIA_PLAY, 0);
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_STOPPED) << "played again, it still cannot play";
    EXPECT_TRUE(pane.video()->isHidden());
    pane.open(kBlueClip);
    EXPECT_TRUE(pane.failure().isEmpty()) << "the next medium starts afresh";
}

// A file that is no medium is told with its real reason: a picture under a medium's name is
// a picture, not a file whose length cannot be told.
TEST(MediaPane, APictureUnderAMediumsNameIsToldAsAPicture)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("welcome.mp4"));
    QImage blue(64, 48, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(picture, "PNG"));
    Stage stage;
    MediaPane& pane = stage.pane;
    ASSERT_TRUE(pane.open(picture));
    pane.command(MEDIA_PLAY, 0);
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return pane.player()->status() == MediaPlayback::Status::Invalid; }, kWaitMs))
        << "still " << int(pane.player()->status());
    EXPECT_EQ(pane.failure(), QStringLiteral("not a medium the display can play: it is a picture (PNG), not a medium"));
}

// A clip cut short (the first 30% of its file) ends well before the length its header states:
// told as a failure, not as a medium that played to its end.
TEST(MediaPane, AClipThatEndsBeforeItsStatedLengthIsToldCutShort)
{
    const QTemporaryDir folder;
    const QString whole = makeMovingClip(folder, 250, "matroskamux", "whole.mkv");
    if (whole.isEmpty())
        GTEST_SKIP() << "the media framework cannot make the test clip here";
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString cut = folder.filePath(QStringLiteral("cut.mkv"));
    QFile target(cut);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(bytes.left(bytes.size() * 3 / 10));
    target.close();

    Stage stage;
    if (!stage.play(cut))
        GTEST_SKIP() << "no media framework plays the clip here";
    MediaPane& pane = stage.pane;
    ASSERT_TRUE(desktop::processEventsUntil([&] { return pane.player()->durationMs() > 0; }, kWaitMs));
    EXPECT_EQ(pane.player()->durationMs() / 1000, 10) << "the header states ten seconds";
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] {
            const MediaPlayback::Status status = pane.player()->status();
            return status == MediaPlayback::Status::Invalid || status == MediaPlayback::Status::Ended;
        },
        kWaitMs));
    EXPECT_EQ(pane.player()->status(), MediaPlayback::Status::Invalid) << "told as played to its end";
    EXPECT_TRUE(pane.failure().startsWith(QStringLiteral("the medium ended early, at 0:0")))
        << pane.failure().toStdString();
    EXPECT_TRUE(pane.failure().endsWith(QStringLiteral(" of the 0:10 it states (it may be cut short)")))
        << pane.failure().toStdString();
}

// A stopped medium lets its pipeline go, also when the stop comes while it was on its way back
// to the medium after a play; it keeps its length.
TEST(MediaPane, AStopLetsTheMediumGoAlsoWhileItLoadsAgain)
{
    Stage stage;
    if (!stage.play(kBlueClip))
        GTEST_SKIP() << "no media framework plays the clip here";
    const MediaPlayback& player = *stage.pane.player();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return player.status() == MediaPlayback::Status::Loaded; }, kWaitMs));
    stage.pane.command(MEDIA_STOP, 0);
    EXPECT_FALSE(player.holdsMedium()) << "a stopped medium holds its pipeline";

    stage.pane.command(MEDIA_PLAY, 0);
    ASSERT_TRUE(player.holdsMedium()) << "played again, it loads again";
    stage.pane.command(MEDIA_STOP, 0);
    EXPECT_FALSE(player.holdsMedium()) << "stopped while it loaded again, it went on loading";
    desktop::processEventsUntil([] { return false; }, 500);
    EXPECT_FALSE(player.holdsMedium());
    EXPECT_EQ(stage.pane.reading().playState, projector::PLAY_STATE_STOPPED);
    EXPECT_NEAR(double(stage.pane.reading().durationMs), 1000.0, 200.0) << "a stopped medium keeps its length";
}

// Fast forward plays at twice the speed, also from a stopped medium, whose pipeline takes the
// rate only once it holds the medium again. The place is read from the pipeline's clock.
TEST(MediaPane, AFastForwardFromAStoppedMediumPlaysFast)
{
    const QTemporaryDir folder;
    const QString clip = makeMovingClip(folder, 250);
    if (clip.isEmpty())
        GTEST_SKIP() << "the media framework cannot make the test clip here";
    Stage stage;
    if (!stage.play(clip))
        GTEST_SKIP() << "no media framework plays the clip here";
    MediaPane& pane = stage.pane;
    pane.command(MEDIA_STOP, 0);
    pane.command(MEDIA_FAST_FORWARD, 0);
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_FAST_FORWARD);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return pane.reading().positionMs >= 200; }, kWaitMs))
        << "the medium never played again";
    const auto began = std::chrono::steady_clock::now();
    const int64_t from = pane.reading().positionMs;
    desktop::processEventsUntil([] { return false; }, 1000);
    const int64_t to = pane.reading().positionMs;
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_FAST_FORWARD);
    EXPECT_GT(double(to - from), 1.5 * double(elapsedMs))
        << "the medium went on " << (to - from) << " ms in " << elapsedMs << " ms";
}

// The pictures of a playing clip change on the screen; paused, its picture stays there, never
// black, also when the window is drawn again.
TEST(MediaPane, APlayingClipChangesOnTheScreenAndAPausedOneHoldsItsPicture)
{
    const QTemporaryDir folder;
    const QString clip = makeMovingClip(folder);
    if (clip.isEmpty())
        GTEST_SKIP() << "the media framework cannot make the test clip here";
    Stage stage;
    if (!stage.play(clip))
        GTEST_SKIP() << "no media framework plays the clip here";

    std::set<QByteArray> seen;
    desktop::processEventsUntil(
        [&] {
            seen.insert(fingerprint(onScreen(stage.window)));
            return seen.size() >= 5;
        },
        kWaitMs);
    EXPECT_GE(seen.size(), 5u) << "the playing clip's pictures did not change on the screen";

    stage.pane.command(MEDIA_PAUSE, 0);
    QImage held;
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] {
            // Settled once two looks a while apart agree.
            const QImage first = onScreen(stage.window);
            desktop::processEventsUntil([] { return false; }, 300);
            held = onScreen(stage.window);
            return first == held;
        },
        kWaitMs))
        << "the paused picture never held still";
    EXPECT_FALSE(isBlack(held)) << "the paused clip shows black";

    // Drawn again (hidden and shown, as when the window is uncovered): the same picture.
    stage.pane.video()->hide();
    stage.pane.video()->show();
    EXPECT_TRUE(desktop::processEventsUntil([&] { return onScreen(stage.window) == held; }, kWaitMs))
        << "the paused picture was not drawn again";
}

// The clip's blue picture (4:3) fits the 16:9 window's height, with black on either side; at the
// end of the clip its last picture stays.
TEST(MediaPane, ThePictureFitsWithBlackBesideAndTheLastOneStaysAtTheEnd)
{
    Stage stage;
    if (!stage.play(kBlueClip))
        GTEST_SKIP() << "no media framework plays the clip here";
    QImage drawn;
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] {
            drawn = onScreen(stage.window);
            return isBlue(drawn.pixel(160, 90));
        },
        kWaitMs))
        << "the picture never showed";
    EXPECT_EQ(drawn.size(), QSize(320, 180));
    for (const QPoint inside : {QPoint(45, 5), QPoint(274, 174)})
        EXPECT_TRUE(isBlue(drawn.pixel(inside))) << inside.x() << "," << inside.y();
    for (const QPoint beside : {QPoint(10, 90), QPoint(309, 90)})
        EXPECT_EQ(drawn.pixel(beside), qRgb(0, 0, 0)) << beside.x() << "," << beside.y();

    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return stage.pane.player()->status() == MediaPlayback::Status::Ended; }, kWaitMs));
    EXPECT_EQ(stage.pane.reading().playState, projector::PLAY_STATE_STOPPED);
    desktop::processEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(isBlue(onScreen(stage.window).pixel(160, 90))) << "the last picture went at the end";

    // Opened anew, the last medium's picture is not shown for the next one.
    stage.pane.open(kBlueClip);
    stage.pane.video()->show();
    stage.pane.video()->update();
    EXPECT_TRUE(desktop::processEventsUntil([&] { return isBlack(onScreen(stage.window)); }, kWaitMs))
        << "a medium opened anew showed the last one's picture";
}

// A medium played to its end reports it stopped there, at its length; Play plays it again from
// its start, to its end again, as a media player does.
TEST(MediaPane, PlayAfterTheEndPlaysFromTheStart)
{
    const QTemporaryDir folder;
    const QString clip = makeMovingClip(folder, 25);
    if (clip.isEmpty())
        GTEST_SKIP() << "the media framework cannot make the test clip here";
    Stage stage;
    if (!stage.play(clip))
        GTEST_SKIP() << "no media framework plays the clip here";
    MediaPane& pane = stage.pane;
    const auto ended = [&] { return pane.player()->status() == MediaPlayback::Status::Ended; };
    ASSERT_TRUE(desktop::processEventsUntil(ended, kWaitMs)) << "the clip never ended";
    const MediaReading atEnd = pane.reading();
    EXPECT_EQ(atEnd.playState, projector::PLAY_STATE_STOPPED);
    EXPECT_NEAR(double(atEnd.durationMs), 1000.0, 200.0);
    EXPECT_EQ(atEnd.positionMs, atEnd.durationMs) << "an ended medium is at its end";

    pane.command(MEDIA_PLAY, 0);
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_PLAYING);
    // From its start: its first half is read on the way, before it ends again.
    int64_t earliestMs = atEnd.durationMs;
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] {
            earliestMs = std::min(earliestMs, pane.reading().positionMs);
            return ended();
        },
        kWaitMs))
        << "played again, the clip never ended";
    EXPECT_LT(earliestMs, 500) << "played again from " << earliestMs << " ms";
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_STOPPED);
}

// A medium played and paused at once, as a display caught up with a paused medium is sent it
// (opened afresh, moved to where the others are, or stopped before), shows its picture: the
// first one there, never black.
TEST(MediaPane, AMediumPlayedAndPausedAtOnceShowsItsPicture)
{
    const struct {
        const char* name;
        int32_t seekMs; // -1: none
        bool stoppedFirst;
    } cases[] = {
        {"opened", -1, false},
        {"opened and moved", 500, false},
        {"stopped after it played", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        MediaPane& pane = stage.pane;
        if (c.stoppedFirst) {
            if (!stage.play(kBlueClip))
                GTEST_SKIP() << "no media framework plays the clip here";
            pane.command(MEDIA_STOP, 0);
        } else {
            ASSERT_TRUE(pane.open(kBlueClip));
        }
        if (c.seekMs >= 0)
            pane.command(MEDIA_SEEK, c.seekMs);
        pane.command(MEDIA_PLAY, 0);
        pane.command(MEDIA_PAUSE, 0);
        const bool loaded = desktop::processEventsUntil(
            [&] { return pane.player()->status() != MediaPlayback::Status::Loading; }, kWaitMs);
        if (!loaded || pane.player()->status() == MediaPlayback::Status::Invalid)
            GTEST_SKIP() << "no media framework plays the clip here";
        EXPECT_TRUE(desktop::processEventsUntil([&] { return isBlue(onScreen(stage.window).pixel(160, 90)); }, kWaitMs))
            << "the paused medium never showed its picture";
        EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_PAUSED);
    }
}

// A GL widget in the output window (the web page's) makes the toolkit draw the window through
// GL, for which it makes the window and its native children anew: the picture goes to the new
// video window, not to the one that went.
TEST(MediaPane, ThePictureFollowsItsWindowWhenTheToolkitMakesItAnew)
{
    Stage stage;
    const WId before = stage.pane.video()->winId();
    auto* gl = new QOpenGLWidget(&stage.window);
    gl->resize(8, 8);
    gl->show();
    if (!desktop::processEventsUntil([&] { return stage.pane.video()->winId() != before; }, 10000))
        GTEST_SKIP() << "the toolkit kept the window here (no GL)";
    delete gl;
    if (!stage.play(kBlueClip))
        GTEST_SKIP() << "no media framework plays the clip here";
    EXPECT_TRUE(desktop::processEventsUntil([&] { return isBlue(onScreen(stage.window).pixel(160, 90)); }, kWaitMs))
        << "the picture never showed in the window made anew";
}

int main(int argc, char** argv)
{
    const suite_testing::TemporaryHome home;
    home.restartInside(argv);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // As the Projector: GL contexts shared, for the GL widget of the window test.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
