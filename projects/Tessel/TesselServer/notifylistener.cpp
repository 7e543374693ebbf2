// The notification stream: the watcher listener and one thread per watcher.
#include "notifylistener.h"

#include "advertlistener.h"
#include "tesselprotocol.h"

#include <vellrt/vllog.h>
#include <vellrt/vlmsgcodec.h>

namespace tessel {

NotifyThread::NotifyThread(vell::VLTcpSocket* socket, bool owns, vell::VLLog* log,
                           size_t queueCapacity)
    : m_socket(socket, owns), m_log(log), m_queue(queueCapacity)
{
}

NotifyThread::~NotifyThread()
{
    stop(true);
}

bool NotifyThread::post(const Notification& message)
{
    const vl_status status = m_queue.add(message);
    if (status == VL_STATUS_BUSY) {
        if (m_log)
            m_log->warning("NotifyThread: watcher too far behind - dropping it");
        stop(false);
    }
    return status == VL_STATUS_SUCCESS;
}

vl_status NotifyThread::stop(bool wait)
{
    m_queue.close();
    m_socket.shutdown();
    return vell::VLThread::stop(wait);
}

bool NotifyThread::sendOrDrop(vl_status sent)
{
    if (sent == VL_STATUS_SUCCESS)
        return true;
    if (m_log)
        m_log->error("Failed to send status message - closing socket");
    // Shut down, not closed: stop() may shut the same socket from the listener's thread.
    m_socket.shutdown();
    return false;
}

int32_t NotifyThread::run()
{
    if (m_log)
        m_log->info("NotifyThread: started - filter is %x", m_filter);
    bool connected = true;
    for (const util::VLAdvert& advert : m_initial) {
        vell::VLMsg message(MSG_SERVICE_ADDED);
        advert.saveToMsg(message);
        if (!(connected = sendOrDrop(m_socket.send(message))))
            break;
    }
    m_initial = {};
    while (connected && runnable()) {
        Notification message;
        if (m_queue.take(message, vell::kWaitForever) != VL_STATUS_SUCCESS)
            break; // closed by stop()
        if (m_log)
            m_log->debug("NotifyThread: Got notification message 0x%08x", message->id);
        // This thread is the socket's only writer, so the shared bytes go out as they are.
        connected = sendOrDrop(m_socket.socket()->send(message->bytes.data(), message->bytes.size()));
    }
    m_queue.close();
    m_queue.drain();
    if (m_log)
        m_log->info("NotifyThread: stopped - filter is %x", m_filter);
    return 0;
}

NotifyListener::NotifyListener(const ServerSettings& settings, vell::VLLog* log,
                               AdvertListener* adverts)
    : PeerListener("NotifyListener", settings.notifyPort, settings, log), m_adverts(adverts)
{
}

NotifyListener::~NotifyListener()
{
    stop(true);
}

vell::VLThread* NotifyListener::createPeerThread(vell::VLTcpSocket* socket)
{
    return new NotifyThread(socket, true, log(), settings().watcherQueueCapacity);
}

void NotifyListener::peerRegistered(vell::VLThread* peer)
{
    // Under the peer list's lock, which broadcast() also takes: the copy and the registration
    // are one step for the advert listener, however late the watcher's thread starts.
    static_cast<NotifyThread*>(peer)->setInitialList(m_adverts->adverts());
}

void NotifyListener::broadcast(const vell::VLMsg& message)
{
    auto frame = std::make_shared<NotifyThread::Frame>();
    frame->id = message.id();
    if (vell::VLMsgCodec::encode(message, frame->bytes) != VL_STATUS_SUCCESS) {
        if (log())
            log()->error("NotifyListener: notification 0x%08x cannot be encoded - not sent", message.id());
        return;
    }
    const NotifyThread::Notification shared = std::move(frame);
    std::lock_guard guard(m_peersMutex);
    for (auto& peer : m_peers)
        static_cast<NotifyThread*>(peer.get())->post(shared);
}

} // namespace tessel
