/* AdvertListener: receives the advert datagrams on UDP (default port 9999), keeps one entry
 * per connection string with the sender's "ipaddr", expires entries that have not been
 * repeated within the expiry time, and hands every new and every expired advert to the notify
 * function as 0x30000301 / 0x30000302. The datagrams waiting together are taken in one call
 * (DatagramBatch) and their notifications handed over as one buffer of frames back to back,
 * so a burst of new services reaches each watcher in a few writes, not one write per advert;
 * a lone advert is handed over at once, never held back for others.
 *
 * Datagram (read here, at most util::VLAdvert::kMaxDatagramBytes = 1024 bytes): the
 * vell::VLMsgCodec frame of a message holding one advert (Hearth/advert.h). A datagram that is
 * too long, does not decode, whose advert lacks what watchers rely on (a service UUID that
 * is not nil, a non-empty "connection" text; "title" and "text" texts and "status" a number
 * when present), or whose advert in its message form (with "ipaddr") passes kMaxAdvertBytes
 * or kMaxAdvertFields (TesselBase/tesselprotocol.h) is dropped and counted; the log gets one
 * line per interval for such drops, with the count of those it left out. Texts from adverts are
 * logged escaped. An update under a known connection string replaces the entry without a
 * notification; when it comes from another host than the entry's (a forged advert changes
 * the listed address), a warning names both addresses, once per sending host and interval. A
 * new advert's notification is the frame its size check encoded. One remote host may fill
 * only its share of the table, and remote hosts together leave some entries for the services
 * of this host (ServerSettings); datagrams past a share are dropped and counted like those of
 * a full table. Entries are found through a hash index, and the table is
 * walked for expired entries only once its oldest entry may have expired, so a datagram costs
 * the same with ten services as with thousands.
 *
 * Threads: run() on its own thread, which adopts the object's thread-only state when it begins
 * (checked in debug builds); adverts() and advertCount() from any thread. The table is guarded
 * by the object's lock, never held across a send or the notify function. */
#ifndef TESSELSERVER_ADVERTLISTENER_H
#define TESSELSERVER_ADVERTLISTENER_H

#include <TesselServer/datagrambatch.h>
#include <TesselServer/serversettings.h>

#include <Hearth/advert.h>
#include <Hearth/logtext.h>
#include <Hearth/tcpconnection.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlsocket.h>
#include <vellrt/vlthread.h>
#include <vellrt/vlthreadowner.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vell {
class VLLog;
}

namespace tessel {

class AdvertListener : public vell::VLThread {
public:
    // The encoded notifications (util::encodeTcpFrame) of one pass, back to back in one buffer.
    using NotifyFunction = std::function<void(const util::TcpFramePtr&)>;

    // log may be null. notify is called on the listener's thread, without the table lock.
    AdvertListener(const ServerSettings& settings, vell::VLLog* log, NotifyFunction notify);
    ~AdvertListener() override;

    // A copy of the table in order of first arrival.
    std::vector<util::VLAdvert> adverts();
    // The 0x30000301 frame of every entry, in the same order: encoded once when the advert
    // came and shared, read-only, by every watcher that is sent the table.
    std::vector<util::TcpFramePtr> advertFrames();
    size_t advertCount();
    // The bound UDP port, 0 while not bound.
    uint16_t boundPort() const { return m_boundPort.load(); }
    // Datagrams dropped as too long (as sent or once read), undecodable, without service or
    // past the table limit.
    uint64_t droppedCount() const { return m_dropped.load(); }

    int32_t run() override;
    // Also wakes the wait for datagrams, so a stop is not held up by the poll interval.
    vl_status stop(bool wait = false) override;

private:
    bool openSocket();
    void closeSocket();
    void receiveDatagram(const uint8_t* bytes, size_t size, const vell::VLIPAddress& from);
    void drop(const char* reason, const vell::VLIPAddress& from);
    // Null when the advert has what the service relies on, else why not.
    static const char* checkFields(const util::VLAdvert& advert);
    // Null when the advert as kept fits its share of the list reply, else why not; the
    // frame of its 0x30000301 notification into notification.
    static const char* checkListedSize(const util::VLAdvert& advert, std::vector<uint8_t>& notification);
    void storeAdvert(util::VLAdvert&& advert, std::vector<uint8_t>&& notification,
                     const vell::VLIPAddress& from);
    // The warning that advert from another host replaced listed; empty when the sender's line
    // of this interval was written already.
    std::string takeoverLogLine(const util::VLAdvert& listed, const util::VLAdvert& advert,
                                const vell::VLIPAddress& from);
    // Null when an entry of a host (local: this one) may be added now, else why not. Under
    // the object's lock.
    const char* shareRefusal(uint32_t host, bool local) const;
    void countEntry(uint32_t host, bool local, int change);
    // A datagram from this host: loopback, or one of its own addresses (read again now and
    // then, as addresses come and go).
    bool isLocalSender(const vell::VLIPAddress& from);
    void expire();
    // Appends a notification to those of this pass.
    void addNotification(uint32_t id, std::vector<uint8_t>&& frame);
    // Hands this pass's notifications to the notify function, then writes the log lines that
    // waited for them.
    void flushNotifications();

    ServerSettings m_settings;
    vell::VLLog* m_log;
    NotifyFunction m_notify;
    vell::VLUdpSocket m_socket;               // the listener's thread; stop() shuts it down
    std::mutex m_socketMutex;                 // opening and closing m_socket against stop()
    DatagramBatch m_datagrams;                // the listener's thread only
    // The notifications of this pass and their log lines; the listener's thread only.
    std::shared_ptr<util::TcpFrame> m_notifications;
    std::vector<std::string> m_newAdvertLines;
    // Guarded by the object's lock:
    std::vector<util::VLAdvert> m_table;
    // Beside each entry of m_table: its notification frame and the host it came from.
    struct EntrySource {
        util::TcpFramePtr frame;
        uint32_t host = 0;
        bool local = false;
    };
    std::vector<EntrySource> m_sources;
    std::unordered_map<uint32_t, size_t> m_entriesPerRemoteHost;
    size_t m_remoteEntries = 0;
    std::unordered_map<vell::VLString, size_t> m_index; // connection string -> place in m_table
    // No entry can expire before this instant (the oldest entry's time plus the expiry time),
    // so the table is walked only when one may have.
    util::VLAdvert::Clock::time_point m_nextExpiryCheck = util::VLAdvert::Clock::time_point::min();
    bool m_tableFullLogged = false;
    util::LogRateLimiter m_dropLogLimiter; // the listener's thread only
    util::PerHostLogLimiter m_takeoverLogLimiter; // the listener's thread only
    std::vector<uint32_t> m_localAddresses; // the listener's thread only
    std::chrono::steady_clock::time_point m_localAddressesRead{};
    std::atomic<uint16_t> m_boundPort{0};
    std::atomic<uint64_t> m_dropped{0};
    vell::VLThreadOwner m_listenerThread; // adopted when run() begins
};

} // namespace tessel

#endif
