/* VLAppInfo: the identity of a program or product (id, key, name, four-part version), as it is
 * shown in title bars and carried inside messages. */
#ifndef HEARTH_APPINFO_H
#define HEARTH_APPINFO_H

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

#include <cstdint>

namespace util {

/* A plain value: copies carry all seven fields. Not thread-safe for writing.
 *
 * Message form: numbered fields, one record after the other in this order.
 *   field  content    value type
 *   129    id         unsigned 32 (opens a record)
 *   130    key        unsigned 32
 *   131    name       text
 *   132    major      unsigned 32
 *   133    minor      unsigned 32
 *   134    revision   unsigned 32
 *   135    build      unsigned 32
 * Numbers are read with the value's 32-bit conversion, so a signed or text number also reads. */
class VLAppInfo {
public:
    static constexpr uint32_t kFieldId = 129;
    static constexpr uint32_t kFieldKey = 130;
    static constexpr uint32_t kFieldName = 131;
    static constexpr uint32_t kFieldMajor = 132;
    static constexpr uint32_t kFieldMinor = 133;
    static constexpr uint32_t kFieldRevision = 134;
    static constexpr uint32_t kFieldBuild = 135;

    VLAppInfo(uint32_t id = 0, uint32_t key = 0, const vell::VLString& name = vell::VLString(),
              uint32_t major = 0, uint32_t minor = 0, uint32_t revision = 0, uint32_t build = 0);
    VLAppInfo(const VLAppInfo&) = default;
    VLAppInfo(VLAppInfo&&) noexcept = default;
    VLAppInfo& operator=(const VLAppInfo&) = default;
    VLAppInfo& operator=(VLAppInfo&&) noexcept = default;
    ~VLAppInfo() = default;

    uint32_t id() const noexcept { return m_id; }
    uint32_t key() const noexcept { return m_key; }
    const vell::VLString& name() const noexcept { return m_name; }
    uint32_t majorVersion() const noexcept { return m_major; }
    uint32_t minorVersion() const noexcept { return m_minor; }
    uint32_t revision() const noexcept { return m_revision; }
    uint32_t build() const noexcept { return m_build; }

    // Every number 0 and an empty name.
    void clear();

    // The pattern with "%m" major, "%n" minor, "%r" revision, "%b" build (decimal) and "%t" the
    // name put in, replaced in that order at every occurrence: "%t v%m.%n.%r" -> "Name v1.0.7".
    vell::VLString version(const vell::VLString& pattern) const;

    // Appends fields 129 to 135 in order.
    void saveToMsg(vell::VLMsg& message) const;
    // Reads one record from the first field on.
    void loadFromMsg(const vell::VLMsg& message);
    // Reads one record from fieldIndex on and leaves fieldIndex at the first field it did not
    // take: the field 129 that opens the next record, or the field count. Fields the record
    // lacks keep their values; unknown fields are passed over.
    void loadFromMsg(const vell::VLMsg& message, int& fieldIndex);

    bool operator==(const VLAppInfo& other) const = default;

private:
    uint32_t m_id = 0;
    uint32_t m_key = 0;
    vell::VLString m_name;
    uint32_t m_major = 0;
    uint32_t m_minor = 0;
    uint32_t m_revision = 0;
    uint32_t m_build = 0;
};

} // namespace util

#endif
