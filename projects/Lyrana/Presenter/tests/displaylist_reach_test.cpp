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

#include <algorithm>
#include <array>
#include <vector>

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

TEST_F(DisplayListReachTest, TheLastDisplaysRowIsScrolledToAndItsButtonsAct)
{
    Presenter& app = start();
    // The default placement on a 1920 x 1080 screen: the work area.
    app.mainWnd()->setPositionAndSize(0, 0, 1920, 1040, true);
    auto* list = dynamic_cast<RemoteDisplayWnd*>(app.displayListWindow());
    ASSERT_NE(list, nullptr);
    // More displays than the list's height holds; the last is a local projector.
    std::array<StubProjector, 4> stubs;
    std::vector<RemoteDisplayRef> rows;
    for (size_t i = 0; i < stubs.size(); ++i)
        rows.push_back(app.displays().add(loopback(stubs[i].port()), i + 1 == stubs.size()));
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return std::all_of(rows.begin(), rows.end(), [](const RemoteDisplayRef& d) { return d->rowSnapshot()->connected; }); },
        kDeadlineMs));
    desktop::processEventsUntil([] { return false; }, 200); // the panes follow the window's size
    list->layoutRows();
    const RemoteDisplayRef& last = rows.back();
    EXPECT_GT(last->rowRect.bottom, list->height()) << "window " << list->width() << " x " << list->height();
    ASSERT_GT(list->maxScrollPosition(), 0);

    list->scrollTo(list->maxScrollPosition());
    list->layoutRows();
    for (int button : {kButtonOnOff, kButtonFreeze, kButtonFilter, kButtonRemove, kButtonLeft, kButtonTop, kButtonFont,
                       kButtonTransition, kButtonBackgroundColour, kButtonBackgroundImage}) {
        SCOPED_TRACE(button);
        ASSERT_FALSE(last->buttonRects[size_t(button)].IsRectEmpty());
        EXPECT_TRUE(inside(last->buttonRects[size_t(button)], *list));
    }
    EXPECT_FALSE(list->grab().isNull());

    // Its freeze button freezes that display alone.
    EXPECT_EQ(list->click(centre(last->buttonRects[kButtonFreeze])), RowClickResult::Handled);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return stubs.back().status().isFlagSet(DS_FROZEN); }, kDeadlineMs));
    EXPECT_FALSE(stubs.front().status().isFlagSet(DS_FROZEN));

    // Scrolled back, the first row is where it was.
    list->scrollTo(0);
    list->layoutRows();
    EXPECT_EQ(rows.front()->rowRect.top, 4);
}

} // namespace
