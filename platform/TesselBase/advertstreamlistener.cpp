// AdvertStreamListener: the connect, read and retry loop on the notification stream.
#include "advertstreamlistener.h"

#include <utility>

AdvertStreamListener::AdvertStreamListener(const vell::VLString& host, int port, const Timing& timing,
                                           NotificationHandler onNotification, ConnectionHandler onConnection)
    : m_host(host), m_port(port), m_timing(timing), m_onNotification(std::move(onNotification)),
      m_onConnection(std::move(onConnection))
{
}

AdvertStreamListener::~AdvertStreamListener()
{
    stop(true);
}

vl_status AdvertStreamListener::stop(bool wait)
{
    // The flag first, so that a thread woken by the disconnect does not connect again.
    vell::VLThread::stop(false);
    m_client.disconnect();
    return vell::VLThread::stop(wait);
}

void AdvertStreamListener::connectionChanged(bool connected)
{
    if (m_onConnection)
        m_onConnection(connected);
}

int32_t AdvertStreamListener::run()
{
    connectionChanged(false);
    while (runnable()) {
        if (!m_client.connect(m_host, m_port, 0, m_timing.connectTimeoutMs)) {
            sleepUnlessStopped(m_timing.retryMs);
            continue;
        }
        // A stop that came while connecting found nothing to shut down yet.
        if (!runnable())
            break;
        connectionChanged(true);
        readStream();
        m_client.disconnect();
        connectionChanged(false);
        // A broken stream is tried again after the same pause as a failed connect.
        sleepUnlessStopped(m_timing.retryMs);
    }
    m_client.disconnect();
    return 0;
}

void AdvertStreamListener::readStream()
{
    while (runnable()) {
        vell::VLMsg message;
        if (m_client.waitForNotification(message, m_timing.waitStepMs))
            m_onNotification(message);
        else if (m_client.status() != VL_STATUS_TIMEOUT)
            return;
    }
}
