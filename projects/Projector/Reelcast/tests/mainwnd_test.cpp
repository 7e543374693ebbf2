// The window, offscreen: its buttons and their pictures, the drawn state line and volume bar
// by sampled pixels, dragging by the title strip with its pointers, the volume repeat while a
// button is held, and the position kept across runs.
#include "reelcasttesting.h"

#include <Panekit/pkimagebutton.h>
#include <Panekit/pkrouting.h>

#include <gtest/gtest.h>

#include <climits>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

using namespace reelcast;
using reeltest::mediaCalls;
using vell::VLString;

namespace {

// Converting to RGB32 gives every shot the same pixel format with full alpha, so two shots can be
// compared with == and a sampled pixel can be compared with a qRgb value.
QImage shot(MainWnd& window)
{
    // The tests write to the record's fields directly, without telling the window, so it is marked
    // for repainting before the picture is taken.
    window.invalidate();
    return window.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage part(const QImage& image, const CRect& rect) { return image.copy(rect.toQRect()); }

// Whether some pixel is close to yellow (the text is smoothed, so few pixels are pure).
bool holdsYellow(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The limit on blue is what tells yellow from white, which has red and green just as
            // high.
            if (qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 80)
                return true;
        }
    }
    return false;
}

// The grey of both the volume bar's frame and its filled part. Samples must equal it exactly, so
// they are taken from flat areas and not from smoothed edges.
constexpr QRgb kBar = qRgb(0xC8, 0xC8, 0xC8);
// The first line of the text area, where the state is written.
const CRect kStateLine(74, 16, 180, 28);

class ReelcastWindow : public reeltest::ReelcastTest {};

} // namespace

TEST_F(ReelcastWindow, ThirteenButtonsWithTheirPicturesInTheirPlaces)
{
    StubProjector stub;
    auto app = startAppWith(stub);
    MainWnd* window = app->mainWnd();
    // Without the count, a button that the table does not list would go unnoticed, since the loop
    // looks up only the ids it knows.
    EXPECT_EQ(window->getComponentCount(), 13);
    const struct {
        int id;
        int x, y;
    } places[] = {{ID_CLOSE, 288, 2},   {ID_MINIMIZE, 276, 2}, {ID_OPEN, 10, 8},     {ID_REVERSE, 80, 64},
                  {ID_PREVIOUS, 110, 64}, {ID_STOP, 150, 64},  {ID_PAUSE, 178, 64},  {ID_PLAY, 204, 64},
                  {ID_NEXT, 235, 64},   {ID_FORWARD, 265, 64}, {ID_MUTE, 10, 56},    {ID_VOLUME_DOWN, 30, 56},
                  {ID_VOLUME_UP, 50, 56}};
    for (const auto& p : places) {
        PKImageButton* button = window->button(p.id);
        // ASSERT, not EXPECT: the pointer is used in the next lines, so a missing button has to
        // end the test here.
        ASSERT_NE(button, nullptr) << p.id;
        EXPECT_EQ(button->rect().TopLeft(), CPoint(p.x, p.y)) << p.id;
        EXPECT_GT(button->imageSize().cx, 0) << "pictures loaded for " << p.id;
    }
    EXPECT_EQ(window->clientRect(), CRect(0, 0, 300, 90));
    EXPECT_TRUE(window->widget()->windowFlags().testFlag(Qt::FramelessWindowHint)) << "no frame";
}

TEST_F(ReelcastWindow, TheStateLineReadsReadyBeforeAnOpenAndWhileWinding)
{
    StubProjector stub;
    auto app = startAppWith(stub);
    ProjectorRecord* record = app->currentProjector();
    MainWnd& window = *app->mainWnd();
    QImage lines[5];
    // The play state runs from -1 to 3, so each picture is kept at state + 1: -1 goes to lines[0]
    // and 3 to lines[4]. Only the record is changed; no command is sent to the stub.
    for (int state = -1; state <= 3; ++state) {
        record->player.playState = state;
        lines[state + 1] = part(shot(window), kStateLine);
    }
    EXPECT_TRUE(holdsYellow(lines[0])) << "the state is written in yellow";
    EXPECT_EQ(lines[0], lines[4]) << "-1 and 3 both read Ready";
    for (int state = 0; state <= 2; ++state)
        EXPECT_NE(lines[0], lines[state + 1]) << "state " << state << " has its own text";
    // Back to -1 first, so that the lost connection is the only thing that can make this picture
    // differ from lines[0].
    record->player.playState = -1;
    record->disconnect();
    EXPECT_NE(part(shot(window), kStateLine), lines[0]) << "a lost connection is shown";
}

TEST_F(ReelcastWindow, TheVolumeBarIsFilledByTheVolumeAndEmptyWhileMuted)
{
    StubProjector stub;
    auto app = startAppWith(stub);
    ProjectorRecord* record = app->currentProjector();
    // The frame lies at x 8 and x 63, which leaves 54 pixels inside. At 40 % about 22 of them are
    // filled, up to about x 30, so the sample at x 12 falls in the filled part and the one at x 58
    // beyond it.
    record->player.volume = 40;
    const QImage loud = shot(*app->mainWnd());
    EXPECT_EQ(loud.pixel(12, 78), kBar) << "the left part is filled";
    EXPECT_NE(loud.pixel(58, 78), kBar) << "beyond 40 % it is not";
    EXPECT_EQ(loud.pixel(8, 74), kBar) << "the frame";
    EXPECT_EQ(loud.pixel(63, 81), kBar);

    // Muting sends volume 0 but leaves the 40 in the player's state; the volume-down press further
    // on depends on that.
    app->mainWnd()->onCommand(ID_MUTE);
    ASSERT_TRUE(record->player.muted);
    EXPECT_EQ(mediaCalls(stub), (std::vector<std::string>{"volume 0"}));
    const QImage muted = shot(*app->mainWnd());
    EXPECT_NE(muted.pixel(12, 78), kBar) << "muted: empty";
    EXPECT_EQ(muted.pixel(8, 74), kBar) << "the frame stays";
    // Compares the whole inside of the bar, without its frame, so the difference does not hang on
    // the one sampled pixel.
    EXPECT_NE(part(loud, CRect(9, 75, 63, 81)), part(muted, CRect(9, 75, 63, 81)));
    EXPECT_TRUE(app->mainWnd()->button(ID_MUTE)->isSelected());

    // The press is used up by the unmuting: it sends the kept volume 40, not 39, and the bar is
    // filled again as before.
    app->mainWnd()->onCommand(ID_VOLUME_DOWN);
    EXPECT_EQ(mediaCalls(stub).back(), "volume 40") << "down while muted unmutes";
    EXPECT_EQ(shot(*app->mainWnd()).pixel(12, 78), kBar);
}

TEST_F(ReelcastWindow, TheTitleStripDragsTheWindowWithTheHandPointers)
{
    StubProjector stub;
    auto app = startAppWith(stub);
    MainWnd& window = *app->mainWnd();
    EXPECT_EQ(window.titleStrip(), CRect(100, 2, 260, 14));
    int x0 = 0;
    int y0 = 0;
    // The drag is checked as a difference from this place, so the test does not depend on where
    // the window came up.
    window.getPosition(x0, y0);

    window.onMouseMove(0, CPoint(20, 40));
    EXPECT_EQ(window.cursorShape(), Qt::ArrowCursor);
    window.onMouseMove(0, CPoint(150, 8));
    EXPECT_EQ(window.cursorShape(), Qt::PointingHandCursor);
    // The first argument is 1 for a press and 0 for a release. The point lies inside the strip,
    // which spans x 100 to 260 and y 2 to 14.
    window.onLeftMouseButton(1, CPoint(150, 8));
    EXPECT_TRUE(window.isDragging());
    EXPECT_EQ(window.cursorShape(), Qt::ClosedHandCursor);
    // The pointer goes from (150, 8) to (170, 13), so the window must move by 20 and 5.
    window.onMouseMove(pk::MK_LBUTTON, CPoint(170, 13));
    int x1 = 0;
    int y1 = 0;
    window.getPosition(x1, y1);
    EXPECT_EQ(x1 - x0, 20);
    EXPECT_EQ(y1 - y0, 5);
    // The window has followed the pointer, which is therefore at (150, 8) within it again. That is
    // still on the strip, so the open hand comes back and not the arrow.
    window.onLeftMouseButton(0, CPoint(150, 8));
    EXPECT_FALSE(window.isDragging());
    EXPECT_EQ(window.cursorShape(), Qt::PointingHandCursor);

    // A press outside the strip is a button's: no drag.
    window.onLeftMouseButton(1, CPoint(40, 80));
    EXPECT_FALSE(window.isDragging());
    window.onLeftMouseButton(0, CPoint(40, 80));
}

TEST_F(ReelcastWindow, HoldingVolumeDownRepeatsEveryTick)
{
    StubProjector stub;
    auto app = startAppWith(stub);
    MainWnd& window = *app->mainWnd();
    const CPoint down = window.button(ID_VOLUME_DOWN)->rect().CenterPoint();
    // The mouse messages are routed through the window instead of calling onCommand, because the
    // repeat needs a button that is really held down.
    pk::routeMessage(window, pk::mouseMessage(pk::WM_MOUSEMOVE, 0, down));
    pk::routeMessage(window, pk::mouseMessage(pk::WM_LBUTTONDOWN, pk::MK_LBUTTON, down));
    ASSERT_TRUE(window.button(ID_VOLUME_DOWN)->isPressed());
    // The repeats come from a timer, so events must be processed while waiting. The wait ends at
    // the third command; the 20 seconds are only an upper limit.
    EXPECT_TRUE(desktop::processEventsUntil([&] { return mediaCalls(stub).size() >= 3; }, 20000));
    pk::routeMessage(window, pk::mouseMessage(pk::WM_LBUTTONUP, 0, down));
    // Read after the release, when there may already be more than three commands; the checks below
    // therefore use the actual count.
    const std::vector<std::string> calls = mediaCalls(stub);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "volume 99");
    EXPECT_EQ(calls[1], "volume 98");
    // Every command lowers the volume by one from 100, so three commands leave 97 and five leave
    // 95.
    EXPECT_EQ(app->currentProjector()->player.volume, 100 - int(calls.size()));
}

TEST_F(ReelcastWindow, ThePositionIsKeptWhenTheWindowClosesAndRestoredNextTime)
{
    {
        // The inner block destroys the first application before the second one starts, so the
        // position can only come from the stored configuration.
        auto app = startApp();
        app->mainWnd()->setPosition(33, 44, false);
        app->mainWnd()->closeWindow();
        EXPECT_FALSE(app->mainWnd()->hasWindow());
    }
    // The default of 0 differs from both stored numbers, so a value that was never written fails
    // the check.
    EXPECT_EQ(theAppConfig().getRegistryInteger(VLString(kPositionGroup), VLString("xpos"), 0), 33);
    EXPECT_EQ(theAppConfig().getRegistryInteger(VLString(kPositionGroup), VLString("ypos"), 0), 44);
    auto again = startApp();
    int x = 0;
    int y = 0;
    again->mainWnd()->getPosition(x, y);
    EXPECT_EQ(CPoint(x, y), CPoint(33, 44));
}

TEST_F(ReelcastWindow, APositionOnNoScreenKeepsTheCentredPlace)
{
    // Stored while a second screen was attached, or edited by hand: the window must still
    // come up where it can be seen and dragged.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The second place is off the screen only horizontally, since its y of 20 is a usable one.
    // With INT_MAX, adding the window's size no longer fits an int, so the range check itself is
    // put to the test as well.
    for (const CPoint stored : {CPoint(100000, 100000), CPoint(-5000, 20), CPoint(INT_MAX, INT_MAX)}) {
        theAppConfig().setRegistryInteger(VLString(kPositionGroup), VLString("xpos"), stored.x);
        theAppConfig().setRegistryInteger(VLString(kPositionGroup), VLString("ypos"), stored.y);
        auto app = startApp();
        int x = 0;
        int y = 0;
        app->mainWnd()->getPosition(x, y);
        // Any overlap with the primary screen passes; the exact centred place is not checked.
        EXPECT_TRUE(screen.intersects(QRect(x, y, kWindowWidth, kWindowHeight))) << stored.x << ", " << stored.y;
    }
}

