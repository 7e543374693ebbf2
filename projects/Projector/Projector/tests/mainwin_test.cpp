// The output window, offscreen, with its settings in the test registry (each test uses a
// port of its own, so its settings are its own): defaults, start-up looks by sampled pixels,
// the title, placement and forms, double clicks, the stored placement, reload without restart.
#include <Projector/content/contentlayer.h>
#include <Projector/mainwin.h>
#include <Projector/screenforms.h>

#include <BeamcoreUi/projectorconfig.h>
#include <desktop/offscreenapp.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

using projector::CommandFilter;
using projector::MainWin;
using projector::MainWinOptions;
using projector::ProjectorSettings;
using vell::VLString;

namespace {

// Opens real MainWin widgets offscreen and checks them through their status, their geometry and
// sampled pixels. The port is part of each settings key, so taking a new number from this counter
// gives a test an empty set of settings. A test first writes its values with store(), which uses
// the port then in options, and only then calls makeWindow(), because a window reads its settings
// while it is created or when told to reload. What a window stores is read back through a
// ProjectorSettings on the same port.
int g_nextPort = 21000;

QRect primaryScreen()
{
    // at() throws for an index out of range, a negative one included, so a missing primary screen
    // ends the test rather than reading past the list.
    const CRect screen = projector::attachedScreens().at(size_t(projector::primaryScreenIndex())).geometry;
    return QRect(screen.left, screen.top, screen.Width(), screen.Height());
}

class MainWinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop::ensureOffscreenApplication(); }
    void SetUp() override { options.port = freshPort(); }
    // A port whose settings start empty, whatever an earlier run stored.
    static int32_t freshPort()
    {
        // Counts up only, so no port is given out twice in a run. Its key is removed because the
        // registry outlives the process and the next run starts from the same number.
        const int32_t port = g_nextPort++;
        theAppConfig().removeRegistryKey(VLString::format("Projector/%d", int(port)));
        return port;
    }

    // Writes under whatever options.port holds now: a test that takes another port must do so
    // before it stores.
    void store(const char* section, const char* name, int32_t value)
    {
        theAppConfig().setRegistryInteger(ProjectorSettings::registryKey(options.port, section), VLString(name), value);
    }
    void storeText(const char* section, const char* name, const VLString& value)
    {
        theAppConfig().setRegistryString(ProjectorSettings::registryKey(options.port, section), VLString(name), value);
    }
    std::unique_ptr<MainWin> makeWindow()
    {
        auto window = std::make_unique<MainWin>(theAppConfig(), filter, options);
        EXPECT_TRUE(window->create());
        // Showing is finished by events, so they are processed here before a test reads geometry
        // or pixels.
        desktop::processEventsUntil([&] { return window->widget() && window->widget()->isVisible(); }, 10000);
        return window;
    }
    // Reads the picture the display has composed, not the screen, so nothing lying over the window
    // can change the result.
    QColor shownPixel(MainWin& window, int x, int y) { return window.display().shownPicture().getImage().pixelColor(x, y); }

    // Members of the fixture, so they outlive the windows, which the tests hold in local
    // variables.
    CommandFilter filter;
    MainWinOptions options;
};

} // namespace

TEST_F(MainWinTest, LoadDefaultsTakesEachStoredValueOrItsDefault)
{
    {
        // In a block of its own, so this window is gone before the next one opens with other
        // settings.
        auto fresh = makeWindow();
        const DisplayStatus& status = fresh->displayStatus();
        EXPECT_EQ(status.colorPageBackground(), 0u) << "black only by default";
        EXPECT_TRUE(status.isFlagSet(DS_BLACK));
        // The regions are numbered body, header, footer, alert, as the named sections stored
        // further down show.
        const double sizes[4] = {48, 36, 12, 24};
        const double minimums[4] = {12, 12, 4, 12};
        for (int region = 0; region < 4; ++region) {
            EXPECT_EQ(status.displayFont(region).name(), VLString("Arial"));
            EXPECT_EQ(status.displayFont(region).size(), sizes[region]);
            EXPECT_EQ(status.minimumSize(region), minimums[region]);
            EXPECT_EQ(status.displayFont(region).style(), 82u);
            EXPECT_EQ(status.displayFont(region).colorText(), 0xFFFFFFu);
            EXPECT_EQ(status.displayFont(region).colorBackground(), 0xDC0000u);
            EXPECT_EQ(status.displayFont(region).colorShadow(), 0x646464u);
        }
    }
    options.port = freshPort();
    // Needed for the page colour below: while black only is on, as it is by default, the status
    // gives 0 as the background.
    store("options", "StartupBlackOnly", 0);
    store("options", "ColorPageBackground", 0x102030);
    store("options", "TransitionMode", 1);
    store("options", "TransitionDuration", 400);
    storeText("options", "DisplayName", VLString("Balcony"));
    storeText("options/Header", "FontName", VLString("Liberation Serif"));
    // Sizes are stored in tenths of a point: 305 is read as 30.5, and the footer's minimum of 55
    // as 5.5.
    store("options/Header", "FontSize", 305);
    store("options/Footer", "FontSizeMinimum", 55);
    store("options/Alert", "TextStyle", 0x1012);
    store("options/Body", "OutlineWidth", 3);
    store("options/Body", "ShadowXOffset", 5);
    store("options/Body", "ShadowYOffset", 6);
    store("options/Body", "ColorText", 0x00FFFF);
    store("options/Body", "ColorBackground", 0x111111);
    store("options/Body", "ColorShadow", 0x222222);
    store("options/Body", "ColorOutline", 0x333333);
    auto window = makeWindow();
    const DisplayStatus& status = window->displayStatus();
    EXPECT_EQ(status.name(), VLString("Balcony"));
    EXPECT_EQ(status.colorPageBackground(), 0x102030u);
    DisplayTransition transition;
    status.getDisplayTransition(transition);
    EXPECT_EQ(transition, DisplayTransition(1, 400));
    EXPECT_EQ(status.displayFont(1).name(), VLString("Liberation Serif"));
    EXPECT_EQ(status.displayFont(1).size(), 30.5);
    EXPECT_EQ(status.minimumSize(2), 5.5);
    EXPECT_EQ(status.displayFont(3).style(), 0x1012u);
    const DisplayFont& body = status.displayFont(0);
    EXPECT_EQ(body.outlineWidth(), 3);
    EXPECT_EQ(body.shadowXOffset(), 5);
    EXPECT_EQ(body.shadowYOffset(), 6);
    EXPECT_EQ(body.colorText(), 0x00FFFFu);
    EXPECT_EQ(body.colorBackground(), 0x111111u);
    EXPECT_EQ(body.colorShadow(), 0x222222u);
    EXPECT_EQ(body.colorOutline(), 0x333333u);
}

TEST_F(MainWinTest, StartupLooksBySampledPixels)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("start.png"));
    QImage green(32, 32, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    green.save(picture, "PNG");
    const struct {
        const char* name;
        int blackOnly;
        int showImage;
        QString image;
        // Where no picture is shown, the default page colour is expected, blue 220. With red and
        // blue swapped it would come out as red 220.
        QColor corner;
    } cases[] = {
        {"black only", 1, 0, QString(), QColor(0, 0, 0)},
        {"page colour (red and blue not swapped)", 0, 0, QString(), QColor(0, 0, 220)},
        {"start-up image", 0, 1, picture, QColor(0, 200, 0)},
        {"missing start-up image is ignored", 0, 1, dir.filePath(QStringLiteral("gone.png")), QColor(0, 0, 220)},
    };
    for (const auto& c : cases) {
        // A new port for each case, so that no case inherits the picture or the switches of the
        // one before.
        options.port = freshPort();
        store("options", "StartupBlackOnly", c.blackOnly);
        store("options", "StartupShowImage", c.showImage);
        storeText("options", "StartupImage", VLString(c.image.toStdU16String()));
        auto window = makeWindow();
        EXPECT_EQ(shownPixel(*window, 3, 3), c.corner) << c.name;
    }
}

TEST_F(MainWinTest, FreshWindowIsCentredAndTitledWithItsSize)
{
    auto window = makeWindow();
    const QRect screen = primaryScreen();
    const QRect geometry = window->widget()->geometry();
    EXPECT_EQ(geometry.size(), QSize(640, 480));
    // Half of the space left over goes to each side: on a screen of 800 by 600 at the origin the
    // corner is (80, 60).
    EXPECT_EQ(geometry.topLeft(), QPoint(screen.left() + (screen.width() - 640) / 2, screen.top() + (screen.height() - 480) / 2));
    EXPECT_EQ(window->widget()->windowTitle(), QStringLiteral("Projector (640 x 480)"));
}

TEST_F(MainWinTest, RectWithStoredStateThreeIsShownMaximisedAndKeepsItsNormalRectangle)
{
    store("position", "state", 3);
    // A requested rectangle does not override the stored maximised state; it becomes the rectangle
    // to return to.
    options.requested = CRect(20, 10, 220, 110);
    auto window = makeWindow();
    EXPECT_TRUE(window->widget()->isMaximized());
    // Asked of the window and not of the widget, whose geometry is now that of the maximised form.
    EXPECT_EQ(window->normalRect(), CRect(20, 10, 220, 110));
    // Closing stores the placement, so the settings are read only after it. The normal rectangle
    // must be stored, not the maximised one.
    window->closeWindow();
    const ProjectorSettings settings(theAppConfig(), options.port);
    EXPECT_EQ(settings.placement().state, 3);
    EXPECT_EQ(settings.placement().normal, CRect(20, 10, 220, 110));
}

TEST_F(MainWinTest, NoFullScreenWinsOverTheStoredFormAndDoubleClicksSwitchAndStore)
{
    store("position", "fullscreen", 1);
    // Minus one forces the window form, whatever is stored.
    options.fullScreenOverride = -1;
    auto window = makeWindow();
    EXPECT_FALSE(window->isFullScreen());
    // One object serves for all the checks: placement() has to give the stored state as it is at
    // each call, first true and then false.
    const ProjectorSettings settings(theAppConfig(), options.port);
    window->onLeftMouseButton(2, CPoint(5, 5));
    EXPECT_TRUE(window->isFullScreen());
    // The form is stored with the double click itself, without waiting for the window to close.
    EXPECT_TRUE(settings.placement().fullScreen);
    EXPECT_EQ(window->widget()->geometry(), primaryScreen());
    window->onLeftMouseButton(2, CPoint(5, 5));
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_FALSE(settings.placement().fullScreen);
    // Leaving full screen brings back the size the window had before, not that of the screen.
    EXPECT_EQ(window->widget()->geometry().size(), QSize(640, 480));
}

// The foreign content lies in a holder over the window, under a cover while the display is off:
// a double click on either reaches the window, as one on the window itself does.
TEST_F(MainWinTest, ADoubleClickOnTheContentHolderOrTheCoverSwitchesTheForm)
{
    auto window = makeWindow();
    for (const bool covered : {false, true}) {
        window->contentLayer()->setCovered(covered);
        const QPoint point(50, 50);
        // childAt() gives the topmost visible child at the point, which is the holder while
        // uncovered and another widget once the cover lies over it.
        QWidget* under = window->widget()->childAt(point);
        ASSERT_NE(under, nullptr) << "the holder covers the window";
        EXPECT_EQ(under == window->contentLayer()->holder(), !covered);
        // Taken anew in each round, since the first click leaves the window full screen and the
        // second brings it back.
        const bool before = window->isFullScreen();
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(point), under->mapToGlobal(QPointF(point)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers before it returns, so the form can be checked at once.
        QCoreApplication::sendEvent(under, &click);
        EXPECT_NE(window->isFullScreen(), before) << (covered ? "covered" : "not covered");
    }
}

TEST_F(MainWinTest, StoredPlacementIsRestoredAndAClosedWindowStoresItsOwn)
{
    store("position", "xpos", 40);
    store("position", "ypos", 30);
    store("position", "width", 300);
    store("position", "height", 200);
    store("position", "state", 1);
    auto window = makeWindow();
    // Stored as a corner and a size, compared as edges: 40 + 300 gives 340 and 30 + 200 gives 230.
    // The right and bottom edges lie just outside the window.
    EXPECT_EQ(CRect(window->widget()->geometry()), CRect(40, 30, 340, 230));
    // Moved behind the settings' back, so the values stored at closing can only come from the
    // widget itself.
    window->widget()->setGeometry(60, 70, 320, 240);
    window->closeWindow();
    const ProjectorSettings settings(theAppConfig(), options.port);
    EXPECT_EQ(settings.placement().normal, CRect(60, 70, 380, 310));
    EXPECT_EQ(settings.placement().state, 1);
}

TEST_F(MainWinTest, AStoredPlacementReachingPastTheIntegerRangeIsNotUsed)
{
    // The settings are a file the user may edit: a corner near the largest integer plus a
    // size cannot be a window's rectangle.
    store("position", "xpos", INT32_MAX - 10);
    store("position", "ypos", INT32_MAX - 10);
    store("position", "width", 300);
    store("position", "height", 200);
    store("position", "state", 1);
    const ProjectorSettings settings(theAppConfig(), options.port);
    // The right edge would be 2147483637 + 300, which is 290 past the largest 32-bit integer. The
    // placement is read as empty instead of wrapping round.
    EXPECT_TRUE(settings.placement().normal.IsRectEmpty());
    auto window = makeWindow();
    EXPECT_EQ(window->widget()->geometry().size(), QSize(640, 480)) << "opens as a fresh window does";
}

TEST_F(MainWinTest, ReloadOnTheOptionsMessageWithoutRestart)
{
    auto window = makeWindow();
    store("options/Body", "FontSize", 720);
    // Storing alone changes nothing in an open window; the new value waits for the message.
    EXPECT_EQ(window->displayStatus().displayFont(0).size(), 48.0);
    // Handled before the call returns, so no events need processing before the check. 720 tenths
    // give 72.
    window->sendMessage(projector::WM_RELOAD_DEFAULTS);
    EXPECT_EQ(window->displayStatus().displayFont(0).size(), 72.0);
}

TEST_F(MainWinTest, HiddenPointerFollowsTheOption)
{
    options.hideMouse = true;
    auto window = makeWindow();
    window->onSetCursor(0, 0);
    EXPECT_EQ(window->widget()->cursor().shape(), Qt::BlankCursor);
    // Takes effect at once: the arrow is back without another onSetCursor() call.
    window->setHideMouse(false);
    EXPECT_EQ(window->widget()->cursor().shape(), Qt::ArrowCursor);
}
