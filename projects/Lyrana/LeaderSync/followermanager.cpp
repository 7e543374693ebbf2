// FollowerManager: the follower server on the server core, joining by snapshot on the owner's
// thread, the advert and the state reports.
#include "followermanager.h"

#include "follower.h"

#include <Hearth/advertiser.h>
#include <Hearth/appconfig.h>
#include <Hearth/tcpserver.h>

#include <vellrt/vllog.h>
#include <vellrt/vluuid.h>

#include <unistd.h>

namespace leadersync {

using vell::VLString;

namespace {

// A follower sends nothing, so any frame it starts must be over soon; its header is small.
constexpr int32_t kFollowerFrameTimeoutMs = 2000;
constexpr uint32_t kFollowerMaxFrameBytes = 4096;
// Pause between two looks at the connection list in removeAllFollowers().
constexpr int32_t kReapStepMs = 10;

// What a follower refused for want of a place reads before the connection closes, so it can
// say why it is not served instead of coming and going.
util::TcpFramePtr noPlaceFrame(util::TcpRefusal refusal)
{
    // Both frames are encoded once, at the first refusal, and then shared, so turning peers away
    // costs no encoding.
    static const util::TcpFramePtr hostShare =
        util::encodeTcpFrame(buildActionValue(ACTION_NO_PLACE, NO_PLACE_HOST_SHARE));
    static const util::TcpFramePtr full = util::encodeTcpFrame(buildActionValue(ACTION_NO_PLACE, NO_PLACE_FULL));
    // Whatever is not the host's share is reported as full.
    return refusal == util::TcpRefusal::HostShare ? hostShare : full;
}

// The name put into the advert when the options give none.
VLString localHostName()
{
    // Zeroed and passed one byte short, so the name ends in a null even where gethostname() cuts a
    // long one without writing it.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return VLString("localhost");
    return VLString(host);
}

} // namespace

// The server core with the manager as its connection factory.
class FollowerManager::Server : public util::TcpServer {
public:
    Server(FollowerManager& manager, util::TcpServerOptions options, vell::VLLog* log)
        : TcpServer(std::move(options), log), m_manager(manager)
    {
    }
    // Stops here rather than in the base destructor: the server thread may still call the two
    // overrides below, which are gone once this class is destroyed.
    ~Server() override { stop(true); }

protected:
    util::TcpConnection* createConnection(vell::VLTcpSocket* socket) override
    {
        // A null from addFollower() means the peer is not served.
        return m_manager.addFollower(socket);
    }
    bool admitsPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local) override
    {
        return m_manager.admitsPeer(peer, local);
    }

private:
    FollowerManager& m_manager;
};

// Posted tasks hold this weakly and run only while the manager lives.
struct FollowerManager::Alive {
    // Held for the whole run of a posted task, so the destructor waits for a running task and
    // later ones find manager null. It is not recursive: a state listener, which runs inside such
    // a task, must not destroy the manager.
    std::mutex mutex;
    FollowerManager* manager = nullptr;
};

// Starts from the defaults and replaces only what the settings give in range.
FollowerManagerOptions FollowerManagerOptions::fromSettings(const util::VLAppConfig& config)
{
    FollowerManagerOptions options;
    options.program = config.program();
    const VLString group = VLString("options/") + options.program.name();
    const int32_t port = config.getRegistryInteger(group, VLString(kFollowerPortSetting), options.port);
    // A port such as 0 or 70000 is ignored and the default stays.
    if (port >= 1 && port <= 65535)
        options.port = port;
    const int32_t cap = config.getRegistryInteger(group, VLString(kMaxFollowersSetting),
                                                  int32_t(options.maxFollowers));
    // Checked while still signed: -1 turned into size_t would be an enormous cap.
    if (cap >= 1)
        options.maxFollowers = size_t(cap);
    options.access = FollowerAccess::fromSetting(
        config.getRegistryString(group, VLString(kAllowedFollowersSetting), VLString()));
    return options;
}

VLString FollowerServerState::describe() const
{
    switch (kind) {
    case Kind::Listening:
        // Reads "1 follower on port 5000" or "0 followers on port 5000"; only exactly one takes
        // the singular.
        return VLString::number(static_cast<unsigned long>(followers))
               + VLString(followers == 1 ? " follower on port " : " followers on port ")
               + VLString::number(port);
    case Kind::NotListening:
        return VLString("Not serving followers: port ") + VLString::number(port)
               + VLString(" cannot be listened on (is another leader running on this computer?)");
    case Kind::Stopped:
        break;
    }
    return VLString("Not serving followers");
}

FollowerManager::FollowerManager(FollowerManagerOptions options, OwnerPost post,
                                 SnapshotSource snapshot, vell::VLLog* log)
    : m_options(std::move(options)), m_post(std::move(post)),
      m_snapshotSource(std::move(snapshot)), m_log(log), m_alive(std::make_shared<Alive>())
{
    // Set before any task can be posted, as nothing is posted until start() or stop().
    m_alive->manager = this;
}

// The pointer is cleared first, so tasks still queued, and the report that stop() posts, do
// nothing. The lock is released before stop(), which waits for other threads.
FollowerManager::~FollowerManager()
{
    {
        std::lock_guard guard(m_alive->mutex);
        m_alive->manager = nullptr;
    }
    stop();
}

// Makes the server, waits for the outcome of listening and only then advertises. On failure the
// state says NotListening and nothing is advertised.
bool FollowerManager::start()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // A second call makes nothing new. This also holds after a failed start, which keeps the
    // server object: call stop() before trying again.
    if (m_server)
        return port() != 0;
    util::TcpServerOptions serverOptions;
    serverOptions.name = "FollowerManager";
    serverOptions.host = m_options.host;
    serverOptions.port = m_options.port;
    serverOptions.maxConnections = m_options.maxFollowers;
    serverOptions.maxConnectionsPerRemoteHost = m_options.maxFollowersPerRemoteHost();
    serverOptions.connectionsKeptForLocalHost = m_options.followersKeptForLocalHost();
    serverOptions.refusalFrame = noPlaceFrame;
    serverOptions.acceptTimeoutMs = m_options.acceptTimeoutMs;
    // The first listen is tried once, since this call waits below without a time limit for its
    // result.
    serverOptions.retryFirstListen = false;
    m_server = std::make_unique<Server>(*this, serverOptions, m_log);
    m_server->start();
    // Listening takes one system call on the server thread: the wait is short.
    const uint16_t listening = m_server->waitForListeningPort(vell::kWaitForever);
    // Zero stands for failure, as no socket can be bound to port 0.
    if (listening == 0) {
        if (m_log)
            m_log->error("FollowerManager: cannot listen on port %d - no follower is served and "
                         "nothing is advertised", m_options.port);
        m_server->stop(true);
        // Nothing was bound, so the report names the port that was asked for.
        setState(FollowerServerState::Kind::NotListening, m_options.port);
        return false;
    }
    if (m_options.advertise) {
        // Built from the port really bound, which differs from the option when that is 0.
        const util::VLAdvert advert = makeAdvert(listening);
        {
            // advert() reads this copy under the same mutex; the advertiser gets the local one.
            std::lock_guard guard(m_stateMutex);
            m_advert = advert;
        }
        m_advertiser = std::make_unique<util::VLAdvertiser>(m_options.advertPort,
                                                            m_options.advertIntervalMs);
        m_advertiser->setLog(m_log);
        m_advertiser->setTargets(m_options.advertTargets);
        m_advertiser->add(advert);
        m_advertiser->start();
    }
    setState(FollowerServerState::Kind::Listening, listening);
    return true;
}

// May run twice, as after an explicit stop and again from the destructor: both parts are checked
// and reset. The advert goes first, so the port is not offered while the server closes.
void FollowerManager::stop()
{
    if (m_advertiser) {
        m_advertiser->stop(true);
        m_advertiser.reset();
    }
    if (m_server) {
        // The server's loop stops every follower and returns once all have ended.
        m_server->stop(true);
        m_server.reset();
    }
    // Set after the followers' threads have ended, so no late followerEnded() can change it.
    m_followers.store(0);
    setState(FollowerServerState::Kind::Stopped, 0);
}

util::VLAdvert FollowerManager::makeAdvert(uint16_t port) const
{
    util::VLAdvert advert;
    advert.uuid(vell::VLUUID::fromString(kLeaderServiceId));
    advert.title(m_options.program.name());
    advert.info(m_options.program);
    // A name from the options wins; the system is asked only when that is empty.
    const VLString host = m_options.hostName.isEmpty() ? localHostName() : m_options.hostName;
    advert.connection(leaderConnectionString(host, port));
    advert.status(0);
    return advert;
}

// Decides before a Follower exists, so a refused host costs no thread and no task for the owner.
bool FollowerManager::admitsPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local)
{
    if (m_options.access.isAllowed(peer, local))
        return true;
    refusePeer(peer);
    return false;
}

// Asks the owner's thread for an admission, then makes the follower, which waits in onOpen() for
// the answer.
util::TcpConnection* FollowerManager::addFollower(vell::VLTcpSocket* socket)
{
    const vell::VLIPAddress peer = socket->peerAddress();
    // Posted before the follower exists: the task needs the connection list, which stays
    // locked until the new follower is in it.
    auto alive = std::weak_ptr<Alive>(m_alive);
    // The task holds the manager weakly and finds followers through the connection list, so it
    // needs no pointer to this one. m_post has to queue it: run on the spot, it would need the
    // list that is locked here.
    const bool posted = m_post && m_post([alive] {
        if (auto held = alive.lock()) {
            std::lock_guard guard(held->mutex);
            if (held->manager)
                held->manager->admitWaitingFollowers();
        }
    });
    // Without an owner nobody could admit the follower, and it would just sit out its join
    // timeout.
    if (!posted) {
        if (m_log)
            m_log->warning("FollowerManager: the leader's window is gone - closing the follower "
                           "from %s", peer.toString().toUtf8().c_str());
        return nullptr;
    }
    util::TcpConnectionLimits limits;
    limits.maxFrameBytes = kFollowerMaxFrameBytes;
    limits.idleTimeoutMs = vell::kWaitForever; // followers are silent by design
    limits.frameTimeoutMs = kFollowerFrameTimeoutMs;
    limits.sendTimeoutMs = m_options.sendTimeoutMs;
    limits.queueCapacity = m_options.queueCapacity;
    limits.readsMessages = true; // so a peer that writes is seen, and dropped
    limits.sendIdleMs = m_options.heartbeatMs;
    limits.keepAliveIdleMs = m_options.keepAliveIdleMs;
    // A step reaches every follower from the broadcasting thread, not one woken thread each.
    limits.posterWrites = true;
    // The callback may hold a plain this: stop() waits for the followers to end before the manager
    // goes.
    return new Follower(socket, limits, m_log, m_options.joinTimeoutMs,
                        [this] { followerEnded(); });
}

void FollowerManager::refusePeer(vell::VLIPAddress peer)
{
    uint64_t skipped = 0;
    // The limiter works per address, so one host that keeps knocking does not silence the lines
    // about others. It also gives the number held back, which the line reports.
    if (!m_log || !m_refusalLogs.allow(peer.toUInt32(), skipped))
        return;
    m_log->warning("FollowerManager: %s is not in the follower allow-list - refused (%llu more from it not "
                   "logged since the last line)",
                   peer.toString().toUtf8().c_str(), static_cast<unsigned long long>(skipped));
}

// Admits all who wait with one snapshot. Each peer posts its own task, so of three that connected
// before the owner ran, the first task can admit all three and the other two return early.
void FollowerManager::admitWaitingFollowers()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!m_server)
        return;
    size_t admitted = 0;
    {
        // Held from taking the snapshot to subscribing the followers, the same lock as in
        // broadcast(): a change is either in the snapshot or sent afterwards, never lost between
        // them.
        std::lock_guard guard(m_mutex);
        bool waiting = false;
        // A first pass only looks, so no snapshot is made when nobody waits.
        m_server->forEachConnection([&waiting](util::TcpConnection& connection) {
            waiting = waiting || static_cast<Follower&>(connection).isWaitingForSync();
        });
        if (!waiting)
            return;
        // Reused for later followers until broadcast() or invalidateSnapshot() drops it.
        if (!m_snapshot)
            m_snapshot = m_snapshotSource ? m_snapshotSource() : nullptr;
        // Follower::admit() refuses null, so a missing source or a null result becomes an empty
        // snapshot.
        if (!m_snapshot)
            m_snapshot = std::make_shared<const SyncSnapshot>();
        m_server->forEachConnection([this, &admitted](util::TcpConnection& connection) {
            // False for a follower already admitted, stopping or timed out since the first pass;
            // those are not counted.
            if (static_cast<Follower&>(connection).admit(m_snapshot))
                ++admitted;
        });
        m_followers.fetch_add(admitted);
    }
    // Posted after the lock is released, and only if the number changed.
    if (admitted)
        postToOwner(&FollowerManager::deliverState);
}

// Encodes the message once and hands the same frame to the server for its subscribed followers,
// that is, those admitted. Returns 0 without a server or when the message is over the cap.
size_t FollowerManager::broadcast(const vell::VLMsg& message)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    std::lock_guard guard(m_mutex);
    m_snapshot.reset(); // a change: the next follower needs a fresh picture
    if (!m_server)
        return 0;
    util::TcpFramePtr frame = util::encodeTcpFrame(message, kMaxFrameBytes);
    if (!frame) {
        if (m_log)
            m_log->error("FollowerManager: leader message (action %d) is over the frame cap - "
                         "not sent", LeaderMessageReader(message).action());
        return 0;
    }
    return m_server->broadcastFrame(frame);
}

// For a change of the leader's state that is not broadcast; otherwise the next follower would get
// the old picture.
void FollowerManager::invalidateSnapshot()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    std::lock_guard guard(m_mutex);
    m_snapshot.reset();
}

// Runs on the ending follower's thread, hence the atomic count and the report by way of the
// owner's thread.
void FollowerManager::followerEnded()
{
    m_followers.fetch_sub(1);
    postToOwner(&FollowerManager::deliverState);
}

// Asks the connections to stop, then deletes those whose threads have ended, looking again every
// 10 ms until none is left. The caller is blocked meanwhile; m_server itself is kept.
void FollowerManager::removeAllFollowers()
{
    if (!m_server)
        return;
    m_server->stopConnections();
    for (;;) {
        m_server->reapConnections();
        if (m_server->connectionCount() == 0)
            break;
        vell::VLThread::sleep(kReapStepMs);
    }
}

void FollowerManager::reapFollowers()
{
    if (m_server)
        m_server->reapConnections();
}

// Runs a member function later on the owner's thread, if the manager still lives then. A refused
// post is ignored: with the owner gone, nobody is left to read the report.
void FollowerManager::postToOwner(void (FollowerManager::*task)())
{
    if (!m_post)
        return;
    auto alive = std::weak_ptr<Alive>(m_alive);
    m_post([alive, task] {
        if (auto held = alive.lock()) {
            std::lock_guard guard(held->mutex);
            if (held->manager)
                (held->manager->*task)();
        }
    });
}

// Stores kind and port together under the lock, so state() never sees one without the other, then
// has the listener told.
void FollowerManager::setState(FollowerServerState::Kind kind, int32_t port)
{
    {
        std::lock_guard guard(m_stateMutex);
        m_kind = kind;
        m_statePort = port;
    }
    postToOwner(&FollowerManager::deliverState);
}

// Reads the state at delivery, not at posting: two changes in quick succession may give two calls
// with the same, latest state.
void FollowerManager::deliverState()
{
    if (m_stateListener)
        m_stateListener(state());
}

FollowerServerState FollowerManager::state() const
{
    FollowerServerState state;
    std::lock_guard guard(m_stateMutex);
    state.kind = m_kind;
    state.port = m_statePort;
    // The count is shown only while listening; in other states it is 0 whatever m_followers holds
    // at that moment.
    state.followers = m_kind == FollowerServerState::Kind::Listening ? m_followers.load() : 0;
    return state;
}

// Counts connections, so it can be above the follower count while some wait for admission.
size_t FollowerManager::connectionCount() const
{
    return m_server ? m_server->connectionCount() : 0;
}

// 0 before start() and after stop().
uint16_t FollowerManager::port() const
{
    return m_server ? m_server->boundPort() : 0;
}

// A copy, taken under the lock. It is a default advert until a start() that advertises, and stop()
// does not clear it.
util::VLAdvert FollowerManager::advert() const
{
    std::lock_guard guard(m_stateMutex);
    return m_advert;
}

} // namespace leadersync
