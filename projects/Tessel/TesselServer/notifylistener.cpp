// The notification stream: the watcher listener and one connection per watcher.
#include "notifylistener.h"

#include "advertlistener.h"

#include <TesselBase/tesselprotocol.h>

#include <vellrt/vllog.h>

namespace tessel {

namespace {

// The initial table goes out in writes of about this size.
constexpr size_t kInitialChunkBytes = 64 * 1024;

util::TcpServerOptions notifyOptions(const ServerSettings& settings)
{
    util::TcpServerOptions options;
    options.name = "NotifyListener";
    options.port = settings.notifyPort;
    options.maxConnections = settings.maxWatchers;
    options.maxConnectionsPerRemoteHost = settings.maxWatchersPerRemoteHost;
    options.connectionsKeptForLocalHost = settings.watchersKeptForLocalHost;
    options.acceptTimeoutMs = settings.pollIntervalMs;
    options.retryFirstListen = true;
    options.connection.readsMessages = false; // watchers only listen
    options.connection.idleTimeoutMs = vell::kWaitForever;
    options.connection.keepAliveIdleMs = settings.watcherKeepAliveIdleMs;
    // A new advert reaches every watcher from the advert listener's thread, without waking a
    // thread per watcher.
    options.connection.posterWrites = true;
    options.connection.sendTimeoutMs = settings.sendTimeoutMs;
    options.connection.queueCapacity = settings.watcherQueueCapacity;
    options.connection.queueBytesCapacity = settings.watcherQueueBytes;
    return options;
}

} // namespace

NotifyThread::NotifyThread(vell::VLTcpSocket* socket, const util::TcpConnectionLimits& limits,
                           vell::VLLog* log, std::vector<util::TcpFramePtr> initial)
    : util::TcpConnection(socket, true, limits, log), m_initial(std::move(initial))
{
    setLogName("NotifyThread");
    setSubscribed(true); // the stream starts as soon as the connection is accepted
}

NotifyThread::~NotifyThread()
{
    stop(true);
}

bool NotifyThread::onOpen()
{
    if (log())
        log()->debug("NotifyThread: started - filter is %x", m_filter);
    // The table's frames go out many to a send, through one small buffer: a write per advert
    // would cost thousands of system calls per watcher, a buffer of the whole table megabytes.
    util::TcpFrame chunk;
    chunk.id = MSG_SERVICE_ADDED;
    chunk.bytes.reserve(kInitialChunkBytes);
    for (const util::TcpFramePtr& frame : m_initial) {
        if (!chunk.bytes.empty() && chunk.bytes.size() + frame->bytes.size() > kInitialChunkBytes) {
            if (!sendFrame(chunk))
                return false;
            chunk.bytes.clear();
        }
        chunk.bytes.insert(chunk.bytes.end(), frame->bytes.begin(), frame->bytes.end());
    }
    m_initial = {};
    return chunk.bytes.empty() || sendFrame(chunk);
}

void NotifyThread::onClose()
{
    if (log())
        log()->debug("NotifyThread: stopped - filter is %x", m_filter);
}

NotifyListener::NotifyListener(const ServerSettings& settings, vell::VLLog* log,
                               AdvertListener* adverts)
    : util::TcpServer(notifyOptions(settings), log), m_adverts(adverts)
{
}

NotifyListener::~NotifyListener()
{
    stop(true);
}

util::TcpConnection* NotifyListener::createConnection(vell::VLTcpSocket* socket)
{
    // The server core calls this with the watcher list locked, which broadcast() also takes:
    // the copy and the registration are one step for the advert listener, however late the
    // watcher's thread starts.
    return new NotifyThread(socket, options().connection, log(),
                            m_adverts ? m_adverts->advertFrames() : std::vector<util::TcpFramePtr>());
}

} // namespace tessel
