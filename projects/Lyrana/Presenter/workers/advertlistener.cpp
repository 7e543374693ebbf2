// The advert listener: adverts from the notification stream become displays and leaders.
#include <Presenter/workers/advertlistener.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <TesselBase/connection.h>

#include <Hearth/advert.h>
#include <Hearth/appconfig.h>

namespace presenter {

// Sorts notifications by command and service id, passing leaders to the application and projectors
// to the display manager. Host and port are read once, here, so a changed setting needs a new
// listener. The callback uses m_app and m_displays, which are set after the base class is built,
// so listening may start only once construction is complete.
AdvertListener::AdvertListener(IPresenter& app, RemoteDisplayManager& displays, const util::VLAppConfig& store)
    : AdvertStreamListener(store.getRegistryString(Options::kGroup, kHostSetting, vell::VLString(kDefaultHost)),
                           store.getRegistryInteger(Options::kGroup, kPortSetting, kDefaultPort),
                           Timing{AdvertNotifyClient::kDefaultConnectTimeoutMs, kWaitStepMs, kRetryMs},
                           [this](const vell::VLMsg& message) { handle(message); }),
      m_app(app), m_displays(displays)
{
}

AdvertListener::~AdvertListener()
{
    // Stops here and not in the base destructor, because the callback still uses this class's
    // members.
    stop(true);
}

void AdvertListener::handle(const vell::VLMsg& message)
{
    const uint32_t command = vell::VLMsg::command(message.id());
    // Both sides are masked, so only the command bits of the ids are compared.
    if (command != (AdvertNotifyClient::MSG_SERVICE_ADDED & vell::VLMsg::kCommandMask) &&
        command != (AdvertNotifyClient::MSG_SERVICE_REMOVED & vell::VLMsg::kCommandMask))
        return;
    const bool added = command == (AdvertNotifyClient::MSG_SERVICE_ADDED & vell::VLMsg::kCommandMask);
    util::VLAdvert advert;
    advert.loadFromMsg(message);
    const vell::VLString service = advert.uuid().toString();
    const Connection connection(advert);
    // Ignores case, since the same id may be written with upper or lower case hex digits.
    if (service.compareNoCase(vell::VLString(util::VLAdvert::kLeaderServiceId)) == 0) {
        if (added)
            m_app.addLeader(connection);
        else
            m_app.removeLeader(connection);
    } else if (service.compareNoCase(vell::VLString(util::VLAdvert::kProjectorServiceId)) == 0) {
        // Applies to removals as well: port 0 or 70000 never reaches the display manager.
        if (connection.port() < 1 || connection.port() > 65535)
            return;
        if (added)
            m_displays.add(connection, false);
        else
            m_displays.remove(connection);
    }
}

} // namespace presenter
