// The followers' discovery loop: connect to the notification stream, pass leader adverts on,
// reconnect once a second while the discovery service is away.
#include "advertlistener.h"

#include <LeaderSync/leaderprotocol.h>

#include <Hearth/advert.h>
#include <Hearth/appconfig.h>

namespace followercore {

AdvertListener::AdvertListener(LeaderAdvertSink& sink, const vell::VLString& host, int port)
    : m_sink(sink), m_host(host), m_port(port)
{
}

AdvertListener::AdvertListener(LeaderAdvertSink& sink, const util::VLAppConfig& store)
    : AdvertListener(sink,
                     store.getRegistryString(vell::VLString(kSettingsGroup), vell::VLString(kHostSetting),
                                             vell::VLString(kDefaultHost)),
                     store.getRegistryInteger(vell::VLString(kSettingsGroup), vell::VLString(kPortSetting),
                                              kDefaultPort))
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
        // Notifications flow until the stream breaks; a timed-out step only looks at the flag.
        bool streaming = true;
        while (streaming && runnable()) {
            vell::VLMsg message;
            if (m_client.waitForNotification(message, kWaitStepMs))
                handle(message);
            else
                streaming = m_client.status() == VL_STATUS_TIMEOUT;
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
    const bool added = command == (AdvertNotifyClient::MSG_SERVICE_ADDED & vell::VLMsg::kCommandMask);
    const bool removed = command == (AdvertNotifyClient::MSG_SERVICE_REMOVED & vell::VLMsg::kCommandMask);
    if (!added && !removed)
        return;
    util::VLAdvert advert;
    advert.loadFromMsg(message);
    m_sink.advertSeen(advert, added);
    if (advert.uuid().toString().compareNoCase(vell::VLString(leadersync::kLeaderServiceId)) != 0)
        return;
    const Connection leader(advert);
    // A leader is reached at its advertised port; anything else cannot be followed.
    if (leader.port() < 1 || leader.port() > 65535)
        return;
    m_sink.leaderAdvertised(leader, added);
}

} // namespace followercore
