// The display list: row geometry, the empty window, and row clicks against the loopback
// projector stand-in (requests unfiltered, the filter dialog, removing a local projector, only
// removing for a display that is not connected); rows that stay put when a notice comes or a
// display goes.
#include "presentertestsupport.h"
#include "stubprojector.h"
#include "workertestsupport.h"

#include <Presenter/displaylist/displayrowlayout.h>
#include <Presenter/displaylist/remotedisplaywnd.h>
#include <Presenter/models/mediaobjects.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Beamcore/projectorprotocol.h>

#include <desktop/testing/qtapptest.h>

#include <QImage>

using namespace presenter;
using presentertest::waitUntil;
using presentertest::WorkerPresenter;
using vell::VLString;

namespace {

CSize sixteen(int)
{
    return CSize(16, 16);
}

TEST(DisplayRowLayout, PlacesThePreviewTheColumnAndTheButtonGroups)
{
    const RowState connected{true, false, 0, DisplaySize{1920, 1080}};
    // A preview area 320 pixels wide: 4 + 23 + 320 + 4.
    const DisplayRowLayout wide = layoutDisplayRow(CRect(4, 4, 351, 900), 10, connected, sixteen);
    EXPECT_EQ(wide.preview, CRect(27, 15, 347, 195));
    EXPECT_EQ(wide.buttons[kButtonOnOff], CRect(4, 15, 24, 35)); // fitted to the column width
    EXPECT_EQ(wide.buttons[kButtonFreeze].top, 37);
    EXPECT_TRUE(wide.buttons[kButtonRemove].IsRectEmpty()); // not a local projector
    // Wide enough: the three groups on one line below the preview.
    EXPECT_EQ(wide.buttons[kButtonLeft], CRect(27, 197, 43, 213));
    EXPECT_EQ(wide.buttons[kButtonTop].top, 197);
    EXPECT_EQ(wide.buttons[kButtonBackgroundImage].top, 197);
    EXPECT_EQ(wide.height, 213 - 4);

    // Narrow: each group starts a line of its own.
    const DisplayRowLayout narrow = layoutDisplayRow(CRect(4, 4, 104, 900), 10, connected, sixteen);
    const int line = narrow.buttons[kButtonLeft].top;
    EXPECT_EQ(narrow.buttons[kButtonTop].top, line + 18);
    EXPECT_EQ(narrow.buttons[kButtonFont].top, line + 36);
    EXPECT_EQ(narrow.buttons[kButtonTop].left, 27);
    EXPECT_EQ(narrow.height, narrow.buttons[kButtonFont].bottom - 4);

    // A display that is not connected: no buttons below the preview, but a row as high as a
    // connected one (the rows after it stay put when it goes), never down to the window's
    // bottom.
    RowState gone{false, true, 0, DisplaySize{0, 0}};
    const DisplayRowLayout idle = layoutDisplayRow(CRect(4, 4, 351, 900), 10, gone, sixteen);
    EXPECT_EQ(idle.preview.Height(), 240); // 640 by 480 when the size is unknown
    for (int button : {kButtonLeft, kButtonTop, kButtonFont, kButtonTransition, kButtonBackgroundColour,
                       kButtonBackgroundImage})
        EXPECT_TRUE(idle.buttons[size_t(button)].IsRectEmpty());
    EXPECT_EQ(idle.images[kButtonOnOff], 0);
    EXPECT_EQ(idle.images[kButtonFreeze], 5);
    EXPECT_EQ(idle.images[kButtonFilter], 9);
    EXPECT_EQ(idle.images[kButtonRemove], 3);
    for (const CRect& row : {CRect(4, 4, 351, 900), CRect(4, 4, 104, 900)}) {
        RowState connectedLocal{true, true, 0, DisplaySize{0, 0}};
        EXPECT_EQ(layoutDisplayRow(row, 10, gone, sixteen).height, layoutDisplayRow(row, 10, connectedLocal, sixteen).height)
            << row.Width();
    }
    EXPECT_LT(idle.height, 900 - 4);
}

TEST(DisplayRowLayout, ButtonPicturesFollowTheDisplayStatus)
{
    EXPECT_EQ(rowButtonImage(kButtonOnOff, RowState{true, false, DS_INACTIVE, {}}), 1);
    EXPECT_EQ(rowButtonImage(kButtonOnOff, RowState{true, false, 0, {}}), 2);
    EXPECT_EQ(rowButtonImage(kButtonFreeze, RowState{true, false, DS_FROZEN, {}}), 7);
    EXPECT_EQ(rowButtonImage(kButtonFreeze, RowState{true, false, 0, {}}), 6);
    EXPECT_EQ(rowButtonImage(kButtonFilter, RowState{true, false, 0, {}}), 8);
    EXPECT_EQ(previewHeight(320, DisplaySize{1920, 1080}), 180);
}

class DisplayListTest : public desktop::testing::QtAppTest {
protected:
    DisplayListTest() : displays(app, app.store()), window(app, displays, localProjectors, nullptr)
    {
        window.resize(400, 700);
    }
    ~DisplayListTest() override { displays.stopAll(); }

    Connection address(uint16_t port) const { return Connection(VLString("stub"), VLString("127.0.0.1"), port); }
    RemoteDisplayRef connect(bool closeOnExit)
    {
        RemoteDisplayRef display = displays.add(address(stub.port()), closeOnExit);
        EXPECT_TRUE(waitUntil([&] { return display->rowSnapshot()->connected; }));
        window.layoutRows();
        return display;
    }
    static QPoint centre(const CRect& rect) { return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

    WorkerPresenter app;
    StubProjector stub;
    RemoteDisplayManager displays;
    SystemProcessLauncher launcher;
    LocalProjectors localProjectors{displays, app.store(), launcher};
    RemoteDisplayWnd window;
};

TEST_F(DisplayListTest, WithoutDisplaysOnlyTheNoticeIsShown)
{
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(window.displaysAtLastPaint(), 0);
    int white = 0;
    for (int x = 0; x < shown.width(); ++x)
        white += shown.pixelColor(x, shown.height() / 2).lightness() > 200 ? 1 : 0;
    EXPECT_GT(white, 0); // the centred text
    EXPECT_EQ(shown.pixelColor(5, 5).lightness() > 200, false);
}

TEST_F(DisplayListTest, AnAlignmentButtonIsSentUnfilteredAndTheFilterStays)
{
    // The stored filter leaves text styles out, alignment included.
    app.store().setRegistryInteger(RemoteDisplay::registrySection(stub.status().name(), address(stub.port())),
                                   VLString("Filter"), kFilterTextStyles);
    RemoteDisplayRef display = connect(false);
    ASSERT_EQ(display->rowSnapshot()->filter, kFilterTextStyles);
    EXPECT_FALSE(window.grab().isNull());
    EXPECT_EQ(window.displaysAtLastPaint(), 1);

    const size_t before = stub.requestCount();
    const size_t notesBefore = app.notes().size();
    ASSERT_FALSE(display->buttonRects[kButtonCentre].IsRectEmpty());
    EXPECT_EQ(window.click(centre(display->buttonRects[kButtonCentre])), RowClickResult::Handled);
    ASSERT_TRUE(stub.waitForRequests(before + 1));
    bool aligned = false;
    for (const vell::VLMsg& request : stub.requests())
        aligned = aligned || beamcore::commandOf(request.id()) == beamcore::CMD_SET_HALIGN;
    EXPECT_TRUE(aligned);
    // The window's own note, then the display thread's once the request is done.
    ASSERT_TRUE(waitUntil([&] { return app.notes().size() >= notesBefore + 2; }));
    EXPECT_EQ(display->rowSnapshot()->filter, kFilterTextStyles);
}

TEST_F(DisplayListTest, TheFilterButtonEditsACopyAndIsNotARepaint)
{
    RemoteDisplayRef display = connect(false);
    int shown = -1;
    window.dialogs.editFilter = [&](int32_t& filter, QWidget*) {
        shown = filter;
        filter = kFilterMedia;
        return true;
    };
    const size_t notesBefore = app.notes().size();
    EXPECT_EQ(window.click(centre(display->buttonRects[kButtonFilter])), RowClickResult::FilterOnly);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(app.notes().size(), notesBefore); // the window asked for no repaint
    EXPECT_TRUE(waitUntil([&] { return display->rowSnapshot()->filter == kFilterMedia; }));
}

// Which local projectors the count follows is theirs to say (localprojectors_test.cpp): a
// display they did not start leaves it.
TEST_F(DisplayListTest, RemovingALocalProjectorShutsItDown)
{
    app.options().setLocalProjectorCount(1);
    RemoteDisplayRef display = connect(true);
    ASSERT_FALSE(display->buttonRects[kButtonRemove].IsRectEmpty());
    EXPECT_EQ(window.click(centre(display->buttonRects[kButtonRemove])), RowClickResult::Handled);
    EXPECT_TRUE(displays.activeDisplays().empty());
    EXPECT_EQ(app.options().localProjectorCount(), 1);
    EXPECT_TRUE(waitUntil([&] { return display->stopped(); }));
    EXPECT_TRUE(stub.shutdownRequested());
}

TEST_F(DisplayListTest, ADisplayThatIsNotConnectedHasNoActionButtonsButCanBeRemoved)
{
    uint16_t closedPort = 0;
    {
        StubProjector gone;
        closedPort = gone.port();
    }
    RemoteDisplayRef display = displays.add(address(closedPort), true);
    ASSERT_TRUE(waitUntil([&] { return app.onDisplayConnectedCalls() >= 1; }));
    ASSERT_FALSE(display->rowSnapshot()->connected);
    window.layoutRows();
    for (int button : {kButtonLeft, kButtonTop, kButtonFont, kButtonBackgroundImage})
        EXPECT_TRUE(display->buttonRects[size_t(button)].IsRectEmpty());
    const size_t notesBefore = app.notes().size();
    for (int button : {kButtonOnOff, kButtonFreeze, kButtonFilter})
        EXPECT_EQ(window.click(centre(display->buttonRects[size_t(button)])), RowClickResult::None) << button;
    EXPECT_EQ(app.notes().size(), notesBefore);
    // Its row ends above the window's bottom.
    EXPECT_LT(display->rowRect.bottom, window.height());
    EXPECT_FALSE(window.grab().isNull());

    // The projector that never answered goes from the list by its remove button.
    ASSERT_FALSE(display->buttonRects[kButtonRemove].IsRectEmpty());
    EXPECT_EQ(window.click(centre(display->buttonRects[kButtonRemove])), RowClickResult::Handled);
    EXPECT_TRUE(displays.activeDisplays().empty());
    EXPECT_TRUE(waitUntil([&] { return display->stopped(); }));
}

TEST_F(DisplayListTest, RowsKeepTheirPlaceWhenANoticeComesAndWhenADisplayGoes)
{
    auto first = std::make_unique<StubProjector>();
    StubProjector second;
    RemoteDisplayRef upper = displays.add(address(first->port()), true);
    RemoteDisplayRef lower = displays.add(address(second.port()), true);
    ASSERT_TRUE(waitUntil([&] { return upper->rowSnapshot()->connected && lower->rowSnapshot()->connected; }));
    window.layoutRows();
    const CRect placed = lower->rowRect;
    const CRect remove = lower->buttonRects[kButtonRemove];

    // The upper display refuses a web page (the stand-in has none): its row tells it.
    DisplayObjectRef page(new WebpageDisplayObject({}, VLString("https://example.org/"), nullptr));
    ASSERT_TRUE(upper->queue(*page));
    ASSERT_TRUE(waitUntil([&] { return !upper->rowSnapshot()->notice.isEmpty(); }));
    window.layoutRows();
    EXPECT_EQ(lower->rowRect, placed) << "a notice moved the next row";
    EXPECT_FALSE(window.grab().isNull());

    // The upper projector goes: its row says "not connected" and no longer the notice.
    first.reset();
    ASSERT_TRUE(waitUntil([&] { return !upper->rowSnapshot()->connected; }));
    EXPECT_TRUE(upper->rowSnapshot()->notice.isEmpty());
    window.layoutRows();
    EXPECT_EQ(lower->rowRect, placed) << "a display that went moved the next row";
    EXPECT_EQ(lower->buttonRects[kButtonRemove], remove);
}

} // namespace
