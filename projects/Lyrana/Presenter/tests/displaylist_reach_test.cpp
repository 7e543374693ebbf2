// Every display's row can be reached in the display list of the application's main window at
// its default size: rows that do not fit are scrolled to, and the buttons of a row scrolled into
// view act on that display.
#include "app_fixture.h"
#include "stubprojector.h"

#include <Presenter/displaylist/displayrowlayout.h>
#include <Presenter/displaylist/remotedisplaywnd.h>
#include <Presenter/mainwnd/mainwnd.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <desktop/offscreenapp.h>

using namespace presenter;
using presentertest::AppFixture;
using vell::VLString;

namespace {

constexpr int kDeadlineMs = 20000;

Connection loopback(uint16_t port)
{
    return Connection(VLString("stub"), VLString("127.0.0.1"), port);
}

QPoint centre(const CRect& rect)
{
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

bool inside(const CRect& part, const QWidget& window)
{
    return part.left >= 0 && part.top >= 0 && part.right <= window.width() && part.bottom <= window.height();
}

class DisplayListReachTest : public AppFixture {};

TEST_F(DisplayListReachTest, TheSecondDisplaysRowIsScrolledToAndItsButtonsAct)
{
    Presenter& app = start();
    // The default placement on a 1920 x 1080 screen: the work area.
    app.mainWnd()->setPositionAndSize(0, 0, 1920, 1040, true);
    auto* list = dynamic_cast<RemoteDisplayWnd*>(app.displayListWindow());
    ASSERT_NE(list, nullptr);
    StubProjector first, second;
    const RemoteDisplayRef one = app.displays().add(loopback(first.port()), false);
    const RemoteDisplayRef two = app.displays().add(loopback(second.port()), true); // a local projector
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return one->rowSnapshot()->connected && two->rowSnapshot()->connected; }, kDeadlineMs));
    desktop::processEventsUntil([] { return false; }, 200); // the panes follow the window's size
    list->layoutRows();
    ASSERT_GT(list->height(), 0);
    // At the default size the second row does not fit below the first.
    EXPECT_GT(two->rowRect.bottom, list->height()) << "window " << list->width() << " x " << list->height();
    ASSERT_GT(list->maxScrollPosition(), 0);

    list->scrollTo(list->maxScrollPosition());
    list->layoutRows();
    for (int button : {kButtonOnOff, kButtonFreeze, kButtonFilter, kButtonRemove, kButtonLeft, kButtonTop, kButtonFont,
                       kButtonTransition, kButtonBackgroundColour, kButtonBackgroundImage}) {
        SCOPED_TRACE(button);
        ASSERT_FALSE(two->buttonRects[size_t(button)].IsRectEmpty());
        EXPECT_TRUE(inside(two->buttonRects[size_t(button)], *list));
    }
    EXPECT_FALSE(list->grab().isNull());

    // Its freeze button freezes that display alone.
    EXPECT_EQ(list->click(centre(two->buttonRects[kButtonFreeze])), RowClickResult::Handled);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return second.status().isFlagSet(DS_FROZEN); }, kDeadlineMs));
    EXPECT_FALSE(first.status().isFlagSet(DS_FROZEN));

    // Scrolled back, the first row is where it was.
    list->scrollTo(0);
    list->layoutRows();
    EXPECT_EQ(one->rowRect.top, 4);
}

} // namespace
