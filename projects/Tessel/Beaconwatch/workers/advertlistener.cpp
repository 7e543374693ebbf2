// AdvertListener: reads the discovery service's notification stream on its own thread and
// posts each advert and each change of the connection to the monitor's window.
#include "advertlistener.h"

#include <desktop/appmessage.h>

#include <Hearth/advert.h>
#include <vellrt/vlmsg.h>

#include <memory>

namespace beaconwatch {

AdvertListener::AdvertListener(const vell::VLString& host, int port, desktop::WindowId window)
    : m_host(host), m_port(port), m_window(window)
{
}

AdvertListener::~AdvertListener()
{
    stop(true);
}

vl_status AdvertListener::stop(bool wait)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // The flag first, so that a reader woken by the disconnect does not connect again.
    VLThread::stop(false);
    m_client.disconnect();
    return wait ? VLThread::stop(true) : VL_STATUS_SUCCESS;
}

void AdvertListener::postConnection(bool connected)
{
    desktop::postAppMessage(m_window, kMsgConnection, connected ? 1 : 0, 0);
}

int32_t AdvertListener::run()
{
    postConnection(false);
    while (runnable()) {
        if (!m_client.connect(m_host, m_port, 0, kConnectTimeoutMs)) {
            sleepUnlessStopped(kRetryMs);
            continue;
        }
        // A stop that came while connecting found nothing to shut down yet.
        if (!runnable())
            break;
        postConnection(true);
        readStream();
        m_client.disconnect();
        postConnection(false);
        // A service that accepts and drops at once is not hammered.
        sleepUnlessStopped(kRetryMs);
    }
    m_client.disconnect();
    return 0;
}

void AdvertListener::readStream()
{
    while (runnable()) {
        vell::VLMsg message;
        // Blocks until the service says something; stop() shuts the connection down to end it.
        if (!m_client.waitForNotification(message))
            return;
        const WPARAM command = message.id() & 0x0FFFFFFF;
        if (command != kAdvertAdded && command != kAdvertRemoved)
            continue;
        // The window gets its own copy; the message holds a counted reference to it.
        auto advert = std::make_shared<util::VLAdvert>();
        advert->loadFromMsg(message);
        desktop::postAppMessage(m_window, kMsgAdvert, command, std::move(advert));
    }
}

} // namespace beaconwatch
