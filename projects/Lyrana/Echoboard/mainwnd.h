/* The stage screen's windows: MainWnd holds one SlaveSongWnd that fills it. The song window
 * draws a status text instead of the song while the leader is not connected or a set is
 * loading, opens context menu 310 on a right button press and switches full screen on a
 * double click. MainWnd implements the controller's view, hands it the leader listener's
 * messages, the menu's commands and the mouse, and stores its placement when it closes.
 * Window thread only. */
#ifndef ECHOBOARD_MAINWND_H
#define ECHOBOARD_MAINWND_H

#include <Echoboard/echoboardcontroller.h>

#include <FollowerCore/followerapp.h>
#include <FollowerCore/mainwindow.h>

#include <Stanzaview/songwnd.h>

#include <functional>

class QMenu;

namespace echoboard {

class MainWnd;

class SlaveSongWnd : public stanzaview::SongWnd {
public:
    explicit SlaveSongWnd(MainWnd& main);
    /* The status text of statusText(), empty when the song is drawn. */
    vell::VLString currentStatus() const;
    void onDraw(XDC& dc) override;
    void onLeftMouseButton(int action, CPoint point) override;
    void onRightMouseButton(int action, CPoint point) override;

private:
    MainWnd& m_main;
};

class MainWnd : public followercore::FollowerMainWnd, public EchoboardView {
public:
    /* app outlives the window; prepareFollowing has run. */
    explicit MainWnd(followercore::FollowerApp& app);
    ~MainWnd() override;

    bool init() override;
    EchoboardController& controller() noexcept { return m_controller; }
    SlaveSongWnd& songWnd() noexcept { return *m_songWnd; }
    /* Context menu 310 with its states; the caller shows it (owned by the caller). */
    QMenu* makeContextMenu();

    // EchoboardView
    cantica::SongDisplaySettings& songSettings() override;
    void setSong(const cantica::Song* song, int block) override;
    int songBlock() const override;
    void setSongProfile(cantica::SongDisplayProfile* profile) override;
    void showSongBlock(int block) override;
    void highlightBlock(int block) override;
    void refreshSong() override;
    void showBlackout(bool on) override;
    int chooseProfile(const cantica::SongDisplayProfile* current) override;
    void chooseLeader() override;
    void closeMain() override;

    void onCommand(int id) override;
    void onLeftMouseButton(int action, CPoint point) override;
    void onSize(UINT type, int cx, int cy) override;

protected:
    void applyLeaderMessage(const vell::VLMsg& message) override { m_controller.onLeaderMessage(message); }
    /* The status text shows at the song window's next repaint. */
    void connectionChanged(bool) override;
    void leaderRefused(int32_t reason) override;
    bool isBlackedOut() const override { return m_controller.isBlackout(); }
    vell::VLString traceState() const override;

private:
    followercore::FollowerApp& m_app;
    EchoboardController m_controller;
    SlaveSongWnd* m_songWnd = nullptr; // owned as a child
};

} // namespace echoboard

#endif
