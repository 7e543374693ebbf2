// The monitor's main window: the list, the listener's messages and the placement.
#include <Cuewatch/mainwnd.h>

#include <Cuewatch/tracetext.h>

#include <FollowerCore/mainwindow.h>
#include <FollowerCore/placement.h>

#include <QWidget>

#include <algorithm>
#include <variant>

namespace cuewatch {

// m_monitor is taken from m_ownMonitor in the initialiser list, which works because the header
// declares the owner first. The raw pointer stays valid when init() gives the ownership away, so
// monitor() returns the same list before and after.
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
    // release() also empties m_ownMonitor, and onSize() reads that as the sign that the list is
    // now a child it may resize.
    createChildWnd(m_ownMonitor.release(), 0, 0); // the manager owns its children
    return true;
}

void MainWnd::onAppMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != LeaderQueue::kMsgLeaderBatch || !m_leaderQueue) {
        PKManagerWnd::onAppMessage(message, wParam, lParam);
        return;
    }
    const LeaderQueue::Batch batch = m_leaderQueue->take();
    // The note takes the time of the batch's first entry and goes in ahead of it; front() needs a
    // batch that is not empty.
    if (batch.dropped != 0 && !batch.entries.empty())
        m_monitor->addLine(leaderDroppedLine(batch.dropped), vell::VLLocalTime(batch.entries.front().time));
    for (const LeaderQueue::Entry& entry : batch.entries) {
        const vell::VLLocalTime time(entry.time);
        if (const auto* leaderMessage = std::get_if<vell::VLMsg>(&entry.what)) {
            for (const vell::VLString& line : leaderMessageLines(*leaderMessage))
                m_monitor->addLine(line, time);
        } else if (const auto* state = std::get_if<leadersync::LeaderConnection>(&entry.what)) {
            const bool up = *state == leadersync::LeaderConnection::up;
            m_monitor->addLine(vell::VLString(up ? kConnectedLine : kLostConnectionLine), time);
        } else {
            // An entry that is neither a message nor a connection state must be text: std::get
            // throws if the variant ever holds another type.
            m_monitor->addLine(std::get<vell::VLString>(entry.what), time);
        }
    }
}

void MainWnd::onSize(UINT type, int cx, int cy)
{
    PKManagerWnd::onSize(type, cx, cy);
    // A size message can come while init() is still creating the window, before the list has been
    // handed over.
    if (!m_ownMonitor && m_monitor->hasWindow())
        m_monitor->setSize(cx, cy, true);
}

void MainWnd::onClose()
{
    // The placement is read from the live window, so this must come before the base class closes
    // it.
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
