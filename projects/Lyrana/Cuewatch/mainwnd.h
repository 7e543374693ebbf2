/* MainWnd: the monitor's main window, wholly filled by the monitor list. It lists the leader
 * listener's messages, connection changes and steps in batches (LeaderQueue) and keeps its
 * placement under "windows/Cuewatch". Closing it runs the closing handler before the list goes
 * (the threads that trace into the list stop there) and the closed handler once it has gone.
 * Window thread only. */
#ifndef CUEWATCH_MAINWND_H
#define CUEWATCH_MAINWND_H

#include <Cuewatch/leaderqueue.h>
#include <Cuewatch/monitorwnd.h>

#include <Panekit/pkmanagerwnd.h>

#include <functional>
#include <memory>

namespace util {
class VLAppConfig;
}

namespace cuewatch {

class MainWnd : public PKManagerWnd {
public:
    static constexpr const char* kProgramName = "Cuewatch";

    // store outlives the window.
    explicit MainWnd(util::VLAppConfig& store);
    ~MainWnd() override;

    // Creates the window where its placement puts it, with the monitor list.
    bool init() override;
    // Lines may be added from any thread once the window exists (see MonitorWnd).
    MonitorWnd& monitor() noexcept { return *m_monitor; }
    void setClosingHandler(std::function<void()> handler) { m_closing = std::move(handler); }
    void setClosedHandler(std::function<void()> handler) { m_closed = std::move(handler); }
    // The queue whose batches are posted here; it outlives the window.
    void setLeaderQueue(LeaderQueue* queue) noexcept { m_leaderQueue = queue; }

    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onSize(UINT type, int cx, int cy) override;
    void onClose() override;
    void onLayoutChildren() override {}

private:
    util::VLAppConfig& m_store;
    std::unique_ptr<MonitorWnd> m_ownMonitor; // until the window takes it as a child
    MonitorWnd* m_monitor;
    LeaderQueue* m_leaderQueue = nullptr;
    bool m_fullscreen = false;
    std::function<void()> m_closing;
    std::function<void()> m_closed;
};

} // namespace cuewatch

#endif
