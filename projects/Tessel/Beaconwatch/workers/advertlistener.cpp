// AdvertListener: reads the discovery service's notification stream on its own thread and
// posts each advert and each change of the connection to the monitor's window.
#include "advertlistener.h"

#include <desktop/appmessage.h>

#include <Hearth/advert.h>
#include <vellrt/vlmsg.h>

#include <memory>

namespace beaconwatch {

AdvertListener::AdvertListener(const vell::VLString& host, int port, desktop::WindowId window)
    : AdvertStreamListener(host, port, Timing{kConnectTimeoutMs, vell::kWaitForever, kRetryMs},
                           [this](const vell::VLMsg& message) { postAdvert(message); },
                           [this](bool connected) { postConnection(connected); }),
      m_window(window)
{
}

AdvertListener::~AdvertListener()
{
    stop(true);
}

vl_status AdvertListener::stop(bool wait)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    const vl_status status = AdvertStreamListener::stop(wait);
    return wait ? status : VL_STATUS_SUCCESS;
}

void AdvertListener::postConnection(bool connected)
{
    desktop::postAppMessage(m_window, kMsgConnection, connected ? 1 : 0, 0);
}

void AdvertListener::postAdvert(const vell::VLMsg& message)
{
    const WPARAM command = message.id() & 0x0FFFFFFF;
    if (command != kAdvertAdded && command != kAdvertRemoved)
        return;
    // The window gets its own copy; the message holds a counted reference to it.
    auto advert = std::make_shared<util::VLAdvert>();
    advert->loadFromMsg(message);
    desktop::postAppMessage(m_window, kMsgAdvert, command, std::move(advert));
}

} // namespace beaconwatch
