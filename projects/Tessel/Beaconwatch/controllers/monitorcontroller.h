/* MonitorController: what the monitor's window shows, without widgets: the advert table, the
 * connection state and the status line. The window forwards the reader's messages here.
 *
 * Threads: the UI thread only. */
#ifndef BEACONWATCH_CONTROLLERS_MONITORCONTROLLER_H
#define BEACONWATCH_CONTROLLERS_MONITORCONTROLLER_H

#include <Beaconwatch/models/advertmodel.h>

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

#include <QObject>
#include <QString>

namespace beaconwatch {

class MonitorController : public QObject {
    Q_OBJECT

public:
    // host is the service the reader watches; it names the service in the status line unless
    // it is this machine.
    explicit MonitorController(const vell::VLString& host, QObject* parent = nullptr);

    AdvertModel& model() noexcept { return m_model; }
    const AdvertModel& model() const noexcept { return m_model; }
    bool connected() const noexcept { return m_connected; }
    const QString& statusText() const noexcept { return m_statusText; }

    // The reader connected or lost the stream; a loss empties the table, since the service
    // sends everything it knows again on the next connection.
    void onConnectionState(bool connected);
    // One notification (kAdvertAdded or kAdvertRemoved); other commands are ignored.
    void onNotification(WPARAM command, const util::VLAdvert& advert);

    // "localhost", loopback addresses and the empty host name this machine.
    static bool isLocalHost(const vell::VLString& host);

signals:
    // The connection state or the status line changed.
    void stateChanged();

private:
    QString m_host;
    bool m_local;
    AdvertModel m_model;
    bool m_connected = false;
    QString m_statusText;
};

} // namespace beaconwatch

#endif
