/* Discovery adverts: named values, connection string parts, message form and datagram. */
#include "advert.h"

#include <vellrt/vlmsgcodec.h>

namespace util {

namespace {

// Keeps an advert's named values in one ordered list and turns them into message fields and back.
// The typed getters and the connection and identity accessors all look keys up through find(), and
// set() is the one place that appends, so a key occurs at most once. Sending runs from
// toDatagram() through saveToMsg() to the codec; receiving runs from fromDatagram() through the
// codec to loadFromMsg(). These appinfo_ names are sent as keys, so sender and receiver must spell
// them alike.
const char* const kInfoId = "appinfo_id";
const char* const kInfoKey = "appinfo_key";
const char* const kInfoName = "appinfo_name";
const char* const kInfoMajor = "appinfo_majorVersion";
const char* const kInfoMinor = "appinfo_minorVersion";
const char* const kInfoRevision = "appinfo_revision";
const char* const kInfoBuild = "appinfo_build";

} // namespace

VLAdvert::~VLAdvert() = default;

// Drops the named values only; the UUID and the last update time stay.
void VLAdvert::clear()
{
    m_values.clear();
}

// The pointer leads into m_values, so a later set() of a new key, remove() or clear() can leave it
// dangling.
const vell::VLValue* VLAdvert::find(const vell::VLString& key) const
{
    for (const vell::VLNamedValue& entry : m_values)
        if (entry.name == key)
            return &entry.value;
    return nullptr;
}

void VLAdvert::set(const vell::VLString& key, const vell::VLValue& value)
{
    for (vell::VLNamedValue& entry : m_values) {
        if (entry.name == key) {
            // Replacing in place keeps the key's position, and with it the order in which
            // saveToMsg() writes the pairs.
            entry.value = value;
            return;
        }
    }
    m_values.emplace_back(key, value);
}

bool VLAdvert::remove(const vell::VLString& key)
{
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (it->name == key) {
            m_values.erase(it);
            return true;
        }
    }
    return false;
}

vell::VLValue VLAdvert::getValue(const vell::VLString& key) const
{
    const vell::VLValue* value = find(key);
    return value ? *value : vell::VLValue();
}

// The default stands in for an absent key only; a stored value of another type is converted, as in
// the other typed getters.
vell::VLString VLAdvert::getString(const vell::VLString& key, const vell::VLString& defaultValue) const
{
    const vell::VLValue* value = find(key);
    return value ? value->toString() : defaultValue;
}

int32_t VLAdvert::getInt32(const vell::VLString& key, int32_t defaultValue) const
{
    const vell::VLValue* value = find(key);
    return value ? value->toInt() : defaultValue;
}

uint32_t VLAdvert::getUInt32(const vell::VLString& key, uint32_t defaultValue) const
{
    const vell::VLValue* value = find(key);
    return value ? value->toUInt() : defaultValue;
}

double VLAdvert::getDouble(const vell::VLString& key, double defaultValue) const
{
    const vell::VLValue* value = find(key);
    return value ? value->toDouble() : defaultValue;
}

bool VLAdvert::getBoolean(const vell::VLString& key, bool defaultValue) const
{
    const vell::VLValue* value = find(key);
    return value ? value->toBool() : defaultValue;
}

// Keys the advert lacks come back as 0 or empty text, so an advert without an identity still gives
// a VLAppInfo.
VLAppInfo VLAdvert::info() const
{
    return VLAppInfo(getUInt32(kInfoId), getUInt32(kInfoKey), getString(kInfoName), getUInt32(kInfoMajor),
                     getUInt32(kInfoMinor), getUInt32(kInfoRevision), getUInt32(kInfoBuild));
}

void VLAdvert::info(const VLAppInfo& info)
{
    set(kInfoId, info.id());
    set(kInfoKey, info.key());
    set(kInfoName, info.name());
    set(kInfoMajor, info.majorVersion());
    set(kInfoMinor, info.minorVersion());
    set(kInfoRevision, info.revision());
    set(kInfoBuild, info.build());
}

// For "tcp:stage-pc:13000", index 1 gives "stage-pc" and index 3, past the end, gives an empty
// string.
vell::VLString VLAdvert::connectionPart(int index) const
{
    const vell::VLStringArray parts = connection().split(":");
    return index < parts.size() ? parts[index] : vell::VLString();
}

vell::VLString VLAdvert::protocol() const
{
    return connectionPart(0);
}

vell::VLString VLAdvert::hostname() const
{
    return connectionPart(1);
}

int VLAdvert::port() const
{
    bool ok = false;
    const int port = connectionPart(2).toInt(&ok);
    // "13000" gives 13000, while "70000" and text that is no number give 0.
    return ok && port >= 0 && port <= 65535 ? port : 0;
}

void VLAdvert::getConnectionInfo(vell::VLString& protocol, vell::VLString& host, int& port) const
{
    const vell::VLStringArray parts = connection().split(":");
    // An empty connection string must leave the caller's protocol alone, even if splitting it
    // yields one empty part.
    if (parts.size() > 0 && !connection().isEmpty())
        protocol = parts[0];
    if (parts.size() > 1)
        host = parts[1];
    // A third part that is no valid port still sets the output, to 0; only a missing part leaves
    // it unchanged.
    if (parts.size() > 2)
        port = this->port();
}

void VLAdvert::getConnectionInfo(vell::VLString& protocol, vell::VLString& host, vell::VLString& ipaddr,
                                 int& port) const
{
    getConnectionInfo(protocol, host, port);
    // The address comes from the "ipaddr" value, not the connection string, and becomes empty when
    // none was stored.
    ipaddr = this->ipaddr();
}

bool VLAdvert::operator==(const VLAdvert& other) const
{
    // Two adverts without a connection string compare equal when their UUIDs match, as both give
    // empty text.
    return m_uuid == other.m_uuid && connection() == other.connection();
}

void VLAdvert::loadFromMsg(const vell::VLMsg& message)
{
    int index = 0;
    loadFromMsg(message, index);
}

// With fields 18, 13, 14, 18, 13, 14 the first call returns with index 3 and the second starts
// there and ends at 6. Only a second UUID ends an advert, so pairs that stand before the first one
// are read into it as well.
void VLAdvert::loadFromMsg(const vell::VLMsg& message, int& index)
{
    if (index < 0)
        index = 0;
    vell::VLString pendingKey;
    bool uuidRead = false;
    for (; index < message.getFieldCount(); ++index) {
        const vell::VLMsgField& field = message.getField(index);
        switch (field.number) {
        case kFieldUuid:
            if (uuidRead) {
                m_lastUpdated = Clock::now();
                return; // the next advert begins here
            }
            m_uuid = vell::VLUUID::fromValue(field.value);
            uuidRead = true;
            break;
        case kFieldKey:
            pendingKey = field.value.toString();
            break;
        case kFieldValue:
            // Clearing the key after use makes one key serve one value; a further 14 is then
            // skipped.
            if (!pendingKey.isEmpty()) {
                set(pendingKey, field.value);
                pendingKey.clear();
            }
            break;
        case kFieldConnection:
            set("connection", field.value.toString());
            break;
        default:
            break;
        }
    }
    m_lastUpdated = Clock::now();
}

void VLAdvert::saveToMsg(vell::VLMsg& message) const
{
    // Room for the whole advert at once when it is the message's only content; a list that
    // many adverts are added to grows as vectors do.
    if (message.getFieldCount() == 0)
        message.reserve(1 + 2 * static_cast<int>(m_values.size()));
    // The UUID has to come first, because the reader takes the next one as the border between
    // adverts. The connection string follows as an ordinary key and value, never as field 19.
    message.add(kFieldUuid, m_uuid.toBytes());
    for (const vell::VLNamedValue& entry : m_values) {
        message.add(kFieldKey, entry.name);
        message.add(kFieldValue, entry.value);
    }
}

vl_status VLAdvert::toDatagram(std::vector<uint8_t>& out) const
{
    // saveToMsg() is virtual, so a derived advert's extra fields travel in the datagram too.
    vell::VLMsg message(0);
    saveToMsg(message);
    return vell::VLMsgCodec::encode(message, out, kMaxDatagramBytes);
}

vl_status VLAdvert::fromDatagram(const uint8_t* data, size_t size, VLAdvert& out)
{
    if (size > kMaxDatagramBytes)
        return VL_STATUS_TOO_LARGE;
    vell::VLMsg message;
    const vl_status status = vell::VLMsgCodec::decode(data, size, message, kMaxDatagramBytes);
    if (status != VL_STATUS_SUCCESS)
        return status;
    // Reading into a fresh advert keeps old values of out from mixing with the received ones.
    // Should the message hold a second advert, loadFromMsg() stops before it and it is dropped.
    VLAdvert advert;
    advert.loadFromMsg(message);
    out = std::move(advert);
    return VL_STATUS_SUCCESS;
}

} // namespace util
