// The monitor's leader list and its rules.
#include <Cuewatch/cuewatchleaders.h>

#include <LeaderSync/leaderlistener.h>

#include <algorithm>

namespace cuewatch {

using vell::VLString;

CuewatchLeaders::CuewatchLeaders(leadersync::LeaderListener& listener, Trace trace)
    : m_listener(listener), m_trace(std::move(trace))
{
}

void CuewatchLeaders::onLeaderAdded(const Connection& leader)
{
    if (std::find(m_leaders.begin(), m_leaders.end(), leader) != m_leaders.end())
        return;
    m_trace(VLString("Added leader: ") + leader.getDisplayString());
    m_leaders.push_back(leader);
    if (m_leaders.size() == 1) {
        m_trace(VLString("Connecting to leader: ") + leader.getDisplayString());
        m_listener.connect(leader); // taken only while no connection is open
    }
}

void CuewatchLeaders::onLeaderRemoved(const Connection& leader)
{
    const auto known = std::find(m_leaders.begin(), m_leaders.end(), leader);
    if (known == m_leaders.end())
        return;
    m_trace(VLString("Removed leader: ") + known->getDisplayString());
    m_leaders.erase(known);
    if (!m_leaders.empty())
        m_listener.connect(m_leaders.front());
}

void CuewatchLeaders::selectLeader(int index)
{
    if (index < 0 || index >= int(m_leaders.size()))
        return;
    const Connection& chosen = m_leaders[size_t(index)];
    if (m_listener.connection() == chosen)
        return;
    m_listener.setConnection(chosen);
    // The listener's thread sees its receive end and connects to the recorded leader.
    m_listener.disconnect(leadersync::RecordedLeader::keep);
}

void CuewatchLeaders::chooseLeader(const Chooser& chooser)
{
    std::vector<VLString> rows;
    for (const Connection& leader : m_leaders)
        rows.push_back(leader.getDisplayString());
    // The rows are a copy: the list may change while the dialog is open.
    const int chosen = chooser(rows);
    if (chosen >= 0 && chosen < int(rows.size())) {
        const auto still = std::find_if(m_leaders.begin(), m_leaders.end(), [&](const Connection& leader) {
            return leader.getDisplayString() == rows[size_t(chosen)];
        });
        if (still != m_leaders.end())
            selectLeader(int(still - m_leaders.begin()));
    }
}

} // namespace cuewatch
