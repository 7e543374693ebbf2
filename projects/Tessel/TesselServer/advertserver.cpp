// AdvertServer: the discovery service's life cycle and its worker threads.
#include "advertserver.h"

#include "advertlistener.h"
#include "clientlistener.h"
#include "notifylistener.h"
#include "serverconfig.h"

#include <Hearth/advertiser.h>
#include <Hearth/appinfo.h>
#include <Hearth/standardfolders.h>
#include <vellrt/vlfile.h>
#include <vellrt/vllog.h>

#include <malloc.h>

namespace tessel {

namespace {
constexpr const char* kLogFileName = "TesselServer.log";
constexpr const char* kLogFileLimits = ";102400;10"; // files of 100 KiB, 10 kept
constexpr int kHeapTrimThresholdBytes = 64 * 1024 * 1024;
constexpr int kHeapMmapThresholdBytes = 4 * 1024 * 1024; // a list of a full table still maps
}

AdvertServer::AdvertServer(const ServerSettings& settings, vell::VLLog& log, ServerConfig& config)
    : util::VLServiceApp(kServiceName, kDisplayName), m_settings(settings), m_log(log), m_config(config)
{
}

AdvertServer::~AdvertServer()
{
    // The host's thread has ended by now; whoever destroys the server takes it back.
    m_hostThread.adoptCurrentThread();
    stopThreads();
}

vl_status AdvertServer::init()
{
    // The heap is handed back to the system when a large queue or reply goes (the server core
    // trims then); the allocator's own trimming and its moving mmap threshold would instead
    // shrink and grow the heap, with page faults each time, around every burst of adverts.
    ::mallopt(M_TRIM_THRESHOLD, kHeapTrimThresholdBytes);
    ::mallopt(M_MMAP_THRESHOLD, kHeapMmapThresholdBytes);
    // A log that cannot be written does not keep discovery from running.
    const vell::VLString logDir = vell::VLFilename::concatPaths(m_config.getLocalDataDir(), "logs");
    util::VLStandardFolders::ensureFolder(logDir);
    // Lines reach the file within one flag check (below), not with a write each: a new
    // service is logged, and a write per line would cost the service more than the news.
    m_log.setAutoFlush(false);
    const vell::VLString logFile = vell::VLFilename::concatPaths(logDir, kLogFileName);
    m_log.setHandler(vell::VLString("file:") + logFile + vell::VLString(kLogFileLimits));
    if (isTestMode())
        m_log.addHandler("stdout:", vell::VLLog::LevelInfo); // the console gets notices and errors, the file the details
    else
        m_log.setLevel(vell::VLLog::LevelInfo); // per-message trace lines would cost more than the service
    setLog(&m_log);
    m_config.setProgramInfo(util::VLAppInfo(0, 0, "Tessel Server", 1, 0, 5, 0));
    m_log.info("%s v%d.%d.%d initialising", kDisplayName,
               m_config.getProductInt32("PRODUCT_MAJOR_VERSION"),
               m_config.getProductInt32("PRODUCT_MINOR_VERSION"),
               m_config.getProductInt32("PRODUCT_REVISION"));
    return VL_STATUS_SUCCESS;
}

vl_status AdvertServer::run()
{
    // Made on the main thread, run by the service host's.
    m_hostThread.adoptCurrentThread();
    // The host sets the runnable flag before init(), so a stop that came in the meantime is
    // kept rather than overwritten here.
    m_log.info("%s starting", kDisplayName);
    startThreads();
    m_log.info("%s running", kDisplayName);
    while (runnable()) {
        m_log.debug("Checking service flags...");
        if (pauseflag() != paused()) {
            m_log.info(pauseflag() ? "%s pausing" : "%s unpausing", kDisplayName);
            setPausedFlag(pauseflag());
        }
        m_log.flush();
        std::unique_lock lock(m_wakeMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(kFlagPollMs), [this] { return !runnable(); });
    }
    m_log.info("%s stopping", kDisplayName);
    stopThreads();
    setRunningFlag(false);
    m_log.info("%s stopped", kDisplayName);
    m_log.flush();
    return VL_STATUS_SUCCESS;
}

vl_status AdvertServer::stop()
{
    m_log.info("Shutting down...");
    endRun();
    return util::VLServiceApp::stop();
}

void AdvertServer::endRun()
{
    {
        std::lock_guard guard(m_wakeMutex);
        setRunningFlag(false);
    }
    m_wake.notify_all();
}

void AdvertServer::notify(const util::TcpFramePtr& notifications)
{
    std::lock_guard guard(m_notifyMutex);
    if (NotifyListener* listener = m_notifyListener.load())
        listener->broadcast(notifications);
}

void AdvertServer::startThreads()
{
    VL_ASSERT_OWNING_THREAD(m_hostThread);
    // Everything is made and wired before any thread starts: an advert that arrives at once
    // must find the notification listener in place, or it would be announced to nobody.
    auto* advertiser = new util::VLAdvertiser(m_settings.advertPort == 0
                                                  ? util::VLAdvertiser::kDefaultPort
                                                  : m_settings.advertPort);
    advertiser->setLog(&m_log);
    auto* adverts = new AdvertListener(m_settings, &m_log,
                                       [this](const util::TcpFramePtr& notifications) { notify(notifications); });
    auto* watchers = new NotifyListener(m_settings, &m_log, adverts);
    RequestContext context;
    context.displayName = kDisplayName;
    context.adverts = adverts;
    context.stopService = [this] { endRun(); };
    auto* requests = new ClientListener(m_settings, &m_log, std::move(context));

    m_advertiser.store(advertiser);
    m_advertListener.store(adverts);
    {
        std::lock_guard guard(m_notifyMutex);
        m_notifyListener.store(watchers);
    }
    m_clientListener.store(requests);
    for (vell::VLThread* thread : {static_cast<vell::VLThread*>(advertiser),
                                   static_cast<vell::VLThread*>(adverts),
                                   static_cast<vell::VLThread*>(watchers),
                                   static_cast<vell::VLThread*>(requests)}) {
        m_threads.add(thread);
        thread->start();
    }
}

void AdvertServer::stopThreads()
{
    VL_ASSERT_OWNING_THREAD(m_hostThread);
    // The collection deletes the newest threads first while older ones still run: the advert
    // listener must stop notifying before the notification listener goes.
    {
        std::lock_guard guard(m_notifyMutex);
        m_notifyListener.store(nullptr);
    }
    m_clientListener.store(nullptr);
    m_threads.shutdown();
    m_advertListener.store(nullptr);
    m_advertiser.store(nullptr);
}

} // namespace tessel
