/* The followers' main window frame: creating it where its stored placement puts it, switching
 * full screen (no frame, on top) and back, and storing the placement when it closes.
 * FollowerMainWnd is the main window every follower derives from: it hands the leader
 * listener's messages (0x8001 with the message, 0x8002 with the connection state, 0x8007 when
 * the leader has no place for this follower) to the
 * program, writes the state trace, paints black while the program's blackout is on, and at
 * close stores its placement and ends the program. Window thread only. */
#ifndef FOLLOWERCORE_MAINWINDOW_H
#define FOLLOWERCORE_MAINWINDOW_H

#include <FollowerCore/placement.h>

#include <Panekit/pkmanagerwnd.h>
#include <vellrt/vlmsg.h>

namespace followercore {

class FollowerApp;

/* Creates window as a top-level window placed by the values under "windows/" + programName,
 * titled programName; full screen when "fullscreen" is stored (not for a words column, which
 * is columnWidth wide when nothing is stored). False when it cannot be made. fullscreen
 * receives the stored flag. */
bool createMainWindow(PKBaseWnd& window, const util::VLAppConfig& store, const vell::VLString& programName,
                      bool& fullscreen, PlacementForm form = PlacementForm::WholeScreen,
                      int columnWidth = kColumnWidth);
/* Full screen and on top, or back to the normal frame; the normal size and position stay. */
void setFullScreen(PKBaseWnd& window, bool on);
/* The window's normal position, its state and the full-screen flag. */
WindowPlacement currentPlacement(const PKBaseWnd& window, bool fullscreen);

class FollowerMainWnd : public PKManagerWnd {
public:
    /* app outlives the window. */
    explicit FollowerMainWnd(FollowerApp& app, PlacementForm form = PlacementForm::WholeScreen);
    ~FollowerMainWnd() override;

    FollowerApp& app() const noexcept { return m_app; }
    bool isFullScreen() const noexcept { return m_fullscreen; }
    void toggleFullScreen();

    LRESULT onSentMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    /* Black while blacked out, else as a manager window. */
    void onDraw(XDC& dc) override;
    /* Stores the placement and the program's pane sizes, stops the threads that feed the
     * window, closes it and ends the program. */
    void onClose() override;
    /* The program places its children itself. */
    void onLayoutChildren() override {}

protected:
    /* Creates the window by its stored placement; false when it cannot be made. */
    bool createFrame();
    virtual void applyLeaderMessage(const vell::VLMsg& message) = 0;
    virtual void connectionChanged(bool connected) = 0;
    /* The leader has no place for this follower (reason: leadersync::NoPlaceReason; the
     * listener's refusal() holds it too). Repaints by default. */
    virtual void leaderRefused(int32_t reason);
    virtual bool isBlackedOut() const = 0;
    /* The state after a message or a connection change, for the trace: the song set's line. */
    virtual vell::VLString traceState() const;
    virtual void storePaneSizes() {}

private:
    FollowerApp& m_app;
    PlacementForm m_form;
    bool m_fullscreen = false;
};

} // namespace followercore

#endif
