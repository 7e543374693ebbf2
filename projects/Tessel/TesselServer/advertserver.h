/* AdvertServer: the discovery service object. init() sets up the log file and the program
 * identity; run() starts the worker threads (an advertiser without adverts, the advert
 * listener, the notification listener, the request listener), polls the host's flags every
 * 500 ms and shuts the threads down when the service is stopped (by systemd, a signal or the
 * stop request).
 *
 * Threads: run() on the host's thread, which adopts the server when run() begins (checked in
 * debug builds); notify() on the advert listener's; the listener accessors from any thread
 * (null before the threads start and after they stop). */
#ifndef TESSELSERVER_ADVERTSERVER_H
#define TESSELSERVER_ADVERTSERVER_H

#include <TesselServer/serversettings.h>

#include <Hearth/servicehost.h>
#include <Hearth/tcpconnection.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlthreadcollection.h>
#include <vellrt/vlthreadowner.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vell {
class VLLog;
}

namespace util {
class VLAdvertiser;
}

namespace tessel {

class AdvertListener;
class ClientListener;
class NotifyListener;
class ServerConfig;

class AdvertServer : public util::VLServiceApp {
public:
    static constexpr const char* kServiceName = "TesselServer";
    static constexpr const char* kDisplayName = "Orvanta Tessel Server";
    static constexpr int32_t kFlagPollMs = 500;

    // log and config are not owned and must outlive the server.
    AdvertServer(const ServerSettings& settings, vell::VLLog& log, ServerConfig& config);
    ~AdvertServer() override;

    vl_status init() override;
    vl_status run() override;
    // Logs the shutdown, then the host's stop (clear runnable, wait for run to end).
    vl_status stop() override;

    // Hands encoded notifications (frames back to back) to the watchers; dropped while the
    // notification listener is absent.
    void notify(const util::TcpFramePtr& notifications);

    AdvertListener* advertListener() const { return m_advertListener.load(); }
    NotifyListener* notifyListener() const { return m_notifyListener.load(); }
    ClientListener* clientListener() const { return m_clientListener.load(); }
    const ServerSettings& settings() const { return m_settings; }

private:
    void startThreads();
    void stopThreads();
    // Clears the runnable flag and wakes run() at once.
    void endRun();

    ServerSettings m_settings;
    vell::VLLog& m_log;
    ServerConfig& m_config;
    vell::VLThreadCollection m_threads; // the host's thread only
    vell::VLThreadOwner m_hostThread;    // adopted when run() begins
    std::mutex m_wakeMutex; // run()'s wait between flag checks, woken by endRun()
    std::condition_variable m_wake;
    std::mutex m_notifyMutex; // a broadcast never runs while the notification listener goes
    std::atomic<util::VLAdvertiser*> m_advertiser{nullptr};
    std::atomic<AdvertListener*> m_advertListener{nullptr};
    std::atomic<NotifyListener*> m_notifyListener{nullptr};
    std::atomic<ClientListener*> m_clientListener{nullptr};
};

} // namespace tessel

#endif
