/* AdvertListener: the followers' discovery thread. It follows the discovery service's
 * notification stream (localhost:9997 unless the settings "DiscoveryHost" and "DiscoveryPort"
 * of the group "options" move it), tries again every second while the service is away or its
 * stream breaks, and hands every leader advert that comes or goes to its sink. It decides
 * nothing itself: the sink only posts the notice to the window thread, where the known-leader
 * list lives.
 *
 * Threads: run() is the listener's own; stop() from any thread ends a connect, a wait or the
 * retry sleep at once. */
#ifndef FOLLOWERCORE_ADVERTLISTENER_H
#define FOLLOWERCORE_ADVERTLISTENER_H

#include <TesselBase/advertnotifyclient.h>
#include <TesselBase/advertstreamlistener.h>
#include <TesselBase/connection.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

#include <cstdint>

namespace util {
class VLAdvert;
class VLAppConfig;
}

namespace followercore {

/* Where leader adverts go. Called on the discovery thread: implementations post, never act. */
class LeaderAdvertSink {
public:
    virtual ~LeaderAdvertSink() = default;
    virtual void leaderAdvertised(const Connection& leader, bool added) = 0;
    // Every advert that comes or goes, of any service, before it is tested for a leader (the
    // traffic monitor lists them all). Default: nothing.
    virtual void advertSeen(const util::VLAdvert& /*advert*/, bool /*added*/) {}
};

class AdvertListener : public AdvertStreamListener {
public:
    static constexpr const char* kDefaultHost = "localhost";
    static constexpr int kDefaultPort = 9997;
    static constexpr const char* kSettingsGroup = "options";
    static constexpr const char* kHostSetting = "DiscoveryHost";
    static constexpr const char* kPortSetting = "DiscoveryPort";
    static constexpr int32_t kRetryMs = 1000;
    // A wait is cut into steps of this length, so a stop between a connect and a wait is seen.
    static constexpr int32_t kWaitStepMs = 500;

    /* Not started. The sink outlives the thread. */
    AdvertListener(LeaderAdvertSink& sink, const vell::VLString& host, int port);
    /* Host and port from the settings above. */
    AdvertListener(LeaderAdvertSink& sink, const util::VLAppConfig& store);
    /* Stops and joins the thread. */
    ~AdvertListener() override;
    AdvertListener(const AdvertListener&) = delete;
    AdvertListener& operator=(const AdvertListener&) = delete;

    /* One notification: an added (0x301) or removed (0x302) advert of the leader service goes
     * to the sink; everything else is ignored. The listener's thread (public for tests). */
    void handle(const vell::VLMsg& message);

private:
    LeaderAdvertSink& m_sink;
};

} // namespace followercore

#endif
