// AdvertListener: the advert table of the discovery service, filled from UDP datagrams.
#include "advertlistener.h"

#include <TesselBase/tesselprotocol.h>

#include <vellrt/vllockableobject.h>
#include <Hearth/logtext.h>
#include <vellrt/vllog.h>
#include <vellrt/vlmsgcodec.h>

#include <algorithm>
#include <chrono>
#include <utility>


namespace tessel {

namespace {
constexpr int32_t kRetryDelayMs = 1000;
constexpr int kReceiveBufferBytes = 1024 * 1024;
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

size_t AdvertListener::advertCount()
{
    vell::VLObjectLock guard(*this);
    return m_table.size();
}

bool AdvertListener::openSocket()
{
    VL_ASSERT_OWNING_THREAD(m_listenerThread);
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
    if (m_log)
        m_log->info("AdvertListener: started");
    while (runnable()) {
        if (!m_socket.isOpen() && !openSocket()) {
            // Entries are not aged while the socket is down: their services may be fine.
            sleepUnlessStopped(kRetryDelayMs);
            continue;
        }
        const vl_status status = m_datagrams.receive(m_socket.descriptor(), m_settings.pollIntervalMs);
        if (status == VL_STATUS_SUCCESS) {
            for (size_t i = 0; i < m_datagrams.count(); ++i)
                receiveDatagram(m_datagrams.data(i), m_datagrams.size(i), m_datagrams.from(i));
        } else if (status != VL_STATUS_TIMEOUT) {
            m_socket.close(); // opened and bound again on the next pass
        }
        expire();
        flushNotifications();
    }
    if (m_socket.isOpen())
        m_socket.close();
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
    storeAdvert(std::move(advert), std::move(notification));
}

void AdvertListener::storeAdvert(util::VLAdvert&& advert, std::vector<uint8_t>&& notification)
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
    std::string newAdvertLine;
    {
        vell::VLObjectLock guard(*this);
        const vell::VLString connection = advert.connection();
        if (const auto known = m_index.find(connection); known != m_index.end()) {
            if (const std::string line = logLine(vell::VLLog::LevelDebug); !line.empty())
                m_log->debug("%s", line.c_str());
            m_table[known->second] = std::move(advert);
            return;
        }
        if (m_table.size() >= m_settings.maxAdverts) {
            if (!m_tableFullLogged && m_log)
                m_log->warning("AdvertListener: advert table full (%zu adverts) - new services are dropped",
                               m_table.size());
            m_tableFullLogged = true;
            ++m_dropped;
            return;
        }
        m_nextExpiryCheck = std::min(m_nextExpiryCheck, advert.lastUpdated()
                                                            + std::chrono::milliseconds(m_settings.expiryMs));
        // Written once the watchers have it: a file write (and now and then a rotation) must
        // not delay the news.
        newAdvertLine = logLine(vell::VLLog::LevelInfo);
        m_index.emplace(connection, m_table.size());
        m_table.push_back(std::move(advert));
    }
    addNotification(MSG_SERVICE_ADDED, std::move(notification));
    if (!newAdvertLine.empty())
        m_newAdvertLines.push_back(std::move(newAdvertLine));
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
                continue;
            }
            oldest = std::min(oldest, m_table[i].lastUpdated());
            if (kept != i)
                m_table[kept] = std::move(m_table[i]);
            ++kept;
        }
        m_table.resize(kept);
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
