// AdvertListener: the advert table of the discovery service, filled from UDP datagrams.
#include "advertlistener.h"

#include <TesselBase/tesselprotocol.h>

#include <vellrt/vllockableobject.h>
#include <Hearth/logtext.h>
#include <Hearth/netadapters.h>
#include <vellrt/vllog.h>
#include <vellrt/vlmsgcodec.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>


namespace tessel {

namespace {
constexpr int32_t kRetryDelayMs = 1000;
constexpr int kReceiveBufferBytes = 1024 * 1024;
// This host's addresses are read again after this long, as adapters come and go.
constexpr std::chrono::seconds kLocalAddressesMaxAge{10};
// Room the listener's heap is given at start: about a thousand entries' worth.
constexpr size_t kHeapRoomBytes = 4 * 1024 * 1024;
constexpr size_t kHeapRoomBlockBytes = 64 * 1024; // below the allocator's mmap threshold

/* Grows the calling thread's heap by bytes, touched, and frees it again: the allocator keeps
 * it (the service raises its trim threshold), so the entries of a burst of new services are
 * made in memory that is already there, not with a heap extension and a page fault every
 * page, which on a virtual machine cost more than the rest of an advert's work. */
void growHeapAhead(size_t bytes)
{
    std::vector<std::unique_ptr<char[]>> blocks;
    for (size_t grown = 0; grown < bytes; grown += kHeapRoomBlockBytes) {
        blocks.emplace_back(new char[kHeapRoomBlockBytes]);
        std::memset(blocks.back().get(), 0, kHeapRoomBlockBytes);
    }
}
}

AdvertListener::AdvertListener(const ServerSettings& settings, vell::VLLog* log,
                               NotifyFunction notify)
    : m_settings(settings), m_log(log), m_notify(std::move(notify)),
      m_datagrams(util::VLAdvert::kMaxDatagramBytes)
{
}

AdvertListener::~AdvertListener()
{
    stop(true);
}

std::vector<util::VLAdvert> AdvertListener::adverts()
{
    vell::VLObjectLock guard(*this);
    return m_table;
}

std::vector<util::TcpFramePtr> AdvertListener::advertFrames()
{
    vell::VLObjectLock guard(*this);
    std::vector<util::TcpFramePtr> frames;
    frames.reserve(m_sources.size());
    for (const EntrySource& source : m_sources)
        frames.push_back(source.frame);
    return frames;
}

size_t AdvertListener::advertCount()
{
    vell::VLObjectLock guard(*this);
    return m_table.size();
}

vl_status AdvertListener::stop(bool wait)
{
    const vl_status status = vell::VLThread::stop(false);
    {
        // A shut-down datagram socket wakes its reader at once (the receive then finds the
        // stop); the descriptor stays the listener thread's to close.
        std::lock_guard guard(m_socketMutex);
        if (m_socket.isOpen())
            m_socket.shutdown();
    }
    return wait ? vell::VLThread::stop(true) : status;
}

void AdvertListener::closeSocket()
{
    std::lock_guard guard(m_socketMutex);
    m_socket.close();
}

bool AdvertListener::openSocket()
{
    VL_ASSERT_OWNING_THREAD(m_listenerThread);
    std::lock_guard guard(m_socketMutex);
    if (!runnable())
        return false; // a stop that came before the socket existed found nothing to wake
    if (m_socket.open() != VL_STATUS_SUCCESS) {
        if (m_log)
            m_log->error("AdvertListener: can't open socket - waiting");
        return false;
    }
    if (m_socket.bind("", m_settings.advertPort) != VL_STATUS_SUCCESS) {
        if (m_log)
            m_log->error("AdvertListener: can't bind socket - waiting to retry");
        m_socket.close();
        return false;
    }
    // Room for a burst: every service of a site advertises at once after a power cut. A
    // smaller buffer than asked for only loses more of such a burst.
    if (m_socket.setReceiveBufferBytes(kReceiveBufferBytes) != VL_STATUS_SUCCESS && m_log)
        m_log->warning("AdvertListener: receive buffer cannot be enlarged");
    m_boundPort.store(m_socket.localPort());
    // Binding again after a failure keeps the port that advertisers were given.
    if (m_settings.advertPort == 0)
        m_settings.advertPort = m_boundPort.load();
    if (m_log)
        m_log->info("AdvertListener listening on port %u", static_cast<unsigned>(m_boundPort.load()));
    return true;
}

int32_t AdvertListener::run()
{
    // Made on the server's thread, driven from here on.
    m_listenerThread.adoptCurrentThread();
    growHeapAhead(kHeapRoomBytes);
    if (m_log)
        m_log->info("AdvertListener: started");
    while (runnable()) {
        if (!m_socket.isOpen() && !openSocket()) {
            // Entries are not aged while the socket is down: their services may be fine.
            sleepUnlessStopped(kRetryDelayMs);
            continue;
        }
        const vl_status status = m_datagrams.receive(m_socket.descriptor(), m_settings.pollIntervalMs);
        if (!runnable())
            break; // woken by stop(): what came with the wake-up is not an advert
        if (status == VL_STATUS_SUCCESS) {
            for (size_t i = 0; i < m_datagrams.count(); ++i)
                receiveDatagram(m_datagrams.data(i), m_datagrams.size(i), m_datagrams.from(i));
        } else if (status != VL_STATUS_TIMEOUT) {
            closeSocket(); // opened and bound again on the next pass
        }
        expire();
        flushNotifications();
    }
    if (m_socket.isOpen())
        closeSocket();
    m_boundPort.store(0);
    if (m_log)
        m_log->info("AdvertListener: stopped");
    return 0;
}

void AdvertListener::drop(const char* reason, const vell::VLIPAddress& from)
{
    VL_ASSERT_OWNING_THREAD(m_listenerThread);
    const uint64_t count = ++m_dropped;
    uint64_t skipped = 0;
    // A flood of bad datagrams must not rotate every log file away: one line per interval,
    // with the count of those left out.
    if (m_log && m_dropLogLimiter.allow(skipped))
        m_log->warning("AdvertListener: dropped datagram from %s (%s) - %llu dropped so far, "
                       "%llu not logged since the last line",
                       from.toString().toUtf8().c_str(), reason,
                       static_cast<unsigned long long>(count),
                       static_cast<unsigned long long>(skipped));
}

const char* AdvertListener::checkFields(const util::VLAdvert& advert)
{
    using Type = vell::VLValue::Type;
    // The fields the service and every watcher rely on: who the service is and where it is.
    if (advert.uuid().isNil())
        return "no service UUID";
    const vell::VLValue* connection = advert.find("connection");
    if (!connection || connection->type() != Type::String || advert.connection().isEmpty())
        return "no connection text";
    for (const char* key : {"title", "text"}) {
        const vell::VLValue* value = advert.find(key);
        if (value && value->type() != Type::String)
            return "field of the wrong type";
    }
    if (const vell::VLValue* status = advert.find("status");
        status && status->type() != Type::Int && status->type() != Type::UInt)
        return "field of the wrong type";
    return nullptr;
}

const char* AdvertListener::checkListedSize(const util::VLAdvert& advert,
                                            std::vector<uint8_t>& notification)
{
    static_assert(kMaxListedAdverts * kMaxAdvertFields + 1 <= vell::VLMsgCodec::kMaxFieldsPerFrame,
                  "a list of a full table fits one frame");
    // The list reply is made for a full table of adverts of kMaxAdvertBytes and
    // kMaxAdvertFields; a larger one would make every list fail. A datagram within its size
    // can still pass both once read: text that is no UTF-8 reads as replacement characters
    // of three bytes each, and a datagram of one-letter keys without values holds far more
    // fields than a real advert.
    // The message id does not change the size, so the notification's frame is the one measured.
    vell::VLMsg form(MSG_SERVICE_ADDED);
    advert.saveToMsg(form);
    if (form.getFieldCount() > static_cast<int>(kMaxAdvertFields))
        return "too many fields";
    if (vell::VLMsgCodec::encode(form, notification, kMaxAdvertBytes) != VL_STATUS_SUCCESS)
        return "too long once read";
    return nullptr;
}

void AdvertListener::receiveDatagram(const uint8_t* bytes, size_t size, const vell::VLIPAddress& from)
{
    VL_ASSERT_OWNING_THREAD(m_listenerThread);
    if (size > util::VLAdvert::kMaxDatagramBytes) {
        drop("too long", from);
        return;
    }
    util::VLAdvert advert;
    if (util::VLAdvert::fromDatagram(bytes, size, advert) != VL_STATUS_SUCCESS) {
        drop("not an advert", from);
        return;
    }
    // Garbage that happens to decode, or an advert whose fields are not what watchers read,
    // must not become an entry that every watcher would be told about.
    if (const char* fault = checkFields(advert)) {
        drop(fault, from);
        return;
    }
    advert.set("ipaddr", from.toString());
    std::vector<uint8_t> notification;
    if (const char* fault = checkListedSize(advert, notification)) {
        drop(fault, from);
        return;
    }
    advert.setLastUpdated(m_settings.now());
    storeAdvert(std::move(advert), std::move(notification), from);
}

bool AdvertListener::isLocalSender(const vell::VLIPAddress& from)
{
    if ((from.toUInt32() >> 24) == 127)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (m_localAddresses.empty() || now - m_localAddressesRead > kLocalAddressesMaxAge) {
        std::vector<util::VLNetworkAdapter> adapters;
        util::VLNetworkAdapter::getLocalAdapters(adapters);
        m_localAddresses.clear();
        for (const util::VLNetworkAdapter& adapter : adapters)
            for (int i = 0; i < adapter.ipAddressCount(); ++i)
                m_localAddresses.push_back(adapter.ipAddress(i).toUInt32());
        m_localAddressesRead = now;
    }
    return std::find(m_localAddresses.begin(), m_localAddresses.end(), from.toUInt32())
        != m_localAddresses.end();
}

const char* AdvertListener::shareRefusal(uint32_t host, bool local) const
{
    if (local)
        return nullptr;
    if (m_settings.maxAdvertsPerRemoteHost > 0) {
        const auto held = m_entriesPerRemoteHost.find(host);
        if (held != m_entriesPerRemoteHost.end() && held->second >= m_settings.maxAdvertsPerRemoteHost)
            return "its host holds its whole share of the table";
    }
    const size_t kept = std::min(m_settings.advertsKeptForLocalHost, m_settings.maxAdverts);
    if (m_remoteEntries >= m_settings.maxAdverts - kept)
        return "remote hosts hold every entry not kept for this host";
    return nullptr;
}

void AdvertListener::countEntry(uint32_t host, bool local, int change)
{
    if (local)
        return;
    m_remoteEntries += change;
    size_t& held = m_entriesPerRemoteHost[host];
    held += change;
    if (held == 0)
        m_entriesPerRemoteHost.erase(host);
}

void AdvertListener::storeAdvert(util::VLAdvert&& advert, std::vector<uint8_t>&& notification,
                                 const vell::VLIPAddress& from)
{
    // A new service is worth a line; its refreshes (one per service every 5 s) would flood the
    // log and stall this thread on file writes, so they are logged at debug level only. The
    // line's texts are converted only when the level lets it through.
    auto logLine = [&](vell::VLLog::Level level) {
        if (!m_log || level > m_log->level())
            return std::string();
        return "Got advert: " + util::escapeForLog(advert.title()) + " ("
            + util::escapeForLog(advert.connection()) + ") from " + advert.ipaddr().toUtf8();
    };
    const uint32_t host = from.toUInt32();
    const bool local = isLocalSender(from);
    // Encoded once here, shared by every watcher that is later sent the table.
    auto frame = std::make_shared<util::TcpFrame>();
    frame->id = MSG_SERVICE_ADDED;
    std::string newAdvertLine;
    std::string takeoverLine;
    const char* refusal = nullptr;
    bool replaced = false;
    {
        vell::VLObjectLock guard(*this);
        const vell::VLString connection = advert.connection();
        if (const auto known = m_index.find(connection); known != m_index.end()) {
            EntrySource& source = m_sources[known->second];
            const bool otherHost = source.host != host || source.local != local;
            if (otherHost) {
                // Another host now announces the service: it needs room in that host's share.
                countEntry(source.host, source.local, -1);
                if ((refusal = shareRefusal(host, local)) != nullptr)
                    countEntry(source.host, source.local, +1);
            }
            if (!refusal) {
                if (const std::string line = logLine(vell::VLLog::LevelDebug); !line.empty())
                    m_log->debug("%s", line.c_str());
                // The listed address changes: what a forged advert does, so an administrator
                // must see it. This host's own service heard on another of its addresses is
                // no other host.
                if (otherHost && !(local && source.local))
                    takeoverLine = takeoverLogLine(m_table[known->second], advert, from);
                if (otherHost)
                    countEntry(host, local, +1);
                m_table[known->second] = std::move(advert);
                frame->bytes = std::move(notification); // a refresh is announced to nobody
                source = EntrySource{std::move(frame), host, local};
                replaced = true;
            }
        } else if (m_table.size() >= m_settings.maxAdverts) {
            if (!m_tableFullLogged && m_log)
                m_log->warning("AdvertListener: advert table full (%zu adverts) - new services are dropped",
                               m_table.size());
            m_tableFullLogged = true;
            ++m_dropped;
            return;
        } else if ((refusal = shareRefusal(host, local)) == nullptr) {
            m_nextExpiryCheck = std::min(m_nextExpiryCheck, advert.lastUpdated()
                                                                + std::chrono::milliseconds(m_settings.expiryMs));
            // Written once the watchers have it: a file write (and now and then a rotation)
            // must not delay the news.
            newAdvertLine = logLine(vell::VLLog::LevelInfo);
            m_index.emplace(connection, m_table.size());
            m_table.push_back(std::move(advert));
            frame->bytes = notification;
            m_sources.push_back(EntrySource{std::move(frame), host, local});
            countEntry(host, local, +1);
        }
    }
    if (refusal) {
        drop(refusal, from); // counted, and logged once per interval like every other drop
        return;
    }
    if (replaced) {
        if (!takeoverLine.empty())
            m_log->warning("%s", takeoverLine.c_str());
        return;
    }
    addNotification(MSG_SERVICE_ADDED, std::move(notification));
    if (!newAdvertLine.empty())
        m_newAdvertLines.push_back(std::move(newAdvertLine));
}

std::string AdvertListener::takeoverLogLine(const util::VLAdvert& listed, const util::VLAdvert& advert,
                                            const vell::VLIPAddress& from)
{
    // A host that repeats its forged advert every few seconds gets one line per interval.
    uint64_t skipped = 0;
    if (!m_log || !m_takeoverLogLimiter.allow(from.toUInt32(), skipped))
        return std::string();
    return "AdvertListener: advert " + util::escapeForLog(advert.title()) + " ("
        + util::escapeForLog(advert.connection()) + ") listed at " + util::escapeForLog(listed.ipaddr())
        + " now comes from "
        + from.toString().toUtf8() + ", which replaces it (" + std::to_string(skipped) + " more from "
        + from.toString().toUtf8() + " not logged since the last line)";
}

void AdvertListener::addNotification(uint32_t id, std::vector<uint8_t>&& frame)
{
    if (!m_notify)
        return;
    if (!m_notifications) {
        m_notifications = std::make_shared<util::TcpFrame>();
        m_notifications->id = id; // names the buffer in the log lines of a failed send
        m_notifications->bytes = std::move(frame);
        return;
    }
    m_notifications->bytes.insert(m_notifications->bytes.end(), frame.begin(), frame.end());
}

void AdvertListener::flushNotifications()
{
    if (m_notifications)
        m_notify(std::exchange(m_notifications, nullptr));
    if (m_log) {
        for (const std::string& line : m_newAdvertLines)
            m_log->info("%s", line.c_str());
    }
    m_newAdvertLines.clear();
}

void AdvertListener::expire()
{
    std::vector<util::VLAdvert> expired;
    {
        vell::VLObjectLock guard(*this);
        const auto now = m_settings.now();
        if (now <= m_nextExpiryCheck)
            return;
        const auto limit = std::chrono::milliseconds(m_settings.expiryMs);
        auto oldest = util::VLAdvert::Clock::time_point::max();
        size_t kept = 0;
        for (size_t i = 0; i < m_table.size(); ++i) {
            if (now - m_table[i].lastUpdated() > limit) {
                expired.push_back(std::move(m_table[i]));
                countEntry(m_sources[i].host, m_sources[i].local, -1);
                continue;
            }
            oldest = std::min(oldest, m_table[i].lastUpdated());
            if (kept != i) {
                m_table[kept] = std::move(m_table[i]);
                m_sources[kept] = std::move(m_sources[i]);
            }
            ++kept;
        }
        m_table.resize(kept);
        m_sources.resize(kept);
        m_nextExpiryCheck = m_table.empty() ? util::VLAdvert::Clock::time_point::max() : oldest + limit;
        if (!expired.empty()) {
            // Entries moved up: their places in the index are rebuilt.
            m_index.clear();
            for (size_t i = 0; i < m_table.size(); ++i)
                m_index.emplace(m_table[i].connection(), i);
            if (m_table.size() < m_settings.maxAdverts)
                m_tableFullLogged = false;
        }
    }
    for (const util::VLAdvert& advert : expired) {
        if (m_log)
            m_log->info("AdvertListener: advert %s (%s) expired", util::escapeForLog(advert.title()).c_str(),
                        util::escapeForLog(advert.connection()).c_str());
        if (m_notify) {
            vell::VLMsg message(MSG_SERVICE_REMOVED);
            advert.saveToMsg(message);
            addNotification(message.id(), vell::VLMsgCodec::encode(message));
        }
    }
}

} // namespace tessel
