// Program and product identity records: version strings and the message form.
#include <Hearth/appinfo.h>

namespace util {

using vell::VLString;

VLAppInfo::VLAppInfo(uint32_t id, uint32_t key, const VLString& name, uint32_t major,
                     uint32_t minor, uint32_t revision, uint32_t build)
    : m_id(id), m_key(key), m_name(name), m_major(major), m_minor(minor),
      m_revision(revision), m_build(build)
{
}

void VLAppInfo::clear()
{
    *this = VLAppInfo();
}

VLString VLAppInfo::version(const VLString& pattern) const
{
    VLString text = pattern;
    text.replace("%m", VLString::number(m_major));
    text.replace("%n", VLString::number(m_minor));
    text.replace("%r", VLString::number(m_revision));
    text.replace("%b", VLString::number(m_build));
    // The name goes in last so that a "%m" or "%b" inside it stays as text. With version 1.0, "%t
    // v%m.%n" first becomes "%t v1.0", then gets the name.
    text.replace("%t", m_name);
    return text;
}

void VLAppInfo::saveToMsg(vell::VLMsg& message) const
{
    // The id must come first because the reader ends a record at the next id. Zero values are
    // written too, so loading a saved record overwrites all seven members.
    message.add(kFieldId, m_id);
    message.add(kFieldKey, m_key);
    message.add(kFieldName, m_name);
    message.add(kFieldMajor, m_major);
    message.add(kFieldMinor, m_minor);
    message.add(kFieldRevision, m_revision);
    message.add(kFieldBuild, m_build);
}

void VLAppInfo::loadFromMsg(const vell::VLMsg& message)
{
    int fieldIndex = 0;
    loadFromMsg(message, fieldIndex);
}

void VLAppInfo::loadFromMsg(const vell::VLMsg& message, int& fieldIndex)
{
    // A negative start index is treated as the first field.
    if (fieldIndex < 0)
        fieldIndex = 0;
    bool idTaken = false;
    // The caller's index is the loop counter, so an early return leaves it on the next record's
    // id. With two saved records in a message, the first call stops at 7 and the second, started
    // there, ends at 14.
    for (; fieldIndex < message.getFieldCount(); ++fieldIndex) {
        const vell::VLMsgField& field = message.getField(fieldIndex);
        switch (field.number) {
        // Fields ahead of the first id still go into this record, as only a second id ends it.
        case kFieldId:
            // A second id opens the next record: stop in front of it.
            if (idTaken)
                return;
            idTaken = true;
            m_id = field.value.toUInt();
            break;
        case kFieldKey: m_key = field.value.toUInt(); break;
        case kFieldName: m_name = field.value.toString(); break;
        case kFieldMajor: m_major = field.value.toUInt(); break;
        case kFieldMinor: m_minor = field.value.toUInt(); break;
        case kFieldRevision: m_revision = field.value.toUInt(); break;
        case kFieldBuild: m_build = field.value.toUInt(); break;
        default: break;
        }
    }
}

} // namespace util
