// Start page: the grid from the pictures, placement in an area, the mouse and focus rules,
// painting, and a click that reaches the document.
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <Trellis/startpage/startpagedoc.h>
#include <Trellis/startpage/startpageview.h>
#include <desktop/testing/qtapptest.h>

#include "imagefiles.h"

// Qt waits 5 s for a window by default; a loaded machine can take longer to map one.
static constexpr int kWindowWaitMs = 60000;

namespace {

using vell::VLString;

class TestStartPage : public CStartPageDoc {
public:
    TestStartPage() : CStartPageDoc(VLString("Welcome"), 0, 0) {}
    std::vector<unsigned> clicks;
    void OnButtonClicked(unsigned id) override { clicks.push_back(id); }
};

class StartPageTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(writeImage(m_folder.filePath(QStringLiteral("square.png")), solidImage(40, 40, Qt::red), "PNG"));
        ASSERT_TRUE(writeImage(m_folder.filePath(QStringLiteral("wide.png")), solidImage(80, 40, Qt::green), "PNG"));
    }
    VLString file(const char* name) const
    {
        return VLString(m_folder.filePath(QString::fromLatin1(name)).toStdString());
    }
    /* Adds count square pictures with ids first, first + 1, ... */
    void addSquares(CStartPageLayout& layout, int count, unsigned first = 1)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(layout.addPicture(file("square.png"), first + unsigned(i), true));
    }
    static int placedCount(const CStartPageLayout& layout)
    {
        int placed = 0;
        for (int r = 0; r < layout.getImageRowCount(); ++r)
            for (int c = 0; c < layout.getImageColumnCount(); ++c)
                placed += layout.getImage(c, r) ? 1 : 0;
        return placed;
    }

    QTemporaryDir m_folder;
};

TEST_F(StartPageTest, PicturesThatDoNotLoadAreNotAdded)
{
    CStartPageLayout layout;
    EXPECT_FALSE(layout.addPicture(file("missing.png"), 5, true));
    EXPECT_FALSE(layout.addPicture(987654u, true)); // no file named by the number
    EXPECT_EQ(layout.getImageCount(), 0);
    EXPECT_TRUE(layout.addPicture(file("square.png"), 5, false));
    ASSERT_NE(layout.getImage(0), nullptr);
    EXPECT_EQ(layout.getImage(0)->id(), 5u);
    EXPECT_FALSE(layout.getImage(0)->enabled());
    EXPECT_EQ(layout.getImage(1), nullptr);
    EXPECT_EQ(layout.getImage(-1), nullptr);
}

TEST_F(StartPageTest, GridByCountPlacesEveryPicture)
{
    const int columns[] = {0, 1, 2, 3, 2, 3, 3, 4, 4, 3, 5, 4, 4, 5, 5, 5, 6, 6, 6, 5, 5, 5};
    const int rows[] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 3, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 5};
    for (int n = 0; n <= 21; ++n) {
        CStartPageLayout layout;
        addSquares(layout, n);
        layout.loadImages();
        EXPECT_EQ(layout.getImageColumnCount(), columns[n]) << n;
        EXPECT_EQ(layout.getImageRowCount(), rows[n]) << n;
        EXPECT_EQ(placedCount(layout), n) << n;
    }
    // Beyond the table every picture still finds a cell: 33 pictures, 7 rows of 5.
    CStartPageLayout many;
    addSquares(many, 33);
    many.loadImages();
    EXPECT_EQ(many.getImageRowCount(), 7);
    EXPECT_EQ(many.getImageColumnCount(), 5);
    EXPECT_EQ(placedCount(many), 33);

    // Seven pictures: four, then three and an empty cell; filled row by row.
    CStartPageLayout seven;
    addSquares(seven, 7);
    seven.loadImages();
    EXPECT_EQ(seven.getImage(3, 0)->id(), 4u);
    EXPECT_EQ(seven.getImage(0, 1)->id(), 5u);
    EXPECT_EQ(seven.getImage(3, 1), nullptr);
    EXPECT_EQ(seven.getImage(4, 0), nullptr);
    EXPECT_EQ(seven.getImage(0, 2), nullptr);
}

TEST_F(StartPageTest, RowBreaksCentreShortRows)
{
    CStartPageLayout layout;
    addSquares(layout, 3, 1);
    ASSERT_TRUE(layout.addPicture(file("square.png"), 0, true)); // row break
    addSquares(layout, 1, 4);
    layout.loadImages();
    ASSERT_EQ(layout.getImageRowCount(), 2);
    ASSERT_EQ(layout.getImageColumnCount(), 3);
    for (unsigned c = 0; c < 3; ++c)
        EXPECT_EQ(layout.getImage(int(c), 0)->id(), c + 1);
    EXPECT_EQ(layout.getImage(0, 1), nullptr);
    EXPECT_EQ(layout.getImage(1, 1)->id(), 4u);
    EXPECT_EQ(layout.getImage(2, 1), nullptr);
    EXPECT_EQ(placedCount(layout), 4);
}

TEST_F(StartPageTest, CalculateScalesAndCentresTheGrid)
{
    struct Case {
        const char* what;
        int pictures;
        CRect area;
        CRect first;  // the rectangle of the picture in the first cell
        CRect second; // of the one in column 1, row 0
    };
    const Case cases[] = {
        // (1000 - 20) / 3 - 20 = 306, limited to 300; grid 980 x 340, centred.
        {"width-limited", 3, CRect(0, 0, 1000, 1000), CRect(30, 350, 330, 650), CRect(350, 350, 650, 650)},
        // Two rows of 300 need 660: cells (300 - 20) / 2 - 20 = 120 high and as wide.
        {"height-limited", 6, CRect(0, 0, 1000, 300), CRect(300, 20, 420, 140), CRect(440, 20, 560, 140)},
        // At least 50: the grid (230 wide) overflows; (101 - 230) / 2 = -64, truncated toward 0.
        {"negative offset", 3, CRect(0, 0, 101, 100), CRect(-44, 25, 6, 75), CRect(26, 25, 76, 75)},
        // The area's own corner counts.
        {"moved area", 3, CRect(100, 50, 1100, 1050), CRect(130, 400, 430, 700), CRect(450, 400, 750, 700)},
    };
    for (const Case& c : cases) {
        CStartPageLayout layout;
        addSquares(layout, c.pictures);
        layout.loadImages();
        layout.calculate(c.area);
        EXPECT_EQ(layout.getImage(0, 0)->imageRect(), c.first) << c.what;
        EXPECT_EQ(layout.getImage(1, 0)->imageRect(), c.second) << c.what;
    }

    // Wide pictures keep their aspect: 300 x 150, the grid 190 high.
    CStartPageLayout wide;
    for (unsigned id = 1; id <= 3; ++id)
        ASSERT_TRUE(wide.addPicture(file("wide.png"), id, true));
    wide.loadImages();
    wide.calculate(CRect(0, 0, 1000, 1000));
    EXPECT_EQ(wide.getImage(0, 0)->imageRect(), CRect(30, 425, 330, 575));
}

TEST_F(StartPageTest, NothingPlacedWithoutColumnsOrPictures)
{
    CStartPageLayout breaks;
    ASSERT_TRUE(breaks.addPicture(file("square.png"), 0, true));
    ASSERT_TRUE(breaks.addPicture(file("square.png"), 0, true));
    breaks.loadImages();
    EXPECT_EQ(breaks.getImageColumnCount(), 0);
    EXPECT_EQ(breaks.getImageRowCount(), 3);
    breaks.calculate(CRect(0, 0, 500, 500)); // no division by zero columns
    EXPECT_TRUE(breaks.getImage(0)->imageRect().IsRectEmpty());
    EXPECT_EQ(breaks.getImageAt(CPoint(0, 0)), nullptr);

    CStartPageLayout empty;
    empty.loadImages();
    empty.calculate(CRect(0, 0, 500, 500));
    EXPECT_EQ(empty.getImageAt(CPoint(250, 250)), nullptr);
    EXPECT_FALSE(empty.onMouseMove(0, CPoint(250, 250), true));
}

TEST_F(StartPageTest, MouseOverNeedsFocusAndAnEnabledPicture)
{
    CStartPageLayout layout;
    addSquares(layout, 2);
    layout.getImage(1)->enabled(false);
    layout.loadImages();
    layout.calculate(CRect(0, 0, 1000, 1000));
    const CRect first = layout.getImage(0)->imageRect();
    const CRect second = layout.getImage(1)->imageRect();

    EXPECT_FALSE(layout.onMouseMove(0, first.CenterPoint(), false));
    EXPECT_FALSE(layout.isMouseOverAnyImage());
    EXPECT_TRUE(layout.onMouseMove(0, CPoint(first.right, first.bottom), true)); // edges count
    EXPECT_EQ(layout.getImageUnderMouse(), layout.getImage(0));
    EXPECT_FALSE(layout.onMouseMove(0, first.CenterPoint(), true)); // nothing changed
    EXPECT_TRUE(layout.onMouseMove(0, first.CenterPoint(), false)); // focus lost
    EXPECT_FALSE(layout.isMouseOverAnyImage());

    // A disabled picture is found by position but is never under the mouse.
    EXPECT_FALSE(layout.onMouseMove(0, second.CenterPoint(), true));
    EXPECT_EQ(layout.getImageUnderMouse(), nullptr);
    EXPECT_EQ(layout.getImageAt(second.CenterPoint()), layout.getImage(1));
    EXPECT_EQ(layout.getImageAt(CPoint(first.left - 5, first.top)), nullptr);
}

TEST_F(StartPageTest, DocumentKeepsItsFrameOpenAndItsCommandsOff)
{
    TestStartPage page;
    EXPECT_EQ(page.GetTitle(), VLString("Welcome"));
    EXPECT_FALSE(page.CanCloseFrame(nullptr));
    for (unsigned id : {STARTPAGE_ID_FILE_CLOSE, STARTPAGE_ID_FILE_SAVE, STARTPAGE_ID_FILE_SAVE_AS})
        EXPECT_FALSE(page.isCommandEnabled(id));
    EXPECT_TRUE(page.isCommandEnabled(57601)); // File Open
    EXPECT_EQ(page.GetBackgroundColor(), COLORREF(0xFFFFFF));

    page.SetLogo(STARTPAGE_LOGO_PICTURE, STARTPAGE_LOGO_CENTER, file("wide.png"), GFont());
    EXPECT_TRUE(page.GetLogoImage().isLoaded());
    page.SetLogo(STARTPAGE_LOGO_PICTURE, STARTPAGE_LOGO_CENTER, file("missing.png"), GFont());
    EXPECT_FALSE(page.GetLogoImage().isLoaded());
    page.SetBackground(STARTPAGE_BACKGROUND_PICTURE, 0x123456, file("square.png"));
    EXPECT_TRUE(page.GetBackgroundImage().isLoaded());
    page.SetBackground(0, 0x123456, file("square.png"));
    EXPECT_FALSE(page.GetBackgroundImage().isLoaded());
    EXPECT_EQ(page.GetBackgroundColor(), COLORREF(0x123456));
}

// A window with a start page view and a line edit that can take the focus away.
struct StartPageWindow {
    QWidget window;
    QLineEdit* edit;
    CStartPageView* view;

    explicit StartPageWindow(CStartPageDoc& page)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        edit = new QLineEdit(&window);
        view = new CStartPageView(&window);
        layout->addWidget(edit);
        layout->addWidget(view, 1);
        view->attachDocument(&page);
        window.resize(800, 600);
        window.show();
        view->OnInitialUpdate();
        window.activateWindow();
    }
};

TEST_F(StartPageTest, ClickOnAnEnabledPictureReachesTheDocument)
{
    TestStartPage page;
    addSquares(page.GetLayout(), 3, 11);
    page.GetLayout().getImage(2)->enabled(false);
    StartPageWindow host(page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window, kWindowWaitMs));
    ASSERT_TRUE(desktop::processEventsUntil([&] { return host.view->height() > 200; }, 10000));
    host.view->setFocus();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return host.view->hasFocus(); }, 10000));

    const auto centre = [&](int index) {
        const CRect r = page.GetLayout().getImage(index)->imageRect();
        return QPoint(r.CenterPoint().x, r.CenterPoint().y);
    };
    ASSERT_FALSE(page.GetLayout().getImage(1)->imageRect().IsRectEmpty());
    QTest::mouseMove(host.view, centre(1));
    EXPECT_EQ(host.view->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(host.view, Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(page.clicks, std::vector<unsigned>{12});

    // A disabled picture sends nothing, nor does the space between pictures.
    QTest::mouseClick(host.view, Qt::LeftButton, {}, centre(2));
    QTest::mouseClick(host.view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(page.clicks, std::vector<unsigned>{12});
    EXPECT_EQ(host.view->cursor().shape(), Qt::ArrowCursor);

    // Without the focus a release sends nothing.
    host.edit->setFocus();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return host.edit->hasFocus(); }, 10000));
    QTest::mouseRelease(host.view, Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(page.clicks, std::vector<unsigned>{12});
}

TEST_F(StartPageTest, PaintsBackgroundHoverFrameAndFadedPictures)
{
    TestStartPage page;
    page.SetBackground(0, RGB(0, 0, 0), VLString());
    addSquares(page.GetLayout(), 2, 1);
    page.GetLayout().getImage(1)->enabled(false);
    StartPageWindow host(page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window, kWindowWaitMs));
    host.view->setFocus();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return host.view->hasFocus(); }, 10000));
    const CRect first = page.GetLayout().getImage(0)->imageRect();
    const CRect second = page.GetLayout().getImage(1)->imageRect();
    QTest::mouseMove(host.view, QPoint(first.CenterPoint().x, first.CenterPoint().y));
    ASSERT_TRUE(page.GetLayout().isMouseOverAnyImage());

    const QImage shot = host.view->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(first.left, first.CenterPoint().y)), QColor(Qt::blue)); // hover frame
    EXPECT_EQ(QColor(shot.pixel(first.CenterPoint().x, first.CenterPoint().y)), QColor(Qt::red));
    // The disabled picture: red faded over light grey, no frame.
    const QColor faded = shot.pixel(second.CenterPoint().x, second.CenterPoint().y);
    EXPECT_GT(faded.red(), 230);
    EXPECT_GT(faded.green(), 120);
    EXPECT_LT(faded.green(), 230);
    EXPECT_NE(QColor(shot.pixel(second.left, second.CenterPoint().y)), QColor(Qt::blue));
}

TEST_F(StartPageTest, TextLogoTakesItsHeightFromTheTop)
{
    TestStartPage page;
    addSquares(page.GetLayout(), 1);
    page.SetLogo(STARTPAGE_LOGO_TEXT, STARTPAGE_LOGO_CENTER, VLString("Welcome"), GFont(VLString("Arial"), 40.0, 0, 0));
    StartPageWindow host(page);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return host.view->height() > 200; }, 10000));
    const CRect withLogo = page.GetLayout().getImage(0)->imageRect();
    page.SetLogo(0, 0, VLString(), GFont());
    host.window.resize(host.window.size() + QSize(2, 0)); // a resize places the pictures again
    ASSERT_TRUE(desktop::processEventsUntil([&] { return page.GetLayout().getImage(0)->imageRect() != withLogo; }, 10000));
    // The grid is centred in the area below the logo: half the logo's height lower, and a
    // column further right by half the 2 pixels of the resize.
    const int shift = withLogo.top - page.GetLayout().getImage(0)->imageRect().top;
    EXPECT_GT(shift, 15);
    EXPECT_LT(shift, 60);
}

} // namespace
