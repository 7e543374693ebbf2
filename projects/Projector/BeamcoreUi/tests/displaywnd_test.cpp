// The output window base: title, alert timer (expiry, restart by a second alert), paint
// suppression, the fade driven by the window's timer, the font warm-up while idle, and closing.
#include <BeamcoreUi/displaywnd.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <desktop/dc.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/qtapptest.h>

#include "displaytesting.h"

using vell::VLString;

namespace {

constexpr int kGenerousMs = 10000;

class DisplayWndTest : public desktop::testing::QtAppTest {};

TEST_F(DisplayWndTest, TitleIsTheNameOrTheWindowsOwnWithTheSize)
{
    DisplayWnd wnd;
    wnd.display().setSize(1024, 768);
    EXPECT_EQ(wnd.title(), QStringLiteral("Projector (1024 x 768)"));
    wnd.setOwnName(QStringLiteral("Projector 2"));
    EXPECT_EQ(wnd.title(), QStringLiteral("Projector 2 (1024 x 768)"));
    wnd.displayStatus().name(VLString("Stage left"));
    EXPECT_EQ(wnd.title(), QStringLiteral("Stage left (1024 x 768)"));

    ASSERT_TRUE(wnd.create(nullptr, CRect(0, 0, 320, 200)));
    EXPECT_TRUE(wnd.widget()->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return wnd.widget()->windowTitle().endsWith(QStringLiteral("(320 x 200)")); }, kGenerousMs));
    EXPECT_EQ(wnd.widget()->windowTitle(), QStringLiteral("Stage left (320 x 200)"));
}

TEST_F(DisplayWndTest, WarmsTheFontsUpWhileIdleAndAgainAfterTheyChange)
{
    DisplayWnd wnd;
    ASSERT_TRUE(wnd.create(nullptr, CRect(0, 0, 320, 200), false));
    wnd.updateDisplay();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !wnd.display().warmUpPending(); }, kGenerousMs));

    DisplayFont body = wnd.displayStatus().displayFont(REGION_BODY);
    body.size(body.size() + 6);
    wnd.displayStatus().setDisplayFont(REGION_BODY, body);
    wnd.updateDisplay();
    EXPECT_TRUE(wnd.display().warmUpPending());
    EXPECT_TRUE(desktop::processEventsUntil([&] { return !wnd.display().warmUpPending(); }, kGenerousMs));
}

TEST_F(DisplayWndTest, AlertExpiryEmptiesTheAlertAndASecondAlertRestartsTheTimer)
{
    DisplayWnd wnd;
    wnd.display().setSize(100, 80);
    wnd.display().setRegionText(VLString("Parents of Sam"), REGION_ALERT);
    wnd.startAlertTimer(600000);
    wnd.onTimer(DisplayWnd::kAlertTimerId);
    EXPECT_TRUE(wnd.display().region(REGION_ALERT).isEmpty());
    EXPECT_FALSE(wnd.alertTimerRunning());

    ASSERT_TRUE(wnd.create(nullptr, CRect(0, 0, 100, 80), false));
    wnd.display().setRegionText(VLString("First"), REGION_ALERT);
    wnd.startAlertTimer(600000);
    wnd.display().setRegionText(VLString("Second"), REGION_ALERT);
    wnd.startAlertTimer(30);
    // The second alert's own time ends it, not the first one's.
    EXPECT_TRUE(desktop::processEventsUntil([&] { return wnd.display().region(REGION_ALERT).isEmpty(); },
                                            kGenerousMs));
    EXPECT_FALSE(wnd.alertTimerRunning());
}

TEST_F(DisplayWndTest, SuppressedPaintingDrawsNothing)
{
    DisplayWnd wnd;
    wnd.displayStatus().colorPageBackground(RGB(0, 0, 255));
    ASSERT_TRUE(wnd.create(nullptr, CRect(0, 0, 40, 30), false));
    QImage target(40, 30, QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        target.fill(Qt::magenta);
        QPainter painter(&target);
        CDC cdc(&painter);
        XDC dc(&cdc);
        wnd.onEraseBackground(dc);
        wnd.onDraw(dc);
    };
    wnd.setPaintSuppressed(true);
    paint();
    EXPECT_EQ(target.pixelColor(20, 15), QColor(Qt::magenta));
    wnd.setPaintSuppressed(false);
    paint();
    EXPECT_EQ(target.pixelColor(20, 15), QColor(0, 0, 255));
}

TEST_F(DisplayWndTest, FadeRunsOnTheWindowTimerAndStops)
{
    DisplayWnd wnd;
    ASSERT_TRUE(wnd.create(nullptr, CRect(0, 0, 64, 48)));
    ASSERT_TRUE(desktop::processEventsUntil([&] { return wnd.displayStatus().size().width == 64; }, kGenerousMs));
    EXPECT_FALSE(wnd.transitionTimerRunning()) << "a resize never fades";
    wnd.displayStatus().setDisplayTransition(DisplayTransition(TRANSITION_FADE, 100));
    wnd.displayStatus().colorPageBackground(RGB(255, 255, 255));
    wnd.display().setRegionText(VLString(), REGION_BODY);
    wnd.updateDisplay();
    EXPECT_TRUE(wnd.transitionTimerRunning());
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !wnd.transitionTimerRunning(); }, kGenerousMs));
    EXPECT_EQ(wnd.display().shownPicture().getImage().pixelColor(30, 20), QColor(255, 255, 255));
}

TEST_F(DisplayWndTest, CloseStopsTheTimersAndDestroysTheWindowButNotTheObject)
{
    DisplayWnd wnd;
    ASSERT_TRUE(wnd.create(nullptr, CRect(0, 0, 64, 48)));
    const desktop::WindowId id = wnd.windowId();
    EXPECT_TRUE(desktop::isWindow(id));
    wnd.startAlertTimer(600000);
    wnd.startTransitionTimer(20);
    wnd.closeWindow();
    EXPECT_FALSE(wnd.alertTimerRunning());
    EXPECT_FALSE(wnd.transitionTimerRunning());
    EXPECT_FALSE(desktop::isWindow(id));
    EXPECT_EQ(wnd.windowId(), desktop::WindowId::none);
    EXPECT_FALSE(wnd.hasWindow());
    EXPECT_TRUE(wnd.create(nullptr, CRect(0, 0, 64, 48), false)) << "the object can make its window again";
}

} // namespace
