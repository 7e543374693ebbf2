/* LeaderDirectory: the leaders a follower knows of, in the order of their first advert, and the
 * rules that choose the one its leader listener follows: the first leader is followed at once,
 * a later one only when its host name is the preferred leader ("options"/"PreferredCuecaller",
 * shared by every instance), a leader chosen by hand becomes the preference, and when the
 * followed leader's advert goes the first remaining one is recorded (taken by the listener only
 * once its open connection, if any, has broken).
 *
 * LeaderPost carries the discovery thread's notices to the window thread, so the list, the
 * settings and the listener calls all happen there, in the order the adverts came.
 *
 * Threads: LeaderDirectory on the window thread only; LeaderPost::leaderAdvertised from any
 * thread. */
#ifndef FOLLOWERCORE_LEADERDIRECTORY_H
#define FOLLOWERCORE_LEADERDIRECTORY_H

#include <FollowerCore/advertlistener.h>

#include <TesselBase/connection.h>
#include <vellrt/vlthreadowner.h>

#include <QObject>

#include <functional>
#include <vector>

class PKBaseWnd;
namespace leadersync {
class LeaderListener;
}
namespace util {
class VLAppConfig;
}

namespace followercore {

/* What each program takes of the rules. */
struct LeaderRules {
    // Switch to a later leader whose host name is the preferred one, and store a choice by
    // hand as the preference (Cuetaker, Echoboard; not Stagemirror).
    bool usePreference = true;
    // The current index follows the automatic choices: 0 for the first leader and for the
    // first remaining one, -1 when the followed leader goes (Cuetaker). Otherwise it changes
    // only through selectLeader.
    bool indexFollowsDiscovery = false;
};

class LeaderDirectory {
public:
    static constexpr const char* kPreferenceGroup = "options";
    static constexpr const char* kPreferenceValue = "PreferredCuecaller";

    /* listener and store outlive the directory. */
    LeaderDirectory(leadersync::LeaderListener& listener, util::VLAppConfig& store, LeaderRules rules);

    void onLeaderAdded(const Connection& leader);
    void onLeaderRemoved(const Connection& leader);
    /* The choice of leader index: stored as the preference (with the rules' preference); when
     * the listener follows another leader, it records this one and drops its connection, to
     * reconnect to the new one. An index outside the list changes nothing. */
    void selectLeader(int index);
    /* The chooser over parent, opened on the current index; a leader chosen goes to
     * selectLeader. Returns whether one was chosen. */
    bool chooseLeader(PKBaseWnd* parent);

    const std::vector<Connection>& leaders() const noexcept { return m_leaders; }
    int count() const noexcept { return static_cast<int>(m_leaders.size()); }
    bool isEmpty() const noexcept { return m_leaders.empty(); }
    int currentIndex() const noexcept { return m_currentIndex; }
    /* The host name of the preferred leader; empty for none. */
    vell::VLString preferredLeader() const;

    /* Called after every change of the list (a button or menu entry follows whether any leader
     * is known). */
    void setChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    int indexOf(const Connection& leader) const;
    void changed();

    leadersync::LeaderListener& m_listener;
    util::VLAppConfig& m_store;
    LeaderRules m_rules;
    std::vector<Connection> m_leaders;
    int m_currentIndex = -1;
    std::function<void()> m_changed;
    vell::VLThreadOwner m_owner; // the window thread that made the directory
};

/* The discovery thread's sink: each notice is posted to the window thread the object lives
 * on and applied to the directory there. Notices still queued when the object goes are
 * dropped. */
class LeaderPost : public QObject, public LeaderAdvertSink {
public:
    explicit LeaderPost(LeaderDirectory& directory) : m_directory(directory) {}
    void leaderAdvertised(const Connection& leader, bool added) override;

private:
    LeaderDirectory& m_directory;
};

} // namespace followercore

#endif
