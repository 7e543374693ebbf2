// The main window's pure parts and its windows' input: placement from stored values, the
// button bars' rows with their 24-pixel floor, the defaults tabs' geometry, colours and hits,
// the pin's place, and the right-click menus with the scopes they set.
#include "app_fixture.h"

#include <Presenter/mainwnd/contextmenu.h>
#include <Presenter/mainwnd/controlwnds.h>
#include <Presenter/mainwnd/defaultsview.h>
#include <Presenter/mainwnd/mainwnd.h>
#include <Presenter/mainwnd/paneheader.h>
#include <Presenter/mainwnd/panes.h>
#include <Presenter/mainwnd/placement.h>

#include <Panekit/pksplitterwnd.h>
#include <Trellis/gfont.h>
#include <Trellis/mximage.h>
#include <Trellis/xdc.h>
#include <desktop/offscreenapp.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

using namespace presenter;
using presentertest::AppFixture;
using vell::VLString;

namespace {

// Feeds placeMainWindow a table of stored placements against one screen and its work area. Either
// the stored corner and size come back unchanged, or the whole work area does; the stored values
// are not clipped or moved into view.
TEST(MainWndPlacement, StoredValuesOrTheWorkArea)
{
    const CRect screen(0, 0, 1920, 1080);
    // The work area is 40 pixels shorter than the screen, so a result that falls back to the
    // screen rectangle instead of the work area fails the comparison.
    const CRect work(0, 0, 1920, 1040);
    struct Row {
        const char* name;
        StoredPlacement stored;
        CRect rect;
        int showState;
    };
    // Stored values are left, top, width and height, while CRect takes edges: 100, 50, 800, 600
    // becomes right 100 + 800 = 900 and bottom 50 + 600 = 650. A left of 2500 lies past the
    // screen's 1920, and a width of 0 gives no usable window; both fall back to the work area. The
    // maximized row keeps its normal rectangle beside the maximized state.
    const Row rows[] = {
        {"first start", StoredPlacement{}, work, kShowNormal},
        {"stored normal", {false, 100, 50, 800, 600, kShowNormal}, CRect(100, 50, 900, 650), kShowNormal},
        {"stored maximized", {false, 10, 10, 800, 600, kShowMaximized}, CRect(10, 10, 810, 610), kShowMaximized},
        {"corner off every screen", {false, 2500, 50, 800, 600, kShowNormal}, work, kShowNormal},
        {"corner left of the screen", {false, -300, 50, 800, 600, kShowNormal}, work, kShowNormal},
        {"no size", {false, 100, 50, 0, 600, kShowNormal}, work, kShowNormal},
        {"minimized state falls back", {false, 100, 50, 800, 600, kShowMinimized}, work, kShowNormal},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Placement placement = placeMainWindow(row.stored, screen, work);
        EXPECT_EQ(placement.rect, row.rect);
        EXPECT_EQ(placement.showState, row.showState);
        EXPECT_FALSE(placement.frameless);
    }
    // Only the flag is set and the other fields keep their defaults, so frameless and on top must
    // follow from fullscreen alone, without a stored size.
    StoredPlacement full;
    full.fullscreen = true;
    const Placement placement = placeMainWindow(full, screen, work);
    EXPECT_TRUE(placement.frameless);
    EXPECT_TRUE(placement.onTop);
    // A window closed while minimized is stored as normal, so it opens restored.
    EXPECT_EQ(storedShowState(kShowMinimized), kShowNormal);
    // Maximized survives storing, unlike minimized, so a window closed maximized opens maximized
    // again.
    EXPECT_EQ(storedShowState(kShowMaximized), kShowMaximized);
}

// Checks controlFlow with a horizontal gap of 8 and a vertical gap of 2, which also serve as the
// margins before the first button and above the first row.
TEST(MainWndControlFlow, RowsWrapAtTheWidthAndKeepAFloor)
{
    // The third button is taller than the others, so the cases show that a row's height comes from
    // its tallest button.
    const std::vector<CSize> buttons{{50, 20}, {60, 20}, {40, 30}};
    struct Row {
        const char* name;
        int width;
        std::vector<CPoint> positions;
        int needed;
    };
    // At width 400 the lefts are 8, 8 + 50 + 8 = 66 and 66 + 60 + 8 = 134, and the height is 2 +
    // 30 + 2 = 34. At 150 the third button would end at 174, so it starts a row at 2 + 20 + 2 = 24
    // and the height becomes 24 + 30 + 2 = 56. At 10 no button fits, yet each still gets a row
    // instead of being dropped.
    const Row rows[] = {
        {"one row", 400, {{8, 2}, {66, 2}, {134, 2}}, 34},
        {"wraps the third", 150, {{8, 2}, {66, 2}, {8, 24}}, 56},
        {"a very narrow bar puts each alone", 10, {{8, 2}, {8, 24}, {8, 46}}, 78},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ControlFlow flow = controlFlow(buttons, row.width, 8, 2);
        EXPECT_EQ(flow.positions, row.positions);
        EXPECT_EQ(flow.neededHeight, row.needed);
    }
    // One 10-pixel button needs only 2 + 10 + 2 = 14, so the floor of 24 applies; an empty bar
    // gets the same height.
    EXPECT_EQ(controlFlow({{30, 10}}, 100, 4, 2).neededHeight, 24);
    EXPECT_EQ(controlFlow({}, 100, 4, 2).neededHeight, 24);
}

TEST(MainWndDefaultsView, TabGeometryAndHits)
{
    // The arguments are the label widths, the left edge and the top. Tabs start 2 pixels below
    // that top, are 20 high and stand 8 apart, so the second begins at 5 + 40 + 8 = 53.
    const std::vector<CRect> rects = DefaultsView::tabRects({40, 45, 38, 60, 62}, 5, 10);
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[0], CRect(5, 12, 45, 32));
    EXPECT_EQ(rects[1], CRect(53, 12, 98, 32));
    EXPECT_EQ(rects[4].right, 5 + 40 + 45 + 38 + 60 + 62 + 4 * 8);
    // The top left corner pixel belongs to the tab.
    EXPECT_EQ(DefaultsView::tabAt(rects, CPoint(5, 12)), 0);
    EXPECT_EQ(DefaultsView::tabAt(rects, CPoint(46, 20)), -1) << "the gap between two tabs";
    EXPECT_EQ(DefaultsView::tabAt(rects, CPoint(60, 33)), -1) << "below the tabs";
    EXPECT_EQ(DefaultsView::tabAt(rects, CPoint(rects[4].left + 1, 20)), 4);

    // In a column narrower than the labels (the Defaults column's default width), every tab
    // stays inside it, Options included, in order and none empty.
    const std::vector<CRect> narrow = DefaultsView::tabRects({40, 45, 38, 60, 62}, 0, 10, 150);
    ASSERT_EQ(narrow.size(), 5u);
    EXPECT_LE(narrow[4].right, 150);
    // Widths are checked before order, since a tab squeezed to nothing could still stand in the
    // right order.
    for (size_t i = 0; i < narrow.size(); ++i)
        EXPECT_GT(narrow[i].Width(), 20) << i;
    for (size_t i = 1; i < narrow.size(); ++i)
        EXPECT_GT(narrow[i].left, narrow[i - 1].right) << i;
    // A point 3 pixels inside the limit of 150 must hit the last tab, so the squeezed strip still
    // uses the room up to about its right edge.
    EXPECT_EQ(DefaultsView::tabAt(narrow, CPoint(149 - 2, 20)), 4);

    // With the words' own widths, the blanks around them give way first: at the width that
    // shows every word whole (the strip's minimum) and above, each tab holds its word.
    const std::vector<int> labels{40, 45, 38, 60, 62}, words{24, 27, 22, 42, 44};
    const int whole = DefaultsView::wholeCaptionsWidth(words);
    // The labels whole would take 245 + 4 * 8 = 277 pixels, so 240 still forces the blanks to
    // shrink. The rects inside this loop hide the outer ones, which are needed again after it.
    for (int right : {whole, whole + 30, 240}) {
        const std::vector<CRect> rects = DefaultsView::tabRects(labels, 0, 10, right, words);
        ASSERT_EQ(rects.size(), 5u);
        EXPECT_LE(rects[4].right, right) << right;
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_GE(rects[i].Width(), words[i] + 2) << right << ", tab " << i;
    }
    // Room for the labels whole: nothing changes.
    EXPECT_EQ(DefaultsView::tabRects(labels, 5, 10, 1000, words), rects);
}

TEST(MainWndDefaultsView, EveryCaptionIsWholeAtTheDefaultSize)
{
    // The tabs of the strip at its initial width, measured in the button font it is drawn in:
    // each tab is at least as wide as its word.
    desktop::ensureOffscreenApplication();
    const DisplayConfig config(nullptr);
    MXImage canvas;
    // 212 is the strip width under test and is repeated in the checks below; the canvas mainly
    // supplies a device context to measure text with.
    canvas.size(212, 24);
    CDC* cdc = canvas.GetDC();
    ASSERT_NE(cdc, nullptr);
    {
        // The inner block ends the life of the XDC before ReleaseDC hands back the context it was
        // built on.
        XDC dc(cdc);
        GFont font = config.buttonFont;
        font.select(dc);
        std::vector<int> labels, words;
        for (int tab = 0; tab < DefaultsView::kTabCount; ++tab) {
            const VLString text(DefaultsView::label(tab));
            // The label carries its own blanks, so it is trimmed to measure the word alone; two
            // blanks on either side are then added back for the full label width.
            words.push_back(dc.GetTextExtent(text.trimmed()).cx);
            labels.push_back(words.back() + 2 * dc.GetTextExtent(VLString("  ")).cx);
        }
        EXPECT_LE(DefaultsView::wholeCaptionsWidth(words), 212) << "the initial width holds every word";
        const std::vector<CRect> rects = DefaultsView::tabRects(labels, 0, 0, 212, words);
        for (int tab = 0; tab < DefaultsView::kTabCount; ++tab)
            EXPECT_GE(rects[size_t(tab)].Width(), words[size_t(tab)]) << DefaultsView::label(tab);
    }
    canvas.ReleaseDC();
}

TEST(MainWndDefaultsView, TabColoursFromTheDefaultFormats)
{
    const DisplayConfig config(nullptr);
    // Pairs of text and fill in tab order. Colours hold red in the lowest byte, so 0xA00000 is a
    // blue and 0x000064 a dark red.
    const std::pair<Color, Color> expected[] = {
        {0xFFFFFF, 0xA00000}, {0xFFFFFF, 0x00A000}, {0xFFFFFF, 0x000064}, {0xFFFFFF, 0x000000}, {0x000000, 0xC8C8C8},
    };
    for (int tab = 0; tab < DefaultsView::kTabCount; ++tab) {
        const DefaultsView::TabLook look = DefaultsView::look(config, tab);
        EXPECT_EQ(look.text, expected[tab].first) << tab;
        EXPECT_EQ(look.fill, expected[tab].second) << tab;
        EXPECT_FALSE(look.image) << tab;
    }
    EXPECT_STREQ(DefaultsView::label(3), "  Images  ");
}

TEST(MainWndPaneHeader, PinSitsAtTheTopRight)
{
    // The right edge is 200 - 2 = 198 and the left 198 - 16 = 182; the top is 2 and the bottom 2 +
    // 16 = 18.
    EXPECT_EQ(PaneHeader::pinRectFor(CRect(0, 0, 200, 20), 16), CRect(182, 2, 198, 18));
}

// Replaces the context menu with a recorder, so a right click returns at once with a prepared
// answer instead of waiting for a user.
class MainWndInputTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        contextMenuRunner() = [this](QWidget*, const std::vector<MenuEntry>& entries, const QPoint&) {
            std::vector<int> ids;
            for (const MenuEntry& entry : entries)
                ids.push_back(entry.id);
            menus.push_back(ids);
            return choice;
        };
    }
    void TearDown() override
    {
        // The runner outlives the fixture and its lambda captures this, so it is cleared before
        // the fixture is torn down.
        contextMenuRunner() = nullptr;
        AppFixture::TearDown();
    }

    // The entry ids of each menu opened, in order of opening.
    std::vector<std::vector<int>> menus;
    // The id the replaced menu reports as chosen; the tests leave it at 0 when they only look at
    // which menu opened.
    int choice = 0;
};

// Drives the mouse handlers directly, then checks the scope left in the app, the entries offered
// and, for the Images tab, where the chosen transition ends up.
TEST_F(MainWndInputTest, RightClicksSetTheScopeOfTheirMenus)
{
    Presenter& app = start();
    auto* live = dynamic_cast<PKSplitterWnd*>(app.presentationPane()->getPane(3)->getWnd());
    ASSERT_NE(live, nullptr);
    auto* bar = dynamic_cast<DisplayControlWnd*>(live->getPane(1)->getWnd());
    ASSERT_NE(bar, nullptr);
    // Takes the position from the laid-out bar, so the clicks still land if buttons wrap or move.
    auto centreOf = [&](int id) {
        int x = 0, y = 0;
        PKComponent* button = bar->getComponentByID(UINT(id));
        button->getPosition(x, y);
        return CPoint(x + button->size().cx / 2, y + button->size().cy / 2);
    };
    // Starts from a known scope, so the check after the On/Off click shows that this click left it
    // alone.
    app.setMenuScope(kScopeNone);
    bar->onRightMouseButton(1, centreOf(20));
    EXPECT_TRUE(menus.empty()) << "On/Off opens nothing";
    EXPECT_EQ(app.menuScope(), kScopeNone);
    bar->onRightMouseButton(1, centreOf(17));
    EXPECT_EQ(app.menuScope(), kScopeBlackButton);
    bar->onRightMouseButton(1, centreOf(19));
    EXPECT_EQ(app.menuScope(), kScopeLogoButton);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0], (std::vector<int>{30012}));
    EXPECT_EQ(menus[1], (std::vector<int>{30012, 30014, 30017}));

    // The Images tab edits the images transition, not format 3's.
    DefaultsView* tabs = app.defaultsView();
    ASSERT_NE(tabs, nullptr);
    // Renders the widget right away, without waiting for the event loop, before the tab rectangles
    // are read.
    tabs->widget()->grab();
    ASSERT_EQ(tabs->tabs().size(), 5u);
    const CRect images = tabs->tabs()[3];
    // The scripted answer for the transition edit that entry 30012 leads to. Type 3 serves as a
    // marker that is looked for in both places below.
    DisplayTransition chosen;
    chosen.type(3);
    chosen.duration(700);
    script.transitions.push_back(chosen);
    choice = 30012;
    tabs->onRightMouseButton(1, CPoint(images.left + 2, images.top + 2));
    EXPECT_EQ(app.menuScope(), kScopeImageFormat);
    EXPECT_EQ(menus.back(), (std::vector<int>{30012, 30017}));
    EXPECT_EQ(app.displayConfig().transition(kTransitionImages).type(), 3);
    EXPECT_NE(app.displayConfig().format(kFormatImage).transition.type(), 3);

    // A right click on Options and a left click on Song do nothing; a left click on Options
    // opens the options.
    const size_t menusBefore = menus.size();
    const CRect options = tabs->tabs()[4];
    tabs->onRightMouseButton(1, CPoint(options.left + 2, options.top + 2));
    tabs->onLeftMouseButton(1, CPoint(tabs->tabs()[0].left + 2, tabs->tabs()[0].top + 2));
    EXPECT_EQ(menus.size(), menusBefore);
    EXPECT_TRUE(std::find(script.shown.begin(), script.shown.end(), "options") == script.shown.end());
    tabs->onLeftMouseButton(1, CPoint(options.left + 2, options.top + 2));
    EXPECT_FALSE(std::find(script.shown.begin(), script.shown.end(), "options") == script.shown.end());
    // A narrow pane still reports the whole strip as its minimum width.
    EXPECT_EQ(tabs->getMinSize().cx, tabs->tabs()[4].right + 8 - tabs->tabs()[0].left);
}

TEST_F(MainWndInputTest, DefaultsTabsArePaintedInTheirFormatsColours)
{
    Presenter& app = start();
    DefaultsView* tabs = app.defaultsView();
    ASSERT_NE(tabs, nullptr);
    const QImage picture = tabs->widget()->grab().toImage();
    ASSERT_EQ(tabs->tabs().size(), 5u);
    // Sampled just inside each tab's frame, away from its label.
    const Color fills[] = {0xA00000, 0x00A000, 0x000064, 0x000000, 0xC8C8C8};
    // Reads the pixel 2 in from the tab's corner and compares it by channel: for 0xA00000 red and
    // green are 0 and blue is 160.
    for (int tab = 0; tab < 5; ++tab) {
        const CRect rect = tabs->tabs()[size_t(tab)];
        const QColor pixel = picture.pixelColor(rect.left + 2, rect.top + 2);
        const Color fill = fills[tab];
        EXPECT_EQ(pixel.red(), int(fill & 0xFF)) << tab;
        EXPECT_EQ(pixel.green(), int((fill >> 8) & 0xFF)) << tab;
        EXPECT_EQ(pixel.blue(), int((fill >> 16) & 0xFF)) << tab;
    }
}

// The bar's rows depend on its width and the pane's height on the rows, so the test waits for the
// two to agree before it compares positions.
TEST_F(MainWndInputTest, NarrowBarWrapsAndItsPaneGrowsToTheRows)
{
    Presenter& app = start();
    SelectionPane* column = app.selectionPane();
    ASSERT_NE(column, nullptr);
    auto* bar = dynamic_cast<ControlWnd*>(column->getPane(1)->getWnd());
    ASSERT_NE(bar, nullptr);
    // Six buttons do not fit 200 pixels in one row.
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return column->getPane(1)->currentSize() == bar->neededHeight(); }, 20000));
    EXPECT_GT(bar->neededHeight(), ControlWnd::kMinHeight);
    // Only the vertical positions matter; x is a throwaway that the second call overwrites.
    int x = 0, barTop = 0, viewTop = 0;
    bar->getPosition(x, barTop);
    column->getPane(2)->getWnd()->getPosition(x, viewTop);
    EXPECT_EQ(viewTop, barTop + bar->neededHeight() + column->getBar(1)->size()) << "the view starts below the rows";
}

// A pin click must show in three places at once: the header, the stored display configuration and
// the fixed state of the outer pane. A second click has to undo it.
TEST_F(MainWndInputTest, PinClickFixesTheColumnAndIsStored)
{
    Presenter& app = start();
    auto* selection = app.selectionPane();
    ASSERT_NE(selection, nullptr);
    auto* header = dynamic_cast<PaneHeader*>(selection->getPane(0)->getWnd());
    ASSERT_NE(header, nullptr);
    // Painting comes first because the pin's rectangle is read right after; an empty one means
    // there is nothing to click, and the test is skipped.
    header->widget()->grab();
    if (header->pinRect().IsRectEmpty())
        GTEST_SKIP() << "the pin picture did not load";
    const CPoint inside(header->pinRect().left + 1, header->pinRect().top + 1);
    header->onLeftMouseButton(1, inside);
    EXPECT_TRUE(header->pinned());
    EXPECT_TRUE(app.displayConfig().pinned(0));
    EXPECT_TRUE(app.presentationPane()->getPane(0)->fixed());
    header->onLeftMouseButton(1, inside);
    EXPECT_FALSE(app.presentationPane()->getPane(0)->fixed());
    EXPECT_FALSE(app.displayConfig().pinned(0));
}

} // namespace
