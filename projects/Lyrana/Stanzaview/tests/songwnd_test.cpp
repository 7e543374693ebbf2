// The song window: fade steps, the fade timer, fading switched off, and what it paints.
#include <gtest/gtest.h>

#include <Stanzaview/songwnd.h>

#include <desktop/testing/qtapptest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "songfixtures.h"

namespace {

using stanzaview::SongWnd;

// Fade steps are checked as plain arithmetic, and the other tests use a 400 by 300 song window
// inside a host widget. The window shows blocks only once it has both a profile and a song. Timer
// ticks are direct calls of onTimer, so the fade tests do not wait for real time to pass.
TEST(SongWnd, FadeStepsOfAHundredMilliseconds)
{
    const struct {
        double seconds;
        // Whole steps, rounded down but at least one: 0.15 seconds gives 1, 0.0 also gives 1, and
        // 3.0 gives 30.
        int steps;
    } cases[] = {{0.05, 1}, {0.0, 1}, {0.15, 1}, {0.2, 2}, {3.0, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(SongWnd::fadeSteps(c.seconds), c.steps) << c.seconds;
}

class SongWindow : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        host.resize(500, 400);
        song = fixtures::makeUniformSong(3, 2);
        profile = fixtures::makeProfile(0, 20, 8);
        profile.pageBackgroundColor(RGB(0, 0, 80));
        // A fatal failure in SetUp keeps the test body from running on a window that was not
        // created.
        ASSERT_TRUE(window.createAt(0, 0, &host));
    }

    QImage paint()
    {
        // grab renders the widget into a pixmap at once, so it need not be visible on screen.
        return window.widget()->grab().toImage();
    }

    QWidget host;
    cantica::Song song;
    cantica::SongDisplayProfile profile;
    // Declared last, so it is destroyed before its host and before the song and profile it was
    // given by address.
    SongWnd window{400, 300};
};

TEST_F(SongWindow, LaysOutTheSongOrOneBlockForTheClientArea)
{
    window.setProfile(&profile);
    window.setSong(&song, -1);
    EXPECT_EQ(window.getBlockCount(), 3);
    EXPECT_EQ(window.getDisplay().fullRect(), window.clientRect());
    window.showSongBlock(1);
    ASSERT_EQ(window.getBlockCount(), 1);
    // Compared by address: block 1 alone must refer to the song's own second section.
    EXPECT_EQ(window.getDisplay().getBlock(0)->sections()[0], song.getSection(1));
    // Painted on the profile's page colour.
    const QImage image = paint();
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(0, 0, 80));
}

TEST_F(SongWindow, WithoutAProfileItPaintsWhiteAndShowsNothing)
{
    window.setSong(&song, -1);
    EXPECT_EQ(window.getBlockCount(), 0);
    const QImage image = paint();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::white));
}

TEST_F(SongWindow, HighlightFadesOnTheTimerUntilItEnds)
{
    // 0.05 seconds makes a single step, so one tick of the fade timer ends the highlight.
    profile.highlightFadeTime(0.05);
    window.setProfile(&profile);
    window.setSong(&song, -1);
    window.highlightBlock(1, 0);
    EXPECT_TRUE(window.isFadeTimerRunning());
    EXPECT_EQ(window.getDisplay().getHighlightedColor(), profile.highlightBackgroundColor());
    window.onTimer(7); // not the fade timer
    EXPECT_TRUE(window.isFadeTimerRunning());
    window.onTimer(SongWnd::kFadeTimerId);
    EXPECT_FALSE(window.isFadeTimerRunning());
    EXPECT_EQ(window.getDisplay().getHighlightedColor(), stanzaview::kNoColor);
}

TEST_F(SongWindow, WithFadingOffTheHighlightKeepsItsColour)
{
    window.setProfile(&profile);
    window.setSong(&song, -1);
    window.enableHighlightFade(false);
    window.highlightBlock(2, 0);
    for (int i = 0; i < 40; ++i)
        window.onTimer(SongWnd::kFadeTimerId);
    EXPECT_EQ(window.getDisplay().getHighlightedColor(), profile.highlightBackgroundColor());
    // With fading off the ticks do not end the timer; here closeWindow stops it.
    EXPECT_TRUE(window.isFadeTimerRunning());
    window.closeWindow();
    EXPECT_FALSE(window.isFadeTimerRunning());
}

} // namespace
