// The known-leader list and the rules that choose the followed leader, on the window thread.
#include "leaderdirectory.h"

#include <Stanzaview/leaderlistwnd.h>

#include <LeaderSync/leaderlistener.h>

#include <Hearth/appconfig.h>

#include <QMetaObject>

namespace followercore {

LeaderDirectory::LeaderDirectory(leadersync::LeaderListener& listener, util::VLAppConfig& store, LeaderRules rules)
    : m_listener(listener), m_store(store), m_rules(rules)
{
    m_leaders.reserve(8);
}

int LeaderDirectory::indexOf(const Connection& leader) const
{
    for (size_t i = 0; i < m_leaders.size(); ++i)
        if (m_leaders[i] == leader)
            return static_cast<int>(i);
    return -1;
}

vell::VLString LeaderDirectory::preferredLeader() const
{
    return m_store.getRegistryString(vell::VLString(kPreferenceGroup), vell::VLString(kPreferenceValue),
                                     vell::VLString());
}

void LeaderDirectory::changed()
{
    if (m_changed)
        m_changed();
}

void LeaderDirectory::onLeaderAdded(const Connection& leader)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // A repeated advert adds no second entry and does not touch the choice, but the changed
    // handler still runs.
    if (indexOf(leader) < 0) {
        m_leaders.push_back(leader);
        // Also true when the list had emptied and a leader appears again, so following restarts
        // without a choice by hand.
        if (m_leaders.size() == 1) {
            // The first leader is followed without looking at the preference.
            m_listener.connect(leader);
            if (m_rules.indexFollowsDiscovery)
                m_currentIndex = 0;
        } else if (m_rules.usePreference) {
            const vell::VLString preferred = preferredLeader();
            // Host names are compared without regard to case. The new leader was just appended, so
            // its index is count() - 1.
            if (!preferred.isEmpty() && leader.hostname().compareNoCase(preferred) == 0)
                selectLeader(count() - 1);
        }
    }
    changed();
}

void LeaderDirectory::onLeaderRemoved(const Connection& leader)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    const int index = indexOf(leader);
    if (index < 0)
        return;
    // Compared before connect() below hands the listener another leader. The -1 lasts only if the
    // list ends up empty; otherwise the index becomes 0 further down.
    if (m_rules.indexFollowsDiscovery && leader == m_listener.connection())
        m_currentIndex = -1;
    m_leaders.erase(m_leaders.begin() + index);
    // With current index 2, removing entry 0 gives 1, removing entry 2 gives -1, and removing
    // entry 3 leaves 2. The index is otherwise set only by selectLeader under this rule.
    if (!m_rules.indexFollowsDiscovery && m_currentIndex >= index)
        // The chooser's index keeps naming the leader it named, or none when that one went.
        m_currentIndex = m_currentIndex == index ? -1 : m_currentIndex - 1;
    if (!m_leaders.empty()) {
        m_listener.connect(m_leaders.front());
        if (m_rules.indexFollowsDiscovery)
            m_currentIndex = 0;
    }
    changed();
}

void LeaderDirectory::selectLeader(int index)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (index < 0 || index >= count())
        return;
    const Connection chosen = m_leaders[static_cast<size_t>(index)];
    // Stored even when the listener already follows this leader, so choosing it again by hand
    // still makes it the preference.
    if (m_rules.usePreference)
        m_store.setRegistryString(vell::VLString(kPreferenceGroup), vell::VLString(kPreferenceValue),
                                  chosen.hostname());
    if (m_listener.connection() != chosen) {
        // The new leader is recorded before the old connection is dropped, and the drop keeps that
        // record, so the reconnect goes to the chosen leader. In the reverse order a reconnect
        // could still find the old one.
        m_listener.setConnection(chosen);
        m_listener.disconnect(leadersync::RecordedLeader::keep);
    }
    m_currentIndex = index;
}

bool LeaderDirectory::chooseLeader(PKBaseWnd* parent)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    const int result = stanzaview::LeaderListWnd::doSelectLeader(parent, m_leaders, m_currentIndex);
    // A negative result means nothing was chosen. The upper bound is tested against the list as it
    // stands once the chooser has returned.
    if (result < 0 || result >= count())
        return false;
    selectLeader(result);
    return true;
}

void LeaderPost::leaderAdvertised(const Connection& leader, bool added)
{
    // The leader is captured by value because the caller's reference may be gone when the call
    // runs. Passing this as context makes Qt run it on the object's thread and discard it if the
    // object is destroyed first. The queued type defers it even when posted from that same thread,
    // which keeps the notices in order.
    QMetaObject::invokeMethod(
        this,
        [this, leader, added] {
            if (added)
                m_directory.onLeaderAdded(leader);
            else
                m_directory.onLeaderRemoved(leader);
        },
        Qt::QueuedConnection);
}

} // namespace followercore
