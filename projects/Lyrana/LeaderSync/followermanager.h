/* FollowerManager: the leader's follower server. It listens for followers on the server core
 * (Hearth/tcpserver.h), advertises the leader through discovery while it listens, admits each
 * new follower with a snapshot of the leader's state taken on the owner's thread, and hands
 * every change to all admitted followers.
 *
 * Joining: the server thread makes a Follower for each accepted peer (after the allow-list, then
 * the connection cap with its share per remote host and places kept for this host) and posts
 * "admit the waiting followers" to the owner's thread (the main window in the program, a
 * plain queue in tests). There, in one step under the manager's lock, the snapshot is taken
 * and every waiting follower subscribes to broadcasts. Since broadcasts are made on the same
 * thread under the same lock, a change is either in the snapshot or queued after the sync:
 * each follower applies it exactly once. Followers that join before the next change share one
 * snapshot; the owner calls invalidateSnapshot() after a change it does not broadcast
 * (broadcast() does it itself).
 *
 * A peer refused for want of a place (its host holds its whole share, or every place open to it
 * is taken) reads one "no place" message with the reason (leaderprotocol.h) before its
 * connection closes, so the follower can say why it is not served; the refusal is logged once
 * per host and interval.
 *
 * State reports: the listening port and the number of followers, or why the server does not
 * listen, are posted to the owner's thread whenever they change (FollowerServerState).
 *
 * Threads: the constructor, start(), stop(), broadcast(), invalidateSnapshot(),
 * admitWaitingFollowers() and the destructor on the owner's thread; the getters from any
 * thread. OwnerPost must queue the task and return at once; a task it drops is harmless (the
 * follower closes after its join time and reconnects). */
#ifndef LEADERSYNC_FOLLOWERMANAGER_H
#define LEADERSYNC_FOLLOWERMANAGER_H

#include <LeaderSync/followeraccess.h>
#include <LeaderSync/leaderprotocol.h>
#include <LeaderSync/syncsnapshot.h>

#include <Hearth/advert.h>
#include <Hearth/appinfo.h>
#include <Hearth/logtext.h>
#include <Hearth/tcpconnection.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>
#include <vellrt/vlthreadowner.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vell {
class VLLog;
class VLTcpSocket;
}

namespace util {
class VLAdvertiser;
class VLAppConfig;
}

namespace leadersync {

// Settings of group "options/" + the program name.
inline constexpr const char* kFollowerPortSetting = "FollowerPort";
inline constexpr const char* kMaxFollowersSetting = "MaxFollowers";

struct FollowerManagerOptions {
    // Address to listen on: empty for every local address.
    vell::VLString host;
    // 0: any free port (tests).
    int32_t port = kDefaultLeaderPort;
    size_t maxFollowers = 64;
    FollowerAccess access;

    /* Of maxFollowers, one remote host may hold half: a whole band on one machine (a stage
     * computer with a screen per musician, or the band's tablets behind one router that
     * translates addresses) still joins, and a host that takes its whole share leaves the
     * rest to the others. Remote hosts together leave an eighth for followers on this host
     * (a Presenter, Stagemirror or Cuewatch beside the leader), none below 8 followers. */
    size_t maxFollowersPerRemoteHost() const { return std::max<size_t>(maxFollowers / 2, 1); }
    size_t followersKeptForLocalHost() const { return maxFollowers / 8; }
    int32_t heartbeatMs = 1000;
    /* A follower never writes, and the heartbeats alone would let one whose computer vanished
     * (unplugged, switched off) hold its place until TCP gave up sending to it, a quarter of an
     * hour later. TCP keep-alive, with the same limit on unanswered data (VLTcpSocket::
     * setKeepAlive), lets it go within half a minute: this long, then three probes 2 s apart.
     * Tests give less. */
    int32_t keepAliveIdleMs = 10000;
    // Time for one frame to be taken by a follower; past it the follower is dropped.
    int32_t sendTimeoutMs = 5000;
    // Messages that may wait for one follower; one more drops it.
    size_t queueCapacity = 1000;
    // Longest wait of a new follower for the owner's admission.
    int32_t joinTimeoutMs = 30000;
    int32_t acceptTimeoutMs = 1000;

    // The advert: sent while listening unless advertise is false.
    bool advertise = true;
    uint16_t advertPort = 9999;
    int32_t advertIntervalMs = 5000;
    // Empty: the machine's subnets; tests give "127.0.0.1".
    vell::VLStringArray advertTargets;
    // The program identity: the advert's "title" and "appinfo_" values.
    util::VLAppInfo program;
    // The connection string's host; empty: this machine's host name.
    vell::VLString hostName;

    /* The settings "FollowerPort", "MaxFollowers" and "AllowedFollowers" of group "options/"
     * + the program name (per user), over these defaults; the program identity from config.
     * A port outside 1..65535 or a cap below 1 keeps the default. */
    static FollowerManagerOptions fromSettings(const util::VLAppConfig& config);
};

struct FollowerServerState {
    enum class Kind { Stopped, Listening, NotListening };
    Kind kind = Kind::Stopped;
    // The listening port, or the one that could not be listened on.
    int32_t port = 0;
    size_t followers = 0;

    // One line for the leader's status display.
    vell::VLString describe() const;
};

class Follower;

class FollowerManager {
public:
    using OwnerPost = std::function<bool(std::function<void()> task)>;
    // The leader's state now; called on the owner's thread under the manager's lock, so it
    // only gathers counted references.
    using SnapshotSource = std::function<SyncSnapshotPtr()>;
    using StateListener = std::function<void(const FollowerServerState& state)>;

    // log may be null; not owned.
    FollowerManager(FollowerManagerOptions options, OwnerPost post, SnapshotSource snapshot,
                    vell::VLLog* log = nullptr);
    FollowerManager(const FollowerManager&) = delete;
    FollowerManager& operator=(const FollowerManager&) = delete;
    // stop(): every follower sees its connection close.
    ~FollowerManager();

    // Called on the owner's thread with each new state; set before start().
    void setStateListener(StateListener listener) { m_stateListener = std::move(listener); }

    /* Listens (the system's backlog, SO_REUSEADDR, so a restarted leader listens at once),
     * then advertises the port in use. False when the port cannot be listened on: that is
     * logged and reported, and nothing is advertised. */
    bool start();
    // Stops the advert, the server and every follower, joining all their threads.
    void stop();

    /* Encodes message once and queues it for every admitted follower; never waits on the
     * network. The number of followers it was queued for. */
    size_t broadcast(const vell::VLMsg& message);
    // The next admission takes a fresh snapshot.
    void invalidateSnapshot();
    // The owner's half of joining (posted by the server thread).
    void admitWaitingFollowers();

    // Ends the followers: every connection closed, every thread joined.
    void removeAllFollowers();
    // Deletes the followers whose threads have ended (the server also does it after every
    // accept attempt).
    void reapFollowers();

    FollowerServerState state() const;
    size_t followerCount() const { return m_followers.load(); }
    // Connections, admitted or still waiting.
    size_t connectionCount() const;
    uint16_t port() const;
    // The advert sent while listening (empty before).
    util::VLAdvert advert() const;
    const FollowerManagerOptions& options() const { return m_options; }

private:
    class Server;
    struct Alive;

    // The allow-list, asked before the places: a host it refuses is closed without a word
    // (and logged as refused by it) however full the leader is.
    bool admitsPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local);
    util::TcpConnection* addFollower(vell::VLTcpSocket* socket);
    void refusePeer(vell::VLIPAddress peer);
    void followerEnded();
    void postToOwner(void (FollowerManager::*task)());
    void deliverState();
    void setState(FollowerServerState::Kind kind, int32_t port);
    util::VLAdvert makeAdvert(uint16_t port) const;

    const FollowerManagerOptions m_options;
    const OwnerPost m_post;
    const SnapshotSource m_snapshotSource;
    vell::VLLog* const m_log;
    StateListener m_stateListener;
    vell::VLThreadOwner m_owner;
    std::shared_ptr<Alive> m_alive; // lets posted tasks outlive the manager safely

    // The manager's lock: broadcasts, admissions and the cached snapshot.
    std::mutex m_mutex;
    SyncSnapshotPtr m_snapshot; // guarded by m_mutex; null after a change

    mutable std::mutex m_stateMutex;
    FollowerServerState::Kind m_kind = FollowerServerState::Kind::Stopped; // guarded
    int32_t m_statePort = 0;                                              // guarded
    util::VLAdvert m_advert;                                               // guarded
    std::atomic<size_t> m_followers{0};

    std::unique_ptr<util::VLAdvertiser> m_advertiser;
    std::unique_ptr<Server> m_server;

    // Allow-list refusals: one line per host and interval, so a host that keeps trying never
    // hides another (server thread only).
    util::PerHostLogLimiter m_refusalLogs;
};

} // namespace leadersync

#endif
