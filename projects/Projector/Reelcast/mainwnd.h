/* MainWnd: Reelcast's window, 300 x 90 pixels without a frame: the background picture, the
 * title strip by which it is dragged, the state of the current Projector's player (state,
 * file, position), the volume bar and thirteen image buttons (minimise, close and the player
 * buttons, ids as in playercommands.h).
 *
 * Timer 1 (100 ms) repeats volume down or up while its button is held; timer 2 (500 ms) asks
 * the host to refresh the Projector's status while it plays, so the position text advances.
 * The position is kept in the settings group "Reelcast/position" ("xpos", "ypos") when the
 * window closes and restored when it is made; without a stored position it stays centred.
 *
 * Threads: the window thread. */
#ifndef REELCAST_MAINWND_H
#define REELCAST_MAINWND_H

#include <Panekit/pkcomponentwnd.h>
#include <Trellis/cachedimage.h>
#include <Trellis/gfont.h>

#include <functional>

class PKImageButton;

namespace util {
class VLAppConfig;
}

namespace reelcast {

class ProjectorRecord;

// What the window asks of the application object.
class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    // The record the buttons act on; null when there is none.
    virtual ProjectorRecord* currentProjector() = 0;
    virtual void onPlayerCommand(int id) = 0;
    // Timer 2: the current Projector's status is asked for again while its player runs.
    virtual void refreshPlayingStatus() = 0;
    // An exchange with a Projector is under way (timers then do nothing).
    virtual bool isBusy() const = 0;
};

inline constexpr int kWindowWidth = 300;
inline constexpr int kWindowHeight = 90;
inline constexpr const char* kPositionGroup = "Reelcast/position";
// "Small Fonts" of the original look: the small, plain face every Linux desktop has.
inline constexpr const char16_t* kSmallFontFace = u"DejaVu Sans";
inline constexpr COLORREF kTitleColor = 0xC8C800;
inline constexpr COLORREF kTextColor = 0x00FFFF;
inline constexpr COLORREF kBarColor = 0xC8C8C8;

class MainWnd : public PKComponentWnd {
public:
    // imageFolder holds the "mp-*" pictures. host and config outlive the window.
    MainWnd(PlayerHost& host, util::VLAppConfig& config, vell::VLString imageFolder);
    ~MainWnd() override;

    // Loads the background, makes the window centred on the primary screen, then
    // restorePosition. False when the window cannot be made.
    bool createWindow();
    using PKBaseWnd::createWindow;
    // Moves the window to the stored position (when one is stored), shows and paints it.
    void restorePosition();
    void addButton(int id, const char* imageName, int x, int y, bool enabled);
    // The player buttons' states from the current record; repaints.
    void updateButtons();
    // Called after the window has closed (the program ends then).
    void setClosedHandler(std::function<void()> closed) { m_closed = std::move(closed); }

    PKImageButton* button(int id) const;
    const CRect& titleStrip() const noexcept { return m_titleStrip; }
    bool isDragging() const noexcept { return m_dragging; }
    Qt::CursorShape cursorShape() const noexcept;
    // The state line drawn for a record: its play state, or that it is not connected.
    static vell::VLString stateLine(const ProjectorRecord& record);

    void getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size) override;
    void onCreate() override;
    void onDraw(XDC& dc) override;
    void onCommand(int id) override;
    void onTimer(int timerId) override;
    bool onSetCursor(UINT hitTest, UINT message) override;
    void onMouseMove(UINT keyFlags, CPoint point) override;
    void onLeftMouseButton(int action, CPoint point) override;
    void onClose() override;
    // The buttons keep the places they were given.
    void onLayoutComponents() override {}

private:
    void drawPlayer(XDC& dc, const CRect& client);

    PlayerHost& m_host;
    util::VLAppConfig& m_config;
    vell::VLString m_imageFolder;
    CachedImageRef m_background;
    GFont m_titleFont;
    CRect m_titleStrip;
    bool m_dragging = false;
    CPoint m_dragStart;
    bool m_overTitle = false;
    std::function<void()> m_closed;
};

} // namespace reelcast

#endif
