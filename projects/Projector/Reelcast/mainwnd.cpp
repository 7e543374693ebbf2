// Reelcast's window: pictures, buttons, the drawn player state, dragging and the timers.
#include "mainwnd.h"

#include "projectorrecord.h"

#include <Hearth/appconfig.h>
#include <Panekit/pkimagebutton.h>
#include <Trellis/xmemdc.h>
#include <vellrt/vlfile.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <climits>

namespace reelcast {

using vell::VLString;

namespace {

constexpr int kRepeatTimer = 1;
constexpr int kStatusTimer = 2;
constexpr int kRepeatMs = 100;
constexpr int kStatusMs = 500;
// Stands for "absent" when the settings are read. Zero or a negative number would not do, since a
// screen left of or above the primary one has negative coordinates.
constexpr int kNotStored = INT_MIN;

// Whether the window at (x, y) would show at least partly on one of the attached screens.
bool onSomeScreen(int x, int y)
{
    // QRect works out its right edge as x + width - 1, which would overflow for a huge stored
    // value. Subtracting from INT_MAX keeps the test itself in range.
    if (x > INT_MAX - kWindowWidth || y > INT_MAX - kWindowHeight)
        return false;
    // One shared pixel is enough. With a screen starting at 0, x = -299 puts the last column at 0
    // and counts as visible, while x = -300 ends at -1 and does not.
    const QRect placed(x, y, kWindowWidth, kWindowHeight);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(placed))
            return true;
    }
    return false;
}

} // namespace

MainWnd::MainWnd(PlayerHost& host, util::VLAppConfig& config, VLString imageFolder)
    : PKComponentWnd(CLR_NONE), m_host(host), m_config(config), m_imageFolder(std::move(imageFolder)),
      m_titleFont(VLString(u"Arial"), 8, 0, kTitleColor)
{
    setInitialSize(kWindowWidth, kWindowHeight);
}

MainWnd::~MainWnd() = default;

bool MainWnd::createWindow()
{
    m_background = theImageMgr.findOrCreate(vell::VLFilename::concatPaths(m_imageFolder, VLString("mp-background.png")));
    DWORD style = 0;
    DWORD exStyle = 0;
    CSize size;
    getCreateStyle(style, exStyle, size);
    // With no primary screen the area equals the window's own size, so the centring below yields
    // (0, 0). On a 1920 x 1080 screen at the origin it yields (960 - 150, 540 - 45) = (810, 495).
    CRect desktopArea(0, 0, size.cx, size.cy);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        desktopArea = CRect(screen->geometry());
    const CPoint centre = desktopArea.CenterPoint();
    const CRect rect(CPoint(centre.x - size.cx / 2, centre.y - size.cy / 2), size);
    if (!PKBaseWnd::createWindow(nullptr, rect, style, exStyle))
        return false;
    restorePosition();
    return true;
}

void MainWnd::restorePosition()
{
    const int x = m_config.getRegistryInteger(VLString(kPositionGroup), VLString("xpos"), kNotStored);
    const int y = m_config.getRegistryInteger(VLString(kPositionGroup), VLString("ypos"), kNotStored);
    if (!hasWindow())
        return;
    // Without a stored position the window keeps its centred place (the first run), and so
    // it does when the stored one lies on no screen attached now.
    if (x != kNotStored && y != kNotStored && onSomeScreen(x, y))
        setPosition(x, y, true);
    show();
    updateWindow();
}

void MainWnd::getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size)
{
    // A popup has no system caption, so moving, minimising and closing depend on the title strip
    // and this class's own buttons.
    style = pk::WS_POPUP | pk::WS_VISIBLE;
    exStyle = 0;
    size = CSize(kWindowWidth, kWindowHeight);
}

// The pointer is not kept here: later calls find the button again by its id through button().
void MainWnd::addButton(int id, const char* imageName, int x, int y, bool enabled)
{
    auto* button = new PKImageButton(UINT(id), this);
    button->loadImages(m_imageFolder, VLString(imageName));
    button->setPosition(x, y, false);
    button->enable(enabled, false);
    addComponent(button, false, false);
}

void MainWnd::onCreate()
{
    PKComponentWnd::onCreate();
    // Emptied first, so that creating the window again does not leave two buttons under one id.
    clearComponents();
    const CRect r(0, 0, kWindowWidth, kWindowHeight);
    // Set before the first paint so that mouse tests have a strip to work with; onDraw sets it
    // again from the real client area. Here it spans (100, 2) to (260, 14), which ends left of the
    // minimise button at 276.
    m_titleStrip = CRect(r.left + 100, r.top + 2, r.right - 40, r.top + 14);
    const struct {
        int id;
        const char* image;
        int x, y;
        bool enabled;
    } buttons[] = {
        {ID_CLOSE, "mp-close", r.right - 12, r.top + 2, true},
        {ID_MINIMIZE, "mp-minimize", r.right - 24, r.top + 2, true},
        {ID_OPEN, "mp-open", r.left + 10, r.top + 8, true},
        {ID_REVERSE, "mp-reverse", r.left + 80, r.bottom - 26, false},
        {ID_PREVIOUS, "mp-previous", r.left + 110, r.bottom - 26, false},
        {ID_STOP, "mp-stop", r.left + 150, r.bottom - 26, false},
        {ID_PAUSE, "mp-pause", r.left + 178, r.bottom - 26, false},
        {ID_PLAY, "mp-play", r.left + 204, r.bottom - 26, false},
        {ID_NEXT, "mp-next", r.left + 235, r.bottom - 26, false},
        {ID_FORWARD, "mp-forward", r.left + 265, r.bottom - 26, false},
        {ID_MUTE, "mp-volume-mute", r.left + 10, r.bottom - 34, false},
        {ID_VOLUME_DOWN, "mp-volume-down", r.left + 30, r.bottom - 34, false},
        {ID_VOLUME_UP, "mp-volume-up", r.left + 50, r.bottom - 34, false},
    };
    for (const auto& b : buttons)
        addButton(b.id, b.image, b.x, b.y, b.enabled);
    // Must follow the loop, because it finds the buttons by id and skips those not there yet. It
    // replaces the table's starting states for the player buttons.
    updateButtons();
    setTimer(kRepeatTimer, kRepeatMs);
    setTimer(kStatusTimer, kStatusMs);
}

// Null for an id with no component and also for a component of another type, so callers test the
// result.
PKImageButton* MainWnd::button(int id) const { return dynamic_cast<PKImageButton*>(getComponentByID(UINT(id))); }

void MainWnd::updateButtons()
{
    const ProjectorRecord* record = m_host.currentProjector();
    // Without a record a null player is passed on, so buttonStatesFor also decides what can be
    // pressed when there is no Projector.
    const ButtonStates states = buttonStatesFor(record ? &record->player : nullptr);
    for (int id = kFirstPlayerButton; id <= kLastPlayerButton; ++id) {
        if (PKImageButton* b = button(id))
            b->enable(states.isEnabled(id), false);
    }
    if (PKImageButton* mute = button(ID_MUTE))
        mute->select(states.muteSelected, false);
    // Also brings the state line, file name and volume bar up to date, since onDraw reads them
    // from the record.
    invalidate();
}

// A lost connection hides the play state, though the record still remembers it.
VLString MainWnd::stateLine(const ProjectorRecord& record)
{
    return record.isConnected() ? playStateText(record.player.playState) : VLString("Not connected");
}

void MainWnd::onDraw(XDC& dc)
{
    // Painted from back to front: background, title, player state, then the buttons on top.
    XMemDC buffer(dc);
    const CRect client = clientRect();
    if (m_background && m_background->isLoaded())
        m_background->draw(buffer, client, 0);
    else
        buffer.FillRect(&client, RGB(24, 28, 36));
    m_titleStrip = CRect(client.left + 100, client.top + 2, client.right - 40, client.top + 14);
    // A copy, so that the strip used for mouse tests stays as it is whatever drawText does with
    // its rectangle.
    CRect title = m_titleStrip;
    buffer.drawText(VLString("Projector Control and Media Player"), title, XDC_CENTER | XDC_VCENTER | XDC_SHRINK,
                    m_titleFont, kTitleColor, 4, nullptr);
    drawPlayer(buffer, client);
    drawComponents(buffer);
}

void MainWnd::drawPlayer(XDC& dc, const CRect& client)
{
    const ProjectorRecord* record = m_host.currentProjector();
    if (record) {
        const CRect area(client.left + 74, client.top + 16, client.right - 8, client.bottom - 38);
        const GFont small(VLString(kSmallFontFace), 7, 0, kTextColor);
        CRect line = area;
        dc.drawText(stateLine(*record), line, XDC_NOWRAP, small, kTextColor, 7, nullptr);
        CRect file = area;
        dc.drawText(vell::VLFilename::getFileName(record->player.mediaPath), file, XDC_BOTTOM | XDC_SHRINK, small,
                    kTextColor, 4, nullptr);
        // Relies on the order of the play state values: the position text is left out at
        // STATE_STOPPED and below, even if the record still holds one.
        if (record->player.playState > STATE_STOPPED) {
            CRect position = area;
            dc.drawText(record->positionText, position, XDC_RIGHT | XDC_NOWRAP, small, kTextColor, 7, nullptr);
        }
    }
    const CRect bar(client.left + 8, client.bottom - 16, client.left + 64, client.bottom - 8);
    dc.FrameRect(&bar, kBarColor);
    if (!record)
        return;
    const int volume = record->player.volumeSent();
    CRect filled = bar;
    // Volume is taken as a percentage of the 56 pixel bar, rounded down: 50 fills 28 pixels, 2
    // fills one, and 1 fills none, which is why the width is tested before filling.
    filled.right = bar.left + bar.Width() * volume / 100;
    if (filled.right > filled.left)
        dc.FillRect(&filled, kBarColor);
    CRect number = bar;
    dc.drawText(VLString::number(volume), number, XDC_CENTER | XDC_VCENTER | XDC_NOWRAP,
                GFont(VLString(kSmallFontFace), 6, 0, kTextColor), kTextColor, 6, nullptr);
}

void MainWnd::onCommand(int id)
{
    if (id == ID_MINIMIZE) {
        if (QWidget* window = widget())
            window->showMinimized();
    } else if (id == ID_CLOSE) {
        // Posted: the button that sent the command is still being handled.
        if (QWidget* window = widget())
            QTimer::singleShot(0, window, [this] { closeWindow(); });
    } else {
        m_host.onPlayerCommand(id);
    }
    // Runs whether or not the command took effect, because the host may return early, for example
    // when it cannot reconnect.
    updateButtons();
}

void MainWnd::onTimer(int timerId)
{
    // The host keeps the window painting while it waits for a reply, so ticks can arrive in the
    // middle of an exchange. They are dropped, not queued, and the next tick tries again.
    if (m_host.isBusy())
        return;
    if (timerId == kRepeatTimer) {
        for (int id : {int(ID_VOLUME_DOWN), int(ID_VOLUME_UP)}) {
            const PKImageButton* held = button(id);
            // The enabled test ends the repeat once updateButtons has disabled the button, even if
            // it is still held down.
            if (held && held->isPressed() && held->isEnabled()) {
                onCommand(id);
                // At most one volume command goes out per tick, with down tried first.
                return;
            }
        }
    } else if (timerId == kStatusTimer) {
        m_host.refreshPlayingStatus();
    }
}

Qt::CursorShape MainWnd::cursorShape() const noexcept
{
    if (m_dragging)
        return Qt::ClosedHandCursor;
    return m_overTitle ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

bool MainWnd::onSetCursor(UINT hitTest, UINT message)
{
    // Only the client area has cursors of its own; anything else is left to the base class.
    if (hitTest != pk::HTCLIENT)
        return PKComponentWnd::onSetCursor(hitTest, message);
    setCursor(cursorShape());
    return true;
}

void MainWnd::onMouseMove(UINT keyFlags, CPoint point)
{
    if (m_dragging) {
        // The window moves by the distance from the press: the pressed point stays under the
        // pointer.
        int x = 0;
        int y = 0;
        getPosition(x, y);
        // With the window at (500, 200) and the press at (120, 8), a move to (130, 11) puts the
        // window at (510, 203). The pointer is then over (120, 8) again, so m_dragStart need not
        // change during the drag.
        setPosition(x + point.x - m_dragStart.x, y + point.y - m_dragStart.y, false);
        return;
    }
    // Must come before cursorShape(), which reads it.
    m_overTitle = m_titleStrip.PtInRect(point);
    setCursor(cursorShape());
    PKComponentWnd::onMouseMove(keyFlags, point);
}

void MainWnd::onLeftMouseButton(int action, CPoint point)
{
    // Action 1 is the press and 0 the release. A press on the strip starts a drag and is not
    // passed on to the base class.
    if (action == 1 && m_titleStrip.PtInRect(point)) {
        m_dragging = true;
        m_dragStart = point;
        // Without capture a quick movement could leave the 12 pixel high strip, or the window, and
        // the drag would lose its moves and its release.
        setCapture();
        setCursor(cursorShape());
        return;
    }
    // Only the release that ends a drag is kept here; others go on to the base class so that
    // pressed buttons get theirs.
    if (action == 0 && m_dragging) {
        m_dragging = false;
        releaseCapture();
        setCursor(cursorShape());
        return;
    }
    PKComponentWnd::onLeftMouseButton(action, point);
}

void MainWnd::onClose()
{
    // The position is read before the base class closes the window, while there is still one to
    // ask.
    if (hasWindow()) {
        int x = 0;
        int y = 0;
        getPosition(x, y);
        m_config.setRegistryInteger(VLString(kPositionGroup), VLString("xpos"), x);
        m_config.setRegistryInteger(VLString(kPositionGroup), VLString("ypos"), y);
    }
    // Stopped before the base class closes, so that no tick calls the host for a closing window.
    killTimer(kRepeatTimer);
    killTimer(kStatusTimer);
    PKComponentWnd::onClose();
    // Called last, when the position is stored and the timers are stopped, because the handler may
    // end the program.
    if (m_closed)
        m_closed();
}

} // namespace reelcast
