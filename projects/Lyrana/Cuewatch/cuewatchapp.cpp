// The traffic monitor's start-up, threads and exit.
#include <vellrt/vlstdstreams.h>
#include <Cuewatch/cuewatchapp.h>

#include <Cuewatch/tracetext.h>

#include <FollowerCore/followerapp.h>

#include <Cantica/songconfig.h>
#include <Hearth/appconfig.h>
#include <Hearth/appinfo.h>
#include <Panekit/panekit.h>
#include <Trellis/trellisbase.h>
#include <vellrt/vlstringarray.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace cuewatch {

using vell::VLString;

// Builds the monitor and ties its worker threads to its window. cuewatchMain settles the options,
// then start makes the window, the leader queue, the listener, the leader list and the discovery
// listener, in an order that gives each what it refers to. Leader traffic passes from the listener
// through the queue to the window, while adverts go straight into the list and leader changes are
// posted to the window thread. The threads start last and are stopped before the window goes.
const char* usageText()
{
    return "Usage: Cuewatch [--help]\n\n"
           "The leader sync monitor: finds the leaders on the local network, follows one and lists\n"
           "every discovery event, every step of its connection and every leader message with its\n"
           "time. The list's menu (right button) clears it, saves it as a text file and chooses\n"
           "the leader.\n\n"
           "  --help  show this text\n";
}

void DiscoveryTrace::advertSeen(const util::VLAdvert& advert, bool added)
{
    m_monitor.addLine(added ? serviceAddedLine(advert) : serviceRemovedLine(advert));
}

void DiscoveryTrace::leaderAdvertised(const Connection& leader, bool added)
{
    // The leader is captured by value because the queued call runs after this function has
    // returned. With this object as the context, Qt drops calls still pending when it is
    // destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, leader, added] {
            if (added)
                m_leaders.onLeaderAdded(leader);
            else
                m_leaders.onLeaderRemoved(leader);
        },
        Qt::QueuedConnection);
}

CuewatchApp::CuewatchApp(util::VLAppConfig& config) : CVellApp(&config, true), m_store(config)
{
    SetAppTitle(VLString(MainWnd::kProgramName));
    m_store.setProgramInfo(util::VLAppInfo(kProgramId, 0, VLString(MainWnd::kProgramName), 1, 0, 0, 100));
    thePanekit.init();
}

CuewatchApp::~CuewatchApp()
{
    stopThreads();
    if (m_main && m_main->hasWindow())
        m_main->destroyWindow();
}

bool CuewatchApp::InitInstance()
{
    return start(true);
}

bool CuewatchApp::start(bool configure)
{
    if (configure && !cantica::theAppConfig().init())
        return false;
    m_main = std::make_unique<MainWnd>(m_store);
    if (!m_main->init())
        return false;
    SetMainWnd(m_main->widget());
    MonitorWnd& monitor = m_main->monitor();
    // The listener and the discovery thread trace into the list: they stop before it goes.
    m_main->setClosingHandler([this] { stopThreads(); });
    m_main->setClosedHandler([] { QCoreApplication::quit(); });

    // The listener's messages, connection changes and steps reach the list in batches, in the
    // order they came: a flooding leader costs the window one wake-up per batch, not per line.
    m_leaderQueue = std::make_unique<LeaderQueue>(m_main->windowId());
    m_main->setLeaderQueue(m_leaderQueue.get());
    m_listener = std::make_unique<leadersync::LeaderListener>(*m_leaderQueue);
    LeaderQueue& queue = *m_leaderQueue;
    // Runs on the listener's thread, so it touches only the queue, which has its own mutex, and
    // not the window.
    m_listener->setTrace([&queue](const VLString& step) { queue.trace(listenerLine(step)); });
    // A leader notice queued before the window closed may still come: the list has gone then.
    m_leaders = std::make_unique<CuewatchLeaders>(*m_listener, [this](const VLString& line) {
        if (m_main->hasWindow())
            m_main->monitor().addLine(line);
    });
    monitor.chooseLeader = [this] {
        m_leaders->chooseLeader([this](const std::vector<VLString>& rows) {
            vell::VLStringArray columns;
            columns.add(VLString("Cuecaller"));
            vell::VLStringArray lines;
            for (const VLString& row : rows)
                lines.add(row);
            int chosen = 0;
            const int answer = theTrellisBase.dlgSelectByList(VLString("Select Cuecaller"), columns, lines,
                                                          VLString(","), chosen, m_main->monitor().widget());
            // An answer other than 1 becomes -1, which chooseLeader takes as no choice, since it
            // accepts only 0 up to the number of rows.
            return answer == 1 ? chosen : -1;
        });
    };
    m_discoveryTrace = std::make_unique<DiscoveryTrace>(monitor, *m_leaders);
    m_discovery = std::make_unique<followercore::AdvertListener>(*m_discoveryTrace, m_store);
    // Started only now that the handlers and sinks are in place: from here on they can be called
    // from other threads.
    m_listener->start();
    m_discovery->start();
    return true;
}

// Reached from the closing handler, ExitInstance and the destructor, so it can run more than once.
// A pointer is null when start failed before making its object or was not called.
void CuewatchApp::stopThreads()
{
    if (m_discovery)
        m_discovery->stop(true);
    if (m_listener)
        m_listener->shutdown();
}

int CuewatchApp::ExitInstance()
{
    stopThreads();
    return 0;
}

int cuewatchMain(int argc, char** argv)
{
    // The first argument decides, as each path through the body returns: "--help" gives 0, or 1 if
    // the text could not be written, and "--x --help" is refused with 2 because of "--x".
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // Nothing written (its reader gone, or no room) is no success.
            return vell::writeStandardOutput(usageText()) ? 0 : 1;
        }
        std::fprintf(stderr, "Cuewatch: unknown option %s\n%s", argv[i], usageText());
        return 2;
    }
    // Comes before createApplication because Qt chooses its platform when the application object
    // is made.
    followercore::preferX11();
    CuewatchApp app(cantica::theAppConfig());
    app.createApplication(argc, argv);
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    return app.Run();
}

} // namespace cuewatch
