// The output window's renderer: the cross-fade's ticks and opacities, at-once changes, the
// one-shot transition and resizing, freezing, and the blended picture, with a fake owner in
// place of the window's timers.
#include <BeamcoreUi/display.h>

#include <QPainter>

#include <desktop/dc.h>
#include <desktop/testing/qtapptest.h>

#include "displaytesting.h"

using vell::VLString;
using namespace beamtest;

namespace {

class FakeOwner : public DisplayOwner {
public:
    int timerStarts = 0;
    int timerStops = 0;
    int invalidations = 0;
    int intervalMs = 0;
    bool running = false;

    void startTransitionTimer(int interval) override
    {
        if (running)
            return;
        running = true;
        intervalMs = interval;
        ++timerStarts;
    }
    void stopTransitionTimer() override
    {
        running = false;
        ++timerStops;
    }
    void invalidate() override { ++invalidations; }
};

class DisplayTest : public desktop::testing::QtAppTest {
protected:
    DisplayTest()
    {
        DisplayStatus status;
        status.colorPageBackground(RGB(0, 0, 0));
        display.set(status, true, false);
        display.setSize(40, 30);
        owner = FakeOwner();
    }
    void setDefaultTransition(int type, int durationMs)
    {
        display.status().setDisplayTransition(DisplayTransition(type, durationMs));
    }
    /* A page colour change, shown by update. */
    void change(beamcore::Color page)
    {
        display.status().colorPageBackground(page);
        display.setRegionText(VLString(), REGION_BODY);
        display.update();
    }
    /* Runs ticks until the owner's timer stops; the number of ticks. */
    int runFade(int limit = 1000)
    {
        int ticks = 0;
        while (owner.running && ticks < limit) {
            display.onTransitionTimer();
            ++ticks;
        }
        return ticks;
    }
    QColor shownCentre() const { return display.shownPicture().getImage().pixelColor(20, 15); }

    FakeOwner owner;
    Display display{&owner};
};

TEST_F(DisplayTest, AChangeWithoutTransitionShowsAtOnce)
{
    change(RGB(255, 0, 0));
    EXPECT_EQ(owner.timerStarts, 0);
    EXPECT_EQ(shownCentre(), QColor(255, 0, 0));
}

TEST_F(DisplayTest, ChangesAtOnceRenderAndShowInTheSameTwoFrames)
{
    // A frame allocated at each change would cost the first touch of its memory every time,
    // and a frame copied at each change a 1080p copy: the two frames trade places instead.
    change(RGB(255, 0, 0));
    const uchar* first = display.backBuffer().getImage().constBits();
    const uchar* second = display.shownPicture().getImage().constBits();
    EXPECT_NE(first, second) << "the shown picture has pixels of its own";
    for (beamcore::Color page : {RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)}) {
        const uchar* shownBefore = display.shownPicture().getImage().constBits();
        change(page);
        const uchar* shown = display.shownPicture().getImage().constBits();
        EXPECT_TRUE(shown == first || shown == second);
        EXPECT_NE(shown, shownBefore) << "the frame just rendered is shown";
        EXPECT_EQ(display.backBuffer().getImage().constBits(), shownBefore);
        EXPECT_EQ(shownCentre(), QColor(GetRValue(page), GetGValue(page), GetBValue(page)));
    }
}

TEST_F(DisplayTest, FadeOfOneSecondTakesFiftyOneTicksOfTwentyMs)
{
    setDefaultTransition(TRANSITION_FADE, 1000);
    change(RGB(255, 255, 255));
    ASSERT_EQ(owner.timerStarts, 1);
    EXPECT_EQ(owner.intervalMs, 20);
    EXPECT_DOUBLE_EQ(display.fadeStep(), 5.1);
    EXPECT_DOUBLE_EQ(display.oldAlpha(), 255 - 5.1);
    EXPECT_EQ(shownCentre(), QColor(0, 0, 0)) << "nothing changes before the first tick";

    // Opacity of the old (black) picture per tick: 249, 244, ... so white shows through.
    display.onTransitionTimer();
    EXPECT_NEAR(shownCentre().red(), 255 - 249, 2);
    for (int i = 0; i < 24; ++i)
        display.onTransitionTimer();
    EXPECT_NEAR(shownCentre().red(), 255 - static_cast<int>(255 - 25 * 5.1), 2) << "half way";
    const int remaining = runFade();
    EXPECT_EQ(25 + remaining, 51);
    EXPECT_EQ(owner.timerStops, 1);
    EXPECT_EQ(shownCentre(), QColor(255, 255, 255));
    EXPECT_EQ(owner.invalidations, 51);
}

TEST_F(DisplayTest, ZeroOrNegativeDurationsShowAtOnceAndLongOnesStepByOne)
{
    for (const int duration : {0, -5}) {
        setDefaultTransition(TRANSITION_FADE, duration);
        change(RGB(0, 0, 255 + duration));
        EXPECT_EQ(owner.timerStarts, 0) << duration;
        EXPECT_EQ(shownCentre(), QColor(0, 0, 255 + duration)) << duration;
    }
    setDefaultTransition(TRANSITION_FADE, 10000);
    change(RGB(255, 255, 255));
    EXPECT_DOUBLE_EQ(display.fadeStep(), 1.0);
    EXPECT_EQ(runFade(), 255);
}

TEST_F(DisplayTest, TheNextTransitionAppliesToOneChangeOnly)
{
    display.setNextTransition(TRANSITION_FADE, 500);
    change(RGB(255, 0, 0));
    EXPECT_EQ(owner.timerStarts, 1);
    EXPECT_DOUBLE_EQ(display.fadeStep(), 10.2);
    runFade();
    change(RGB(0, 255, 0));
    EXPECT_EQ(owner.timerStarts, 1) << "the second change uses the default (none)";
    EXPECT_EQ(shownCentre(), QColor(0, 255, 0));
}

TEST_F(DisplayTest, AResizeIsShownAtOnceAndLeavesTheNextTransition)
{
    setDefaultTransition(TRANSITION_FADE, 1000);
    display.setNextTransition(TRANSITION_FADE, 200);
    display.setSize(60, 50);
    EXPECT_EQ(owner.timerStarts, 0);
    EXPECT_EQ(display.shownPicture().size(), CSize(60, 50));
    change(RGB(255, 0, 0));
    EXPECT_EQ(owner.timerStarts, 1);
    EXPECT_DOUBLE_EQ(display.fadeStep(), 25.5) << "the one-shot transition was kept for this change";
}

TEST_F(DisplayTest, AChangeAtOnceDuringAFadeEndsTheFade)
{
    setDefaultTransition(TRANSITION_FADE, 1000);
    change(RGB(255, 255, 255));
    display.onTransitionTimer();
    setDefaultTransition(TRANSITION_NONE, 0);
    change(RGB(0, 0, 255));
    EXPECT_FALSE(owner.running);
    EXPECT_EQ(shownCentre(), QColor(0, 0, 255));
    display.onTransitionTimer();
    EXPECT_EQ(shownCentre(), QColor(0, 0, 255));
}

TEST_F(DisplayTest, FrozenIgnoresChangesAndTicksUntilUnfrozen)
{
    setDefaultTransition(TRANSITION_FADE, 100);
    change(RGB(255, 0, 0));
    display.onTransitionTimer();
    const QColor during = shownCentre();
    display.status().setFlag(DS_FROZEN, true);
    display.onTransitionTimer();
    change(RGB(0, 255, 0));
    EXPECT_EQ(shownCentre(), during);
    display.status().setFlag(DS_FROZEN, false);
    setDefaultTransition(TRANSITION_NONE, 0);
    display.update();
    EXPECT_EQ(shownCentre(), QColor(0, 255, 0));
}

TEST_F(DisplayTest, InactiveDrawsBlackOverTheShownPicture)
{
    change(RGB(255, 255, 255));
    QImage target(40, 30, QImage::Format_ARGB32_Premultiplied);
    auto drawInto = [&] {
        target.fill(Qt::red);
        QPainter painter(&target);
        CDC cdc(&painter);
        XDC dc(&cdc);
        display.draw(dc, CRect(0, 0, 40, 30));
    };
    drawInto();
    EXPECT_EQ(target.pixelColor(20, 15), QColor(255, 255, 255));
    display.status().setFlag(DS_INACTIVE, true);
    drawInto();
    EXPECT_EQ(target.pixelColor(20, 15), QColor(0, 0, 0));
}

} // namespace
