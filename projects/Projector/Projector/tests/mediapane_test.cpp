// The media player with a real backend on a one-second clip without sound: the play states,
// the times, the cover switch, the clamped volume and stop, and the picture the window paints.
// Skipped where the machine has no media backend.
#include <Projector/content/mediapane.h>
#include <Projector/content/videosurface.h>

#include <Beamcore/projectorprotocol.h>
#include <desktop/offscreenapp.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <algorithm>

using namespace beamcore;
using projector::MediaPane;
using projector::MediaReading;

namespace {

constexpr int kWaitMs = 60000;
const QString kClip = QStringLiteral(SUITE_TEST_DATA_DIR "/clip.ogv");

} // namespace

class MediaPaneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop::ensureOffscreenApplication(); }
};

TEST_F(MediaPaneTest, PlayStatesTimesAndTheCoverSwitch)
{
    QWidget window;
    window.resize(160, 90);
    std::vector<bool> covers;
    MediaPane pane(&window, [&](bool on) { covers.push_back(on); });
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_NONE);
    ASSERT_TRUE(pane.open(kClip));
    EXPECT_FALSE(pane.video()->isVisible()) << "opening shows nothing";
    const bool loaded = desktop::processEventsUntil(
        [&] {
            const auto status = pane.player()->mediaStatus();
            return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia;
        },
        kWaitMs);
    if (!loaded || pane.player()->mediaStatus() == QMediaPlayer::InvalidMedia || !pane.player()->isAvailable())
        GTEST_SKIP() << "no media backend plays the clip here";
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_READY);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return pane.reading().durationMs > 0; }, kWaitMs));
    EXPECT_NEAR(double(pane.reading().durationMs), 1000.0, 200.0);

    pane.command(MEDIA_VOLUME, 150);
    EXPECT_EQ(pane.reading().volume, 100);
    pane.command(MEDIA_VOLUME, -5);
    EXPECT_EQ(pane.reading().volume, 0);

    pane.command(MEDIA_PLAY, 0);
    EXPECT_FALSE(pane.video()->isHidden()) << "the video covers the window";
    ASSERT_TRUE(desktop::processEventsUntil([&] { return pane.reading().playState == projector::PLAY_STATE_PLAYING; }, kWaitMs));
    pane.command(MEDIA_PAUSE, 0);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return pane.reading().playState == projector::PLAY_STATE_PAUSED; }, kWaitMs));
    pane.command(MEDIA_NEXT, 0);
    EXPECT_EQ(pane.player()->position(), pane.reading().durationMs) << "a skip stops at the end";
    pane.command(MEDIA_STOP, 0);
    const MediaReading stopped = pane.reading();
    EXPECT_EQ(stopped.playState, projector::PLAY_STATE_STOPPED);
    EXPECT_EQ(stopped.positionMs, 0);
    EXPECT_TRUE(pane.video()->isHidden());
    EXPECT_EQ(covers, (std::vector<bool>{false, true, false}));
}

// A caught-up display's medium is sent where the others are: the seek moves it there in the
// state it is in. A stop leaves a medium that was only opened stopped, as one played and
// stopped, so that a display that replays a stop reports what the others report.
TEST_F(MediaPaneTest, ASeekKeepsTheStateAndAStopLeavesTheMediumStopped)
{
    QWidget window;
    window.resize(160, 90);
    MediaPane pane(&window, [](bool) {});
    // At once after the open, while the medium loads, as a catch-up sends it; then played and
    // paused there.
    ASSERT_TRUE(pane.open(kClip));
    pane.command(MEDIA_SEEK, 600);
    pane.command(MEDIA_PLAY, 0);
    pane.command(MEDIA_PAUSE, 0);
    const bool loaded = desktop::processEventsUntil(
        [&] {
            const auto status = pane.player()->mediaStatus();
            return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia;
        },
        kWaitMs);
    if (!loaded || pane.player()->mediaStatus() == QMediaPlayer::InvalidMedia || !pane.player()->isAvailable())
        GTEST_SKIP() << "no media backend plays the clip here";
    EXPECT_TRUE(desktop::processEventsUntil([&] { return pane.reading().positionMs >= 500; }, kWaitMs))
        << "at " << pane.reading().positionMs << " ms";
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_PAUSED);

    // Opened again and seeked once loaded, it stays as it was: ready, and not shown.
    ASSERT_TRUE(pane.open(kClip));
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return pane.player()->mediaStatus() == QMediaPlayer::LoadedMedia; }, kWaitMs));
    pane.command(MEDIA_SEEK, 300);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return pane.reading().positionMs >= 200; }, kWaitMs))
        << "at " << pane.reading().positionMs << " ms";
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_READY) << "a seek plays nothing";
    EXPECT_TRUE(pane.video()->isHidden());
    pane.command(MEDIA_STOP, 0);
    EXPECT_EQ(pane.reading().playState, projector::PLAY_STATE_STOPPED);
}

// The window paints the frames itself: the clip's blue picture (4:3) fits the 16:9 window's
// height, with black on either side.
TEST_F(MediaPaneTest, APlayedFrameIsDrawnToFitWithBlackBeside)
{
    QWidget window;
    window.resize(160, 90);
    window.show();
    MediaPane pane(&window, [](bool) {});
    ASSERT_TRUE(pane.open(kClip));
    pane.command(MEDIA_PLAY, 0);
    if (!desktop::processEventsUntil([&] { return pane.reading().positionMs > 0; }, kWaitMs))
        GTEST_SKIP() << "no media backend plays the clip here";
    // Paused, the frame shown stays before the clip could end.
    pane.command(MEDIA_PAUSE, 0);
    const auto blue = [](QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 50 && qGreen(pixel) < 50; };
    QImage drawn;
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] {
            drawn = pane.video()->grab().toImage();
            return blue(drawn.pixel(80, 45));
        },
        kWaitMs))
        << "the picture never showed";
    EXPECT_EQ(drawn.size(), QSize(160, 90));
    for (const QPoint inside : {QPoint(25, 5), QPoint(134, 84)})
        EXPECT_TRUE(blue(drawn.pixel(inside))) << inside.x() << "," << inside.y();
    for (const QPoint beside : {QPoint(5, 45), QPoint(154, 45)})
        EXPECT_EQ(drawn.pixel(beside), qRgb(0, 0, 0)) << beside.x() << "," << beside.y();
}

// The backend hands the output an empty frame at each flush (a pause, a seek), which may reach
// it after the picture that follows: the picture stays until the next one, or until a medium is
// opened anew.
TEST_F(MediaPaneTest, AnEmptyFrameKeepsThePictureUntilTheOutputIsCleared)
{
    QWidget window;
    window.resize(160, 120);
    window.show();
    projector::VideoSurface surface(&window);
    surface.resize(160, 120);
    surface.show();
    QVideoFrame blueFrame(QVideoFrameFormat(QSize(8, 6), QVideoFrameFormat::Format_RGBA8888));
    ASSERT_TRUE(blueFrame.map(QVideoFrame::WriteOnly));
    for (int row = 0; row < 6; ++row) {
        uchar* line = blueFrame.bits(0) + row * blueFrame.bytesPerLine(0);
        for (int column = 0; column < 8; ++column) {
            const uchar pixel[4] = {0, 0, 255, 255};
            std::copy(pixel, pixel + 4, line + column * 4);
        }
    }
    blueFrame.unmap();
    const auto centre = [&] { return surface.grab().toImage().pixel(80, 60); };

    surface.sink()->setVideoFrame(blueFrame);
    EXPECT_EQ(centre(), qRgb(0, 0, 255));
    surface.sink()->setVideoFrame(QVideoFrame());
    EXPECT_EQ(centre(), qRgb(0, 0, 255)) << "an empty frame left the picture black";
    surface.clear();
    EXPECT_EQ(centre(), qRgb(0, 0, 0));
}

