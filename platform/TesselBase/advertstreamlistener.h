/* AdvertStreamListener: a thread that follows the discovery server's notification stream.
 * It connects with AdvertNotifyClient, hands every notification to its notification handler,
 * and after a failed connect or a broken stream waits the retry pause before it connects
 * again, so that a service that is away, or accepts and closes at once (a full one does), is
 * not hammered in a loop. Programs derive from it and say in their handlers what an advert
 * means to them.
 *
 * The connection handler, when given, hears false once as the thread starts, true after each
 * connect and false after each loss (and after the stop that ends a connection).
 *
 * Threads: both handlers are called on the listener's own thread. stop() from any thread ends
 * a connect, a wait or the retry pause at once. A subclass whose handlers touch its own members
 * calls stop(true) in its destructor, as every VLThread subclass does. */
#ifndef TESSELBASE_ADVERTSTREAMLISTENER_H
#define TESSELBASE_ADVERTSTREAMLISTENER_H

#include <TesselBase/advertnotifyclient.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthread.h>

#include <cstdint>
#include <functional>

class AdvertStreamListener : public vell::VLThread {
public:
    struct Timing {
        // A connect attempt gives up after this.
        int32_t connectTimeoutMs = AdvertNotifyClient::kDefaultConnectTimeoutMs;
        // The wait for the next notification is cut into steps of this length, each ending with
        // a look at the stop flag; kWaitForever waits until a notification or the stop comes.
        int32_t waitStepMs = vell::kWaitForever;
        // The pause after a failed connect and after a broken stream.
        int32_t retryMs = 1000;
    };
    using NotificationHandler = std::function<void(const vell::VLMsg&)>;
    using ConnectionHandler = std::function<void(bool connected)>;

    /* Not started. onConnection may be empty. */
    AdvertStreamListener(const vell::VLString& host, int port, const Timing& timing,
                         NotificationHandler onNotification, ConnectionHandler onConnection = {});
    ~AdvertStreamListener() override;
    AdvertStreamListener(const AdvertStreamListener&) = delete;
    AdvertStreamListener& operator=(const AdvertStreamListener&) = delete;

    /* Ends a pending connect or wait, then stops the thread. Any thread. */
    vl_status stop(bool wait = false) override;
    int32_t run() override;

    const vell::VLString& host() const noexcept { return m_host; }
    int port() const noexcept { return m_port; }
    bool isConnected() const { return m_client.isConnected(); }

private:
    void connectionChanged(bool connected);
    // Hands notifications on until the stream breaks or the thread is stopped.
    void readStream();

    const vell::VLString m_host;
    const int m_port;
    const Timing m_timing;
    const NotificationHandler m_onNotification;
    const ConnectionHandler m_onConnection;
    AdvertNotifyClient m_client; // used by the thread; disconnect() also from stop()
};

#endif
