// The monitor's main window: the list, the listener's messages and the placement.
#include <Cuewatch/mainwnd.h>

#include <Cuewatch/tracetext.h>

#include <FollowerCore/mainwindow.h>
#include <FollowerCore/placement.h>
#include <LeaderSync/ui/leaderlistener.h>

#include <QWidget>

#include <algorithm>

namespace cuewatch {

MainWnd::MainWnd(util::VLAppConfig& store)
    : m_store(store), m_ownMonitor(std::make_unique<MonitorWnd>()), m_monitor(m_ownMonitor.get())
{
}

MainWnd::~MainWnd() = default;

bool MainWnd::init()
{
    if (!followercore::createMainWindow(*this, m_store, vell::VLString(kProgramName), m_fullscreen))
        return false;
    const CRect client = clientRect();
    m_monitor->setInitialSize(std::max(int(client.Width()), 100), std::max(int(client.Height()), 100));
    createChildWnd(m_ownMonitor.release(), 0, 0); // the manager owns its children
    return true;
}

LRESULT MainWnd::onSentMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == LeaderListener::kMsgLeaderMessage) {
        // The message lives for the length of this call.
        for (const vell::VLString& line : leaderMessageLines(*reinterpret_cast<const vell::VLMsg*>(lParam)))
            m_monitor->addLine(line);
        return 0;
    }
    if (message == LeaderListener::kMsgConnectionState) {
        m_monitor->addLine(vell::VLString(wParam != 0 ? kConnectedLine : kLostConnectionLine));
        return 0;
    }
    return PKManagerWnd::onSentMessage(message, wParam, lParam);
}

void MainWnd::onSize(UINT type, int cx, int cy)
{
    PKManagerWnd::onSize(type, cx, cy);
    if (!m_ownMonitor && m_monitor->hasWindow())
        m_monitor->setSize(cx, cy, true);
}

void MainWnd::onClose()
{
    if (hasWindow())
        followercore::writePlacement(m_store, vell::VLString(kProgramName),
                                     followercore::currentPlacement(*this, m_fullscreen));
    if (m_closing)
        m_closing();
    PKManagerWnd::onClose();
    if (m_closed)
        m_closed();
}

} // namespace cuewatch
