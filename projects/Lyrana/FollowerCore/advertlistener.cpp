// The followers' discovery thread: leader adverts from the notification stream go to the sink.
#include "advertlistener.h"

#include <LeaderSync/leaderprotocol.h>

#include <Hearth/advert.h>
#include <Hearth/appconfig.h>

namespace followercore {

// Turns the messages of a notification stream into calls on a sink. The base class runs the
// connection and calls back into handle(), which shows the sink each added or removed advert first
// and then reports as leaders just those with the leader service's id and a port in range.
AdvertListener::AdvertListener(LeaderAdvertSink& sink, const vell::VLString& host, int port)
    : AdvertStreamListener(host, port, Timing{AdvertNotifyClient::kDefaultConnectTimeoutMs, kWaitStepMs, kRetryMs},
                           [this](const vell::VLMsg& message) { handle(message); }),
      m_sink(sink)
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
    // Joined here and not left to the base: the callback captures this, so a thread still running
    // after this part is gone would call handle() on a destroyed object.
    stop(true);
}

void AdvertListener::handle(const vell::VLMsg& message)
{
    const uint32_t command = vell::VLMsg::command(message.id());
    // The constants are cut to their command bits too, so they compare with what command() takes
    // from the message id.
    const bool added = command == (AdvertNotifyClient::MSG_SERVICE_ADDED & vell::VLMsg::kCommandMask);
    const bool removed = command == (AdvertNotifyClient::MSG_SERVICE_REMOVED & vell::VLMsg::kCommandMask);
    if (!added && !removed)
        return;
    util::VLAdvert advert;
    advert.loadFromMsg(message);
    m_sink.advertSeen(advert, added);
    // compareNoCase gives 0 for equal, so the id matches in upper or lower case.
    if (advert.uuid().toString().compareNoCase(vell::VLString(leadersync::kLeaderServiceId)) != 0)
        return;
    const Connection leader(advert);
    // A leader is reached at its advertised port; anything else cannot be followed.
    if (leader.port() < 1 || leader.port() > 65535)
        return;
    m_sink.leaderAdvertised(leader, added);
}

} // namespace followercore
