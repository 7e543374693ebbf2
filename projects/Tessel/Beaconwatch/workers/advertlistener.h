/* AdvertListener: the monitor's reader. It keeps a watcher connection to a discovery service's
 * notification stream, reconnecting once a second while the service cannot be reached, and
 * hands what it reads to one window as the application messages of monitormessages.h. A
 * message to a window that has gone is dropped; the reader goes on until it is stopped.
 *
 * Threads: the constructor, start(), stop() and the destructor on the thread that owns the
 * object (the UI thread in the program); run() on the reader's own thread, which never touches
 * a widget. stop() wakes a blocked read at once. */
#ifndef BEACONWATCH_WORKERS_ADVERTLISTENER_H
#define BEACONWATCH_WORKERS_ADVERTLISTENER_H

#include <Beaconwatch/monitormessages.h>

#include <TesselBase/advertstreamlistener.h>

#include <desktop/windowregistry.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthreadowner.h>

#include <cstdint>

namespace beaconwatch {

class AdvertListener : public AdvertStreamListener {
public:
    // Wait between connection attempts.
    static constexpr int32_t kRetryMs = 1000;
    // A connect attempt gives up after this, which also bounds how long stop(true) can take
    // while a remote host does not answer.
    static constexpr int32_t kConnectTimeoutMs = 2000;

    // Reads host:port and posts to window. Not started.
    AdvertListener(const vell::VLString& host, int port, desktop::WindowId window);
    ~AdvertListener() override;

    // Ends the reader: a blocked read or retry wait ends at once. With wait, joins it.
    vl_status stop(bool wait = false) override;

private:
    void postConnection(bool connected);
    void postAdvert(const vell::VLMsg& message);

    const desktop::WindowId m_window;
    vell::VLThreadOwner m_owner;
};

} // namespace beaconwatch

#endif
