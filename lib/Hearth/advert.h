/* VLAdvert: one discovery advert (the kind of service as a UUID, named values such as
 * "connection", "title" and "status", the advertiser's identity) with its message form and
 * its UDP datagram.
 *
 * Message form: a run of numbered fields inside any carrier message (the carrier's id is not
 * the advert's business: 0 in a datagram, the notification id in a discovery stream).
 *   field  value type            content
 *   18     bytes, exactly 16     the UUID (vell::VLUUID binary form); opens an advert, so
 *                                several adverts can follow one another in one message
 *   13     text                  the key of the next named value
 *   14     the value's own type  the named value (a 14 without a pending 13 is skipped)
 *   19     text                  read only: the connection string
 * Other field numbers are skipped. Key/value pairs are written in the order the keys were
 * first set; readers do not depend on that order.
 *
 * Datagram: the vell::VLMsgCodec frame of a message with id 0 holding exactly one advert,
 * at most kMaxDatagramBytes long; larger adverts are refused when sent and when received.
 *
 * A value type; not thread-safe for writing (share copies between threads). */
#ifndef HEARTH_ADVERT_H
#define HEARTH_ADVERT_H

#include <Hearth/appinfo.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>
#include <vellrt/vluuid.h>
#include <vellrt/vlvalue.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace util {

class VLAdvert {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr uint32_t kFieldKey = 13;
    static constexpr uint32_t kFieldValue = 14;
    static constexpr uint32_t kFieldUuid = 18;
    static constexpr uint32_t kFieldConnection = 19;
    // The discovery server reads no more of a datagram than this.
    static constexpr size_t kMaxDatagramBytes = 1024;

    // Service kinds of the suite.
    static constexpr const char* kProjectorServiceId = "83669e7c-50fd-490d-8226-0a23d7f526f1";
    static constexpr const char* kLeaderServiceId = "ff2541b7-a8e2-4d28-9ba1-d109449e6d60";

    VLAdvert() = default;
    VLAdvert(const VLAdvert&) = default;
    VLAdvert(VLAdvert&&) noexcept = default;
    VLAdvert& operator=(const VLAdvert&) = default;
    VLAdvert& operator=(VLAdvert&&) noexcept = default;
    virtual ~VLAdvert();

    // Named values. set() replaces a key's value in place or appends the key.
    void clear();
    void set(const vell::VLString& key, const vell::VLValue& value);
    bool remove(const vell::VLString& key);
    bool has(const vell::VLString& key) const { return find(key) != nullptr; }
    // The value of key, null when absent.
    const vell::VLValue* find(const vell::VLString& key) const;
    vell::VLValue getValue(const vell::VLString& key) const;
    vell::VLString getString(const vell::VLString& key, const vell::VLString& defaultValue = {}) const;
    int32_t getInt32(const vell::VLString& key, int32_t defaultValue = 0) const;
    uint32_t getUInt32(const vell::VLString& key, uint32_t defaultValue = 0) const;
    double getDouble(const vell::VLString& key, double defaultValue = 0.0) const;
    bool getBoolean(const vell::VLString& key, bool defaultValue = false) const;
    const std::vector<vell::VLNamedValue>& values() const noexcept { return m_values; }

    const vell::VLUUID& uuid() const noexcept { return m_uuid; }
    void uuid(const vell::VLUUID& uuid) { m_uuid = uuid; }
    uint32_t status() const { return getUInt32("status"); }
    void status(uint32_t status) { set("status", status); }
    vell::VLString connection() const { return getString("connection"); }
    void connection(const vell::VLString& connection) { set("connection", connection); }
    vell::VLString title() const { return getString("title"); }
    void title(const vell::VLString& title) { set("title", title); }
    vell::VLString text() const { return getString("text"); }
    void text(const vell::VLString& text) { set("text", text); }
    // Stored by the receiver with set("ipaddr", ...).
    vell::VLString ipaddr() const { return getString("ipaddr"); }
    VLAppInfo info() const;
    void info(const VLAppInfo& info);

    // When the advert was last read from a message, on the monotonic clock (so an advert's
    // age survives changes of the wall clock); the epoch for adverts never read.
    Clock::time_point lastUpdated() const noexcept { return m_lastUpdated; }
    // For receivers that keep their own clock.
    void setLastUpdated(Clock::time_point when) noexcept { m_lastUpdated = when; }

    // The ":"-separated parts of the connection string ("tcp:stage-pc:13000").
    vell::VLString protocol() const;
    vell::VLString hostname() const;
    // 0 when there is no third part or it is no port number (0..65535).
    int port() const;
    // Sets each output whose part the connection string has; the others stay as they were.
    void getConnectionInfo(vell::VLString& protocol, vell::VLString& host, int& port) const;
    void getConnectionInfo(vell::VLString& protocol, vell::VLString& host, vell::VLString& ipaddr,
                           int& port) const;

    // Same UUID and the same connection string (case counts); nothing else is compared.
    bool operator==(const VLAdvert& other) const;

    // Reads one advert from field 0, or from index on, leaving index on the field 18 that
    // opens the next advert (or at the field count). Values already present stay unless the
    // message sets the same key; lastUpdated() becomes now.
    virtual void loadFromMsg(const vell::VLMsg& message);
    virtual void loadFromMsg(const vell::VLMsg& message, int& index);
    virtual void saveToMsg(vell::VLMsg& message) const;

    // The datagram of this advert; VL_STATUS_TOO_LARGE (out emptied) past kMaxDatagramBytes.
    vl_status toDatagram(std::vector<uint8_t>& out) const;
    // Reads a datagram: VL_STATUS_TOO_LARGE past kMaxDatagramBytes, VL_STATUS_PARSE_ERROR for
    // bytes that are no message frame; out is unchanged on failure.
    static vl_status fromDatagram(const uint8_t* data, size_t size, VLAdvert& out);

private:
    vell::VLString connectionPart(int index) const;

    vell::VLUUID m_uuid;
    std::vector<vell::VLNamedValue> m_values;
    Clock::time_point m_lastUpdated {};
};

} // namespace util

#endif
