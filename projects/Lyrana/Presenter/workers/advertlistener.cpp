// The advert listener's loop: connect to the notification stream, turn adverts into displays
// and leaders, reconnect once a second while the service is away.
#include <Presenter/workers/advertlistener.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <TesselBase/connection.h>

#include <Hearth/advert.h>
#include <Hearth/appconfig.h>

namespace presenter {

AdvertListener::AdvertListener(IPresenter& app, RemoteDisplayManager& displays, const util::VLAppConfig& store)
    : m_app(app), m_displays(displays),
      m_host(store.getRegistryString(Options::kGroup, kHostSetting, vell::VLString(kDefaultHost))),
      m_port(store.getRegistryInteger(Options::kGroup, kPortSetting, kDefaultPort))
{
}

AdvertListener::~AdvertListener()
{
    stop(true);
}

vl_status AdvertListener::stop(bool wait)
{
    vell::VLThread::stop(false);
    m_client.disconnect();
    return vell::VLThread::stop(wait);
}

int32_t AdvertListener::run()
{
    while (runnable()) {
        if (!m_client.isConnected() && !m_client.connect(m_host, m_port, 0)) {
            sleepUnlessStopped(kRetryMs);
            continue;
        }
        while (runnable()) {
            vell::VLMsg message;
            if (m_client.waitForNotification(message, kWaitStepMs))
                handle(message);
            else if (m_client.status() != VL_STATUS_TIMEOUT)
                break;
        }
        m_client.disconnect();
        // A broken stream is tried again after the same pause as a failed connect: a service
        // that accepts and closes at once (a full one does) must not be hammered in a loop.
        sleepUnlessStopped(kRetryMs);
    }
    return 0;
}

void AdvertListener::handle(const vell::VLMsg& message)
{
    const uint32_t command = vell::VLMsg::command(message.id());
    if (command != (AdvertNotifyClient::MSG_SERVICE_ADDED & vell::VLMsg::kCommandMask) &&
        command != (AdvertNotifyClient::MSG_SERVICE_REMOVED & vell::VLMsg::kCommandMask))
        return;
    const bool added = command == (AdvertNotifyClient::MSG_SERVICE_ADDED & vell::VLMsg::kCommandMask);
    util::VLAdvert advert;
    advert.loadFromMsg(message);
    const vell::VLString service = advert.uuid().toString();
    const Connection connection(advert);
    if (service.compareNoCase(vell::VLString(util::VLAdvert::kLeaderServiceId)) == 0) {
        if (added)
            m_app.addLeader(connection);
        else
            m_app.removeLeader(connection);
    } else if (service.compareNoCase(vell::VLString(util::VLAdvert::kProjectorServiceId)) == 0) {
        if (connection.port() < 1 || connection.port() > 65535)
            return;
        if (added)
            m_displays.add(connection, false);
        else
            m_displays.remove(connection);
    }
}

} // namespace presenter
