/* CuewatchApp: the traffic monitor's application object. Start-up reads the configuration,
 * makes the main window with the monitor list, then starts the tracing leader listener and the
 * discovery thread, whose notices reach the leader list on the window thread. Exit stops both
 * threads (joined) before any window goes, so no worker ever traces into a window that is
 * being destroyed. No instance numbering and no preferred leader. Window thread only. */
#ifndef CUEWATCH_CUEWATCHAPP_H
#define CUEWATCH_CUEWATCHAPP_H

#include <Cuewatch/cuewatchleaders.h>
#include <Cuewatch/leaderqueue.h>
#include <Cuewatch/mainwnd.h>

#include <FollowerCore/advertlistener.h>

#include <Trellis/vellapp.h>

#include <QObject>

#include <memory>

namespace cuewatch {

// "--help" and nothing else.
const char* usageText();

// The discovery thread's notices: every advert is traced at once (the list takes lines from
// any thread); leaders are posted to the window thread's leader list.
class DiscoveryTrace : public QObject, public followercore::LeaderAdvertSink {
public:
    DiscoveryTrace(MonitorWnd& monitor, CuewatchLeaders& leaders) : m_monitor(monitor), m_leaders(leaders) {}
    void advertSeen(const util::VLAdvert& advert, bool added) override;
    void leaderAdvertised(const Connection& leader, bool added) override;

private:
    MonitorWnd& m_monitor;
    CuewatchLeaders& m_leaders;
};

class CuewatchApp : public CVellApp {
public:
    static constexpr uint32_t kProgramId = 0x43574348u;

    explicit CuewatchApp(util::VLAppConfig& config);
    ~CuewatchApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    // InitInstance without reading the song configuration (tests give their own store).
    bool start(bool configure);

    MainWnd* mainWnd() const noexcept { return m_main.get(); }
    leadersync::LeaderListener* listener() const noexcept { return m_listener.get(); }
    CuewatchLeaders* leaders() const noexcept { return m_leaders.get(); }
    followercore::AdvertListener* discovery() const noexcept { return m_discovery.get(); }

private:
    void stopThreads();

    util::VLAppConfig& m_store;
    std::unique_ptr<MainWnd> m_main;
    // Outlives the listener's thread, which hands it every message.
    std::unique_ptr<LeaderQueue> m_leaderQueue;
    std::unique_ptr<leadersync::LeaderListener> m_listener;
    std::unique_ptr<CuewatchLeaders> m_leaders;
    std::unique_ptr<DiscoveryTrace> m_discoveryTrace;
    std::unique_ptr<followercore::AdvertListener> m_discovery;
};

int cuewatchMain(int argc, char** argv);

} // namespace cuewatch

#endif
