// MonitorController: turns the reader's notifications and connection changes into the
// monitor's table and status line.
#include "monitorcontroller.h"

#include <Beaconwatch/monitormessages.h>

#include <Hearth/advert.h>
#include <Trellis/qtext.h>
#include <desktop/threadcheck.h>

namespace beaconwatch {

// Keeps the connection flag, the status text and the advert table in step. Connection changes
// rewrite the text and are announced by stateChanged(), while adverts go straight to the model,
// whose own signals tell the view.
MonitorController::MonitorController(const vell::VLString& host, QObject* parent)
    : QObject(parent), m_host(trellis::toQString(host)), m_local(isLocalHost(host)),
      m_statusText(QStringLiteral("Initialising..."))
{
}

bool MonitorController::isLocalHost(const vell::VLString& host)
{
    return host.isEmpty() || host.equalsNoCase("localhost") || host == vell::VLString("::1")
        || host.startsWith("127.");
}

void MonitorController::onConnectionState(bool connected)
{
    DESKTOP_ASSERT_UI_THREAD();
    m_connected = connected;
    if (connected) {
        m_statusText = m_local ? QStringLiteral("Connected to local service")
                               : QStringLiteral("Connected to the service on %1").arg(m_host);
    } else {
        m_statusText = m_local ? QStringLiteral("Service not running")
                               : QStringLiteral("Service on %1 not reachable").arg(m_host);
        m_model.clear();
    }
    // Emitted last, since the window's slot reads the flag and the text back from here.
    emit stateChanged();
}

void MonitorController::onNotification(WPARAM command, const util::VLAdvert& advert)
{
    DESKTOP_ASSERT_UI_THREAD();
    if (command == kAdvertAdded)
        m_model.addOrUpdate(advert);
    else if (command == kAdvertRemoved)
        m_model.remove(advert);
}

} // namespace beaconwatch
