/* MainWin: the Projector's output window, what the audience sees. It is a DisplayWnd (the
 * renderer, painting, fade and alert timers, title) that the command interpreter drives, plus
 * what the Projector adds: the per-port default styles (loadDefaults), the start-up look, the
 * choice of screen and the windowed or full-screen form and their persistence, the double
 * click that switches the form, the right-button menu, the hidden pointer, the reload of the
 * defaults on 0x8001, and a full-screen window that moves to the primary screen when its own
 * screen goes away.
 *
 * Requests arrive as the synchronous WM_APP (0x8000) of the command server's hand-over:
 * lParam points to a ClientExchange, valid during the call; OnClientMessage applies it and
 * fills in the reply.
 *
 * The media player, slide show and web page (ContentHost) cover this window's client area
 * while shown (the slide show and web page in a holder, the video in a native window of its
 * own); a playing video also switches painting off. While the display is off (DS_INACTIVE) a
 * black cover lies over all of them (ContentLayer), raised again after every request, whatever
 * opens or plays meanwhile: Off shows black over every kind of content, which goes on
 * underneath and shows again at On. No masks are made: slides are drawn inside this window, so
 * there is no outside viewer whose frame would need hiding.
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_MAINWIN_H
#define PROJECTOR_MAINWIN_H

#include <Projector/controllers/commandinterpreter.h>
#include <Projector/controllers/placement.h>
#include <Projector/models/projectorsettings.h>

#include <BeamcoreUi/displaywnd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace util {
class VLAppConfig;
}

namespace projector {

class ContentHost;
class ContentLayer;

// lParam of WM_APP: one received message and the reply to fill in.
struct ClientExchange {
    const vell::VLMsg* request = nullptr;
    bool fromLocalHost = false;
    vell::VLMsg reply;
};

inline constexpr UINT WM_RELOAD_DEFAULTS = 0x8001;
// Posted by the command server when its last client has gone (close on disconnect).
inline constexpr UINT WM_NO_CLIENTS_LEFT = 0x8010;
// After the last client has gone, one that reconnects within this time keeps the window.
inline constexpr int kCloseGraceMs = 1000;
inline constexpr int ID_OPTIONS = 32810;
inline constexpr int ID_APP_EXIT = 57665;

struct MainWinOptions {
    int32_t port = 12000;
    bool savePosition = true;
    bool loadPosition = true;
    int fullScreenOverride = 0;
    int displayNumber = -1;
    std::optional<CRect> requested;
    bool hideMouse = false;
    // The program that turns presentations into PDF (a name looked up in PATH, or a path).
    std::string slideConverter = "soffice";
    // The title's name while the display has none: the instance's ("Projector", "Projector 2").
    vell::VLString instanceName = vell::VLString("Projector");
};

class MainWin : public DisplayWnd, public OutputHost {
public:
    MainWin(util::VLAppConfig& config, const CommandFilter& filter, MainWinOptions options);
    ~MainWin() override;

    // Builds and shows the window on the chosen screen. False when it cannot be made.
    bool create();
    void loadDefaults();
    void restorePlacement();
    void toggleFullScreen();
    // The renderer's update, then the whole client area painted again (the content covered
    // while the display is off).
    void refresh();

    bool processClientMessage(const vell::VLMsg* request, bool fromLocalHost);
    void addDisplayStatus(vell::VLMsg& reply) const { m_interpreter.addDisplayStatus(reply); }
    LRESULT OnClientMessage(WPARAM wParam, LPARAM lParam);

    CommandInterpreter& interpreter() noexcept { return m_interpreter; }
    ProjectorSettings& settings() noexcept { return m_settings; }
    bool isFullScreen() const noexcept { return m_fullScreen; }
    const Placement& placement() const noexcept { return m_placement; }
    // The windowed rectangle the window returns to (kept here: a maximised window's own
    // record of it is not reliable on every platform).
    const CRect& normalRect() const noexcept { return m_normalRect; }
    void setHideMouse(bool hide);
    // Asked kCloseGraceMs after WM_NO_CLIENTS_LEFT: true closes the window.
    void setCloseWhenNoClients(std::function<bool()> noClients) { m_noClients = std::move(noClients); }
    bool hideMouse() const noexcept { return m_options.hideMouse; }
    // What "&Options" runs (the options sheet); without one the item is disabled.
    void setOptionsHandler(std::function<void()> open) { m_openOptions = std::move(open); }
    // The holder of the foreign content and the cover over it; null before the window is made.
    ContentLayer* contentLayer() const noexcept { return m_layer.get(); }
    // Called after each paint of the window (the frame is in the window's surface).
    void setPaintedListener(std::function<void()> painted) { m_painted = std::move(painted); }

    // OutputHost
    void refreshDisplay() override { refresh(); }
    void closeOutput() override;
    void startAlertTimer(int32_t durationMs) override { DisplayWnd::startAlertTimer(durationMs); }
    ForeignContent* foreignContent() override;

    // Window hooks.
    void getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size) override;
    void onClose() override;
    void onSize(UINT type, int cx, int cy) override;
    void onDraw(XDC& dc) override;
    void onLeftMouseButton(int action, CPoint point) override;
    void onRightMouseButton(int action, CPoint point) override;
    bool onSetCursor(UINT hitTest, UINT message) override;
    LRESULT onSentMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void applyForm();
    void applyStartupLook();
    void screenRemoved();
    void createContent();
    // Black over the foreign content while the status says off; every request ends with it.
    void coverContentWhileOff();

    ProjectorSettings m_settings;
    MainWinOptions m_options;
    ReceivedImages m_images;
    CommandInterpreter m_interpreter;
    Placement m_placement;
    CRect m_normalRect;
    bool m_fullScreen = false;
    bool m_maximised = false;
    std::function<bool()> m_noClients;
    std::function<void()> m_openOptions;
    std::function<void()> m_painted;
    // The media player, slide show and web page, and the holder and cover over the window that
    // they lie in; made with the window.
    std::unique_ptr<ContentLayer> m_layer;
    std::unique_ptr<ContentHost> m_content;
};

} // namespace projector

#endif
