// AdvertListener: follows the discovery service's notification stream. An advertised projector
// becomes a display (and goes when its advert expires); an advertised leader is handed to the
// application, which posts it to the window thread. Projectors found this way are connected
// automatically: anyone on the network who can advertise can receive the slides.
#ifndef PRESENTER_WORKERS_ADVERTLISTENER_H
#define PRESENTER_WORKERS_ADVERTLISTENER_H

#include <TesselBase/advertnotifyclient.h>
#include <TesselBase/advertstreamlistener.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

#include <cstdint>

namespace util {
class VLAppConfig;
}

namespace presenter {

class IPresenter;
class RemoteDisplayManager;

class AdvertListener : public AdvertStreamListener {
public:
    static constexpr const char* kDefaultHost = "localhost";
    static constexpr int kDefaultPort = 9997;
    // The settings that move the discovery service (group "presenter/options").
    static constexpr const char* kHostSetting = "DiscoveryHost";
    static constexpr const char* kPortSetting = "DiscoveryPort";
    static constexpr int32_t kRetryMs = 1000;
    // A wait for the next notification is cut into steps of this length, so that a stop that
    // comes between a connect and the wait is seen.
    static constexpr int32_t kWaitStepMs = 500;

    // Reads where the discovery service is from store. app and displays outlive the listener.
    AdvertListener(IPresenter& app, RemoteDisplayManager& displays, const util::VLAppConfig& store);
    ~AdvertListener() override;
    AdvertListener(const AdvertListener&) = delete;
    AdvertListener& operator=(const AdvertListener&) = delete;

    // One notification: added (0x301) or removed (0x302) leaders and projectors; others are
    // ignored. The listener's thread (public for tests).
    void handle(const vell::VLMsg& message);

private:
    IPresenter& m_app;
    RemoteDisplayManager& m_displays;
};

} // namespace presenter

#endif
