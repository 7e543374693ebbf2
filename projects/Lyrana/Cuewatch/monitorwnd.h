/* MonitorWnd: the monitor's scrolling trace list. Lines may be added from any thread: they go
 * into the list under its mutex and a posted message brings the scroll bar and the picture up
 * to date on the window thread, so no worker ever touches the window. The update waits for the
 * next frame (kFrameMs), so a leader that floods the monitor costs one update and one picture
 * per frame, not one per line. The context menu clears the list, saves it as a text file and
 * chooses the leader. Window thread otherwise. */
#ifndef CUEWATCH_MONITORWND_H
#define CUEWATCH_MONITORWND_H

#include <Cuewatch/monitorlog.h>
#include <Cuewatch/monitorscroll.h>

#include <Panekit/pkchildwnd.h>
#include <desktop/windowregistry.h>

#include <atomic>
#include <functional>
#include <memory>

class QMenu;

namespace cuewatch {

class MonitorWnd : public PKChildWnd {
public:
    // Context menu 310.
    enum Command { kCmdClear = 32771, kCmdSaveLog = 32772, kCmdAbout = 32773, kCmdSelectLeader = 32774 };
    // Posted to itself when lines were added.
    static constexpr UINT kMsgLinesAdded = 0x8010;
    // Lines added within one frame are shown together at its end.
    static constexpr UINT kFrameMs = 16;
    static constexpr int kFrameTimer = 1;

    MonitorWnd();
    ~MonitorWnd() override;

    // Any thread.
    void addLine(const vell::VLString& text);
    void addLine(const vell::VLString& text, const vell::VLLocalTime& time);
    MonitorLog& log() noexcept { return m_log; }

    // Window thread.
    void clear();
    // Asks for a file (the seam below) and writes the log there; a message when it cannot.
    void saveLog();
    const MonitorScroll& scroll() const noexcept { return m_scroll; }
    int lineHeight() const noexcept { return m_lineHeight; }
    int timeWidth() const noexcept { return m_timeWidth; }
    int updates() const noexcept { return m_updates; }

    // Seams, replaceable by tests: the save dialog (empty: cancelled), the error message, and
    // what Select Leader does.
    std::function<vell::VLString()> askSavePath;
    std::function<void(const vell::VLString&)> showError;
    std::function<void()> chooseLeader;

    void onCreate() override;
    void onSize(UINT type, int cx, int cy) override;
    void onDraw(XDC& dc) override;
    void onCommand(int id) override;
    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onTimer(int timerId) override;
    void onRightMouseButton(int action, CPoint point) override;
    void onMouseWheel(UINT keyFlags, int delta, CPoint point) override;
    void onVScroll(int position) override;
    void onScrollUp() override;
    void onScrollDown() override;
    void onScrollPageUp() override;
    void onScrollPageDown() override;
    void onScrollPageHome() override;
    void onScrollPageEnd() override;

private:
    void measure();
    void linesAdded();
    void updateScrollBar();
    void scrolled(bool moved);

    MonitorLog m_log;
    MonitorScroll m_scroll;
    // Set from the first line after an update until the next update: the lines in between
    // post nothing more.
    std::atomic<bool> m_updatePending{false};
    // How many times the list was brought up to date (tests and the benchmark count them).
    int m_updates = 0;
    std::atomic<desktop::WindowId> m_window{desktop::WindowId::none};
    int m_lineHeight = 0;
    int m_timeWidth = 0;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace cuewatch

#endif
