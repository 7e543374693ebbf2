/* The notification stream (TCP, default port 9997; ids in TesselBase/tesselprotocol.h), on the
 * server core (Hearth/tcpserver.h): NotifyListener accepts watchers and broadcasts each
 * notification of the advert listener; NotifyThread serves one watcher: every known advert as
 * 0x30000301 first (the frames the table keeps, shared by every watcher and written many to
 * a send), then the queued notifications in order. What a watcher sends is read and
 * thrown away, so a watcher that hangs up is noticed at once and its place freed; TCP
 * keep-alive notices one whose host vanished without a word. One remote host may hold only a
 * share of the places, and some are kept for watchers on this host (ServerSettings).
 *
 * A watcher takes its copy of the table when it is registered for broadcasts, in one step that
 * no broadcast interrupts, so no advert is missed; only an advert stored but not yet broadcast
 * at that instant arrives twice, which watchers treat as an update. No lock is held while
 * sending: a watcher that stops reading holds up only its own thread, and is dropped when a
 * send passes the send time limit or its queue passes its bound in frames or bytes. Notifications come encoded, those of
 * one pass of the advert listener back to back in one buffer, shared by every watcher's queue
 * and written to each watcher in one go; the frames in it stay whole and in order, so the
 * stream is byte for byte what one frame per notification would be.
 *
 * Threads: broadcast() from any thread (the advert listener's); never blocks on the network. */
#ifndef TESSELSERVER_NOTIFYLISTENER_H
#define TESSELSERVER_NOTIFYLISTENER_H

#include <TesselServer/serversettings.h>

#include <Hearth/advert.h>
#include <Hearth/tcpconnection.h>
#include <Hearth/tcpserver.h>
#include <vellrt/vlmsg.h>

#include <vector>

namespace tessel {

class AdvertListener;

class NotifyThread : public util::TcpConnection {
public:
    // Owns the accepted socket; initial is the table as it was when the watcher joined.
    NotifyThread(vell::VLTcpSocket* socket, const util::TcpConnectionLimits& limits,
                 vell::VLLog* log, std::vector<util::TcpFramePtr> initial);
    ~NotifyThread() override;

private:
    bool onOpen() override;
    void onClose() override;

    // The table's frames, shared with the table and every other watcher sent it.
    std::vector<util::TcpFramePtr> m_initial;
    uint32_t m_filter = 0; // nothing sets it; kept for the log lines watchers are traced by
};

class NotifyListener : public util::TcpServer {
public:
    NotifyListener(const ServerSettings& settings, vell::VLLog* log, AdvertListener* adverts);
    ~NotifyListener() override;

    // Hands the encoded notifications to every watcher's queue.
    void broadcast(const util::TcpFramePtr& notifications) { util::TcpServer::broadcastFrame(notifications); }
    size_t peerCount() const { return connectionCount(); }

protected:
    util::TcpConnection* createConnection(vell::VLTcpSocket* socket) override;

private:
    AdvertListener* m_adverts;
};

} // namespace tessel

#endif
