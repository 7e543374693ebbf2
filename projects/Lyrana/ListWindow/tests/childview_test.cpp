// The list view in a window (offscreen): the page counted from the first row, End drawing the
// selection, clicks on the header, rows and below them, measuring once per font, and the
// stored appearance in both value-name schemes.
#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <Hearth/appconfig.h>
#include <Trellis/qtext.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/wintypes.h>
#include <vellrt/vlregistry.h>

#include <ListWindow/childview.h>
#include <ListWindow/listdisplayconfig.h>

#include "testrows.h"

namespace {

// Drives a ChildView inside a host widget and checks what it draws and how it answers input.
// TestView supplies numbered rows and records commands; the ListView fixture creates it through
// make, and render paints it into an image whose pixels can be sampled. Keys and clicks are direct
// calls to the view's handlers, with coordinates taken from the view's own layout. The
// DisplayConfigStore test at the end needs no window: it saves and loads settings through the
// registry.
constexpr int kOpenCommand = 40007;

class TestView : public ChildView {
public:
    explicit TestView(ListDisplayConfig& config, bool withFilter = false, const util::VLAppConfig* appConfig = nullptr)
        : ChildView(config, appConfig, withFilter)
    {
    }

    int rowCount = 0;
    std::vector<int> commands;

    // Returning true reports the command as handled; the list keeps the ids in order, so a test
    // can also prove that nothing was sent.
    bool handleCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }

protected:
    std::vector<std::unique_ptr<ListRow>> makeRows() override { return lwtest::numberedRows(rowCount); }
    int columnCount() const override { return 2; }
    vell::VLString columnTitle(int column) const override { return column == 0 ? "Title" : "Kind"; }
    int openCommandId() const override { return kOpenCommand; }
};

// The view is declared last and so destroyed first, while the config it was built on and its host
// widget still exist.
class ListView : public desktop::testing::QtAppTest {
protected:
    ListDisplayConfig config{"Test/DisplayConfig", 1, false};
    QWidget host;
    std::unique_ptr<TestView> view;

    // rowCount has to be set before rebuildRows, because makeRows reads it. The ASSERT needs a
    // void function and leaves only make, not the calling test, when it fails.
    void make(int rows, int height, bool withFilter = false, const util::VLAppConfig* appConfig = nullptr)
    {
        view = std::make_unique<TestView>(config, withFilter, appConfig);
        view->rowCount = rows;
        view->rebuildRows();
        view->setInitialSize(300, height);
        host.resize(300, height);
        ASSERT_TRUE(view->createAt(0, 0, &host));
    }
    QImage render()
    {
        QImage image(view->widget()->size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is filled before painting.
        image.fill(Qt::black);
        view->widget()->render(&image);
        return image;
    }
};

// The lowest byte is red, then green, then blue: 0xFFDCC8 gives red 200, green 220 and blue 255.
QColor colorOf(DWORD value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

TEST_F(ListView, ThePageCountsRowsBelowTheHeader)
{
    make(100, 240, true);
    render();
    const CRect client = view->clientRect();
    // Integer division drops a partly visible row: 200 pixels with rows of 18 make a page of 11,
    // which takes 198.
    const int expected = (client.bottom - view->firstRowTop()) / view->rowHeight();
    EXPECT_GT(view->headerTop(), 0) << "the filter line is above the header";
    EXPECT_EQ(view->state().page(), expected);
    EXPECT_LE(view->firstRowTop() + expected * view->rowHeight(), client.bottom) << "every row of the page is drawn whole";
}

TEST_F(ListView, EndShowsTheSelectedRowDrawn)
{
    make(100, 240);
    render();
    view->onKey(1, VK_END, 1, 0);
    const QImage image = render();
    const ListState& state = view->state();
    ASSERT_EQ(state.selection(), 99);
    // The selection is an index into all shown rows; subtracting the top row gives its place on
    // the page, from which the pixel position follows.
    const int offset = state.selection() - state.topRow();
    ASSERT_LT(offset, state.page());
    // Half a row height is added to sample the middle of the row, away from its edges.
    const int y = view->firstRowTop() + offset * view->rowHeight() + view->rowHeight() / 2;
    ASSERT_LT(y, image.height());
    // The right edge of the row is background only: the selected colour.
    EXPECT_EQ(image.pixelColor(image.width() - 30, y).rgb(), colorOf(config.style(0).selectedBgColor).rgb());
    // The row above must have the unselected colour, otherwise a view painted in one colour
    // throughout would pass.
    const int above = y - view->rowHeight();
    EXPECT_EQ(image.pixelColor(image.width() - 30, above).rgb(), colorOf(config.style(0).unselectedBgColor).rgb());
}

TEST_F(ListView, DoubleClicksOpenRowsButNotTheAreaBelowThem)
{
    make(3, 300);
    render();
    // Three rows fill places 0 to 2, so place 5 is empty although it lies inside the window.
    const int below = view->firstRowTop() + 5 * view->rowHeight();
    view->onLeftMouseButton(2, CPoint(20, below));
    EXPECT_TRUE(view->commands.empty());
    EXPECT_EQ(view->state().selection(), -1);

    // One row height plus one pixel below the first row's top is just inside the second row, index
    // 1.
    view->onLeftMouseButton(2, CPoint(20, view->firstRowTop() + view->rowHeight() + 1));
    EXPECT_EQ(view->state().selection(), 1);
    EXPECT_EQ(view->commands, std::vector<int>{kOpenCommand});
}

TEST_F(ListView, AHeaderClickFlipsTheSortDirection)
{
    make(5, 300);
    render();
    ASSERT_EQ(view->headerCells().size(), 2u);
    const CRect first = view->headerCells()[0];
    // The list starts ascending on column 0, so one click there makes it descending and the last
    // of the five rows, "row 004", comes first.
    view->onLeftMouseButton(1, CPoint(first.left + 3, first.top + 2));
    EXPECT_TRUE(view->state().descending());
    EXPECT_EQ(view->state().shownRow(0)->getCellText(0), vell::VLString("row 004"));
    const CRect second = view->headerCells()[1];
    // A click on another column does not carry the descending order over; it starts ascending.
    view->onLeftMouseButton(1, CPoint(second.left + 3, second.top + 2));
    EXPECT_EQ(view->state().sortColumn(), 1);
    EXPECT_FALSE(view->state().descending());
}

TEST_F(ListView, TheSortColumnShowsItsArrowFromTheResourceFiles)
{
    const util::VLAppConfig appConfig("ListWindowTest", SUITE_BIN_DIR);
    make(3, 200, false, &appConfig);
    // Counts the dark pixels in a header cell and up to 20 pixels past its right edge. Column 1
    // must give zero, so the title text itself must not be dark enough to count.
    const auto arrowPixels = [&](int column) {
        const QImage image = render();
        const CRect cell = view->headerCells()[size_t(column)];
        int count = 0;
        for (int y = cell.top; y < cell.bottom; ++y) {
            for (int x = cell.left; x < cell.right + 20 && x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() < 80 && c.green() < 80 && c.blue() < 80)
                    ++count;
            }
        }
        return count;
    };
    EXPECT_GT(arrowPixels(0), 10);
    EXPECT_EQ(arrowPixels(1), 0);
}

TEST_F(ListView, ClickingTheFilterLabelClearsTheFilter)
{
    make(20, 300, true);
    render();
    // No row text "row 000" to "row 019" contains an x, so the filter hides them all and clearing
    // it is visible as a return to 20.
    view->onChar('x', 1);
    EXPECT_EQ(view->state().shownCount(), 0);
    const CRect label = view->filterLabelRect();
    view->onLeftMouseButton(1, CPoint(label.left + 2, label.top + 2));
    EXPECT_TRUE(view->state().filterText().isEmpty());
    EXPECT_EQ(view->state().shownCount(), 20);
}

TEST_F(ListView, RowsAreMeasuredOncePerFont)
{
    make(10, 300);
    // The row stays owned by the state; the pointer remains usable because the test does not
    // rebuild the rows.
    const ListRow* row = view->state().allRows().front().get();
    EXPECT_EQ(row->measureCount(), 1);
    view->measureColumns();
    view->measureColumns();
    EXPECT_EQ(row->measureCount(), 1);
    // Changing the font size makes the stored measurement stale, so the next call measures once
    // more: the count goes from 1 to 2.
    config.selectionFontSize = 14.0;
    view->measureColumns();
    EXPECT_EQ(row->measureCount(), 2);
    EXPECT_GT(view->columnWidths()[0], 0);
}

class DisplayConfigStore : public ::testing::Test {
protected:
    util::VLAppConfig appConfig{"ListWindowTest"};
    // Runs after a failed assertion too, so saved values cannot reach a later run, which expects
    // defaults from an empty store.
    void TearDown() override { vl_registry_removeKey(VL_REGISTRY_HIVE_USER, appConfig.getRegistryKey()); }
};

TEST_F(DisplayConfigStore, RoundTripsInBothValueNameSchemes)
{
    struct Scheme {
        const char* group;
        int styles;
        bool numbered;
        const char* lastStyleValue;
    };
    // With numbering, the style's index is appended to the value name, so the last of three styles
    // ends in 2; the single style has no suffix.
    const Scheme schemes[] = {
        {"DisplayConfig/Hymnarium", 3, true, "selectionUnselectedBgColor2"},
        {"Stylewright/DisplayConfig", 1, false, "selectionUnselectedBgColor"},
    };
    for (const Scheme& scheme : schemes) {
        // Nothing is stored under this group yet, so load must leave the defaults. The groups
        // differ, so the first scheme's save does not affect the second.
        ListDisplayConfig fresh(scheme.group, scheme.styles, scheme.numbered);
        fresh.load(appConfig);
        EXPECT_EQ(fresh.mainBgColor, 0x505050u);
        EXPECT_EQ(fresh.columnTitleFontStyle, 1);
        EXPECT_EQ(fresh.style(scheme.styles - 1).fontStyle, scheme.numbered ? 2 : 0);

        ListDisplayConfig changed(scheme.group, scheme.styles, scheme.numbered);
        changed.mainBgColor = 0x123456;
        changed.columnTitleFontName = "DejaVu Sans";
        changed.selectionFontSize = 11.5;
        changed.style(scheme.styles - 1).unselectedBgColor = 0xABCDEF;
        ASSERT_TRUE(changed.save(appConfig));
        EXPECT_TRUE(vl_registry_hasValue(VL_REGISTRY_HIVE_USER, appConfig.getRegistryKey() + "/" + scheme.group,
                                         scheme.lastStyleValue));

        // A separate object is loaded, so the values can come only from the store and not from
        // memory.
        ListDisplayConfig read(scheme.group, scheme.styles, scheme.numbered);
        read.load(appConfig);
        EXPECT_EQ(read.mainBgColor, 0x123456u);
        EXPECT_EQ(read.columnTitleFontName, vell::VLString("DejaVu Sans"));
        EXPECT_DOUBLE_EQ(read.selectionFontSize, 11.5);
        EXPECT_EQ(read.style(scheme.styles - 1).unselectedBgColor, 0xABCDEFu);
        // This colour was not changed before saving, so it must come back as its default.
        EXPECT_EQ(read.style(0).selectedBgColor, 0xFFDCC8u);
    }
}

} // namespace
