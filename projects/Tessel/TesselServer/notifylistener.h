/* The notification stream (TCP, default port 9997): NotifyListener accepts watchers and
 * broadcasts each notification of the advert listener; NotifyThread serves one watcher: every
 * known advert as 0x30000301 first, then the queued notifications in order. Nothing is read
 * from a watcher.
 *
 * A watcher takes its copy of the table when it is registered for broadcasts, in one step that
 * no broadcast interrupts, so no advert is missed; only an advert stored but not yet broadcast
 * at that instant arrives twice, which watchers treat as an update. No lock is held while
 * sending: a watcher that stops reading holds up only its own thread, and is dropped when a
 * send passes the send time limit or its queue fills. A notification is encoded once and its
 * bytes shared by every watcher's queue.
 *
 * Threads: broadcast() from any thread (the advert listener's); never blocks on the network. */
#ifndef TESSELSERVER_NOTIFYLISTENER_H
#define TESSELSERVER_NOTIFYLISTENER_H

#include <TesselServer/internal/peerlistener.h>

#include <Hearth/advert.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlqueue.h>
#include <vellrt/vlthread.h>

#include <memory>
#include <vector>

namespace tessel {

class AdvertListener;

class NotifyThread : public vell::VLThread {
public:
    // One notification's frame (vellrt/vlmsgcodec.h), shared by every watcher.
    struct Frame {
        uint32_t id = 0;
        std::vector<uint8_t> bytes;
    };
    using Notification = std::shared_ptr<const Frame>;

    // Wraps the accepted socket (owned when owns is true).
    NotifyThread(vell::VLTcpSocket* socket, bool owns, vell::VLLog* log, size_t queueCapacity);
    ~NotifyThread() override;

    // The adverts sent first; set before the thread starts.
    void setInitialList(std::vector<util::VLAdvert> adverts) { m_initial = std::move(adverts); }
    // Queues a notification; false when the watcher has ended or is too far behind (it is
    // then told to stop).
    bool post(const Notification& message);
    // Closes the queue and shuts the connection down (waking a blocked send), then stops.
    vl_status stop(bool wait = false) override;
    int32_t run() override;

private:
    bool sendOrDrop(vl_status sent);

    vell::VLMsgSocket m_socket;
    std::vector<util::VLAdvert> m_initial;
    vell::VLLog* m_log;
    uint32_t m_filter = 0; // nothing sets it; kept for the log lines watchers are traced by
    vell::VLQueue<Notification> m_queue;
};

class NotifyListener : public PeerListener {
public:
    NotifyListener(const ServerSettings& settings, vell::VLLog* log, AdvertListener* adverts);
    ~NotifyListener() override;

    // Encodes the message once and hands its bytes to every watcher's queue.
    void broadcast(const vell::VLMsg& message);

protected:
    vell::VLThread* createPeerThread(vell::VLTcpSocket* socket) override;
    void peerRegistered(vell::VLThread* peer) override;

private:
    AdvertListener* m_adverts;
};

} // namespace tessel

#endif
