// Reader and writer of the binary configuration file (layout in vlconfigfile.h).
#include "vlconfigfile.h"

#include "internal/vlstring_utf8.h"

#include <vellrt/vlexception.h>
#include <vellrt/vlfile.h>

#include <cstring>

namespace vell {
namespace {

// Turns a list of named values into a little-endian byte image and back. Loading reads the whole
// file into memory, then parses it through a bounds-checked cursor into a local vector, which
// replaces the object's entries only once the last byte is accounted for. Saving builds the
// complete image first and then hands it to the atomic writer, so an entry that cannot be encoded
// leaves the file on disk as it was. Lookup and replacement walk the list from the back, which
// makes the last of several equal names the effective one.
constexpr uint8_t kMagic[4] = {'V', 'L', 'C', 'F'};
constexpr size_t kHeaderBytes = 12; // magic, version, reserved, entry count
// These numbers are stored in files, so renumbering them would change the meaning of files already
// written.
enum Tag : uint8_t { TagEmpty = 0, TagInt = 1, TagUInt = 2, TagDouble = 3, TagString = 4, TagBytes = 5 };

// A cursor over bytes it does not own, so the buffer must outlive it. The position never passes
// the size, provided skip() is given no more than left(); otherwise the subtraction in left()
// would wrap to a huge number.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t left() const { return m_size - m_position; }
    bool take(void* out, size_t count)
    {
        // Compared with what is left, not by adding count to the position, so a huge count cannot
        // overflow the sum. On false neither the position nor out has changed.
        if (count > left())
            return false;
        std::memcpy(out, m_data + m_position, count);
        m_position += count;
        return true;
    }
    // Builds the value byte by byte, lowest first, so the host's byte order and alignment do not
    // matter: bytes 2C 01 read as uint16_t give 0x2C | 0x01 << 8 = 300. Signed types come out of
    // the final cast, so eight FF bytes read as int64_t give -1.
    template <typename T>
    bool integer(T& out)
    {
        uint8_t bytes[sizeof(T)];
        if (!take(bytes, sizeof bytes))
            return false;
        uint64_t value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
        out = static_cast<T>(value);
        return true;
    }
    // Neither this nor skip() checks anything: the caller compares its length with left() first,
    // then reads here and skips that same length.
    const uint8_t* current() const { return m_data + m_position; }
    void skip(size_t count) { m_position += count; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// Bytes that text takes once written back: invalid UTF-8 read from a file becomes U+FFFD,
// three bytes for each bad one, so a name or text may grow past its cap on the way out.
size_t writtenUtf8Bytes(const VLString& text)
{
    return internal::utf8Length(text.data(), text.utf16().size());
}

// The reverse of Reader::integer. Callers name T explicitly, because it alone fixes how many bytes
// the field takes: 300 as uint16_t becomes 2C 01, as uint32_t 2C 01 00 00.
template <typename T>
void putInteger(std::vector<uint8_t>& out, T value)
{
    auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

} // namespace

vl_status VLConfigFile::load(const VLString& path)
{
    std::vector<uint8_t> bytes;
    vl_status status = VLFile::readAll(path, bytes, kMaxFileBytes);
    if (status != VL_STATUS_SUCCESS)
        return status;
    return fromBytes(bytes.data(), bytes.size());
}

vl_status VLConfigFile::save(const VLString& path) const
{
    std::vector<uint8_t> bytes;
    vl_status status = toBytes(bytes);
    if (status != VL_STATUS_SUCCESS)
        return status;
    return VLFile::writeAtomically(path, bytes.data(), bytes.size());
}

vl_status VLConfigFile::fromBytes(const uint8_t* data, size_t size)
{
    if (size > kMaxFileBytes)
        return vl_status_setLastError(VL_STATUS_TOO_LARGE);
    Reader reader(data, size);
    uint8_t magic[4];
    uint16_t version = 0, flags = 0;
    uint32_t count = 0;
    // The terms run left to right and each read moves the cursor, so their order is the order of
    // the header fields.
    if (!reader.take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !reader.integer(version) ||
        version != kVersion || !reader.integer(flags) || flags != 0 || !reader.integer(count))
        return vl_status_setLastError(VL_STATUS_PARSE_ERROR);
    // Both count checks come before the reserve. A file of 12 bytes that claims 4096 entries
    // passes this cap, but has 0 bytes left and fails the next test.
    if (count > kMaxEntries)
        return vl_status_setLastError(VL_STATUS_TOO_LARGE);
    // Each entry takes at least 4 bytes (name length, one name byte, tag).
    if (count > reader.left() / 4)
        return vl_status_setLastError(VL_STATUS_PARSE_ERROR);

    // Every cap is checked against the size the entry will have when written back, so a file
    // that loads can always be saved again.
    size_t writtenBytes = kHeaderBytes;
    std::vector<VLNamedValue> entries;
    entries.reserve(count);
    for (uint32_t index = 0; index < count; ++index)
    {
        uint16_t nameBytes = 0;
        // The test against left() is what makes current() and skip() valid below. It comes before
        // the cap, so a name that is both too long and cut off is a parse error.
        if (!reader.integer(nameBytes) || nameBytes == 0 || nameBytes > reader.left())
            return vl_status_setLastError(VL_STATUS_PARSE_ERROR);
        if (nameBytes > kMaxNameBytes)
            return vl_status_setLastError(VL_STATUS_TOO_LARGE);
        VLString name = VLString::fromUtf8(reinterpret_cast<const char*>(reader.current()), nameBytes);
        reader.skip(nameBytes);
        // A name of 100 invalid bytes is within the cap of 255 as stored, but would be written
        // back as 300 bytes and is refused.
        const size_t writtenName = writtenUtf8Bytes(name);
        if (writtenName > kMaxNameBytes)
            return vl_status_setLastError(VL_STATUS_TOO_LARGE);
        // Name length, name and tag. With the payload added further down, an integer named "port"
        // adds 2 + 4 + 1 + 8 = 15.
        writtenBytes += 2 + writtenName + 1;
        uint8_t tag = 0;
        if (!reader.integer(tag))
            return vl_status_setLastError(VL_STATUS_PARSE_ERROR);
        VLValue value;
        switch (tag)
        {
        case TagEmpty:
            break;
        case TagInt: {
            int64_t number = 0;
            if (!reader.integer(number))
                return vl_status_setLastError(VL_STATUS_PARSE_ERROR);
            value = VLValue(number);
            break;
        }
        case TagUInt: {
            uint64_t number = 0;
            if (!reader.integer(number))
                return vl_status_setLastError(VL_STATUS_PARSE_ERROR);
            value = VLValue(number);
            break;
        }
        case TagDouble: {
            uint64_t bits = 0;
            if (!reader.integer(bits))
                return vl_status_setLastError(VL_STATUS_PARSE_ERROR);
            double number;
            // Copies the bit pattern without converting it: 0x3FF0000000000000 becomes 1.0, where
            // a cast would give a number above 4e18.
            std::memcpy(&number, &bits, sizeof number);
            value = VLValue(number);
            break;
        }
        case TagString:
        case TagBytes: {
            uint32_t length = 0;
            if (!reader.integer(length))
                return vl_status_setLastError(VL_STATUS_PARSE_ERROR);
            // Here the cap comes first, unlike for names: an excessive length is reported as too
            // large even if the file ends early.
            if (length > kMaxValueBytes)
                return vl_status_setLastError(VL_STATUS_TOO_LARGE);
            if (length > reader.left())
                return vl_status_setLastError(VL_STATUS_PARSE_ERROR);
            // Raw bytes are written back unchanged. Only a string is measured again after
            // decoding.
            size_t writtenValue = length;
            if (tag == TagString)
            {
                VLString text = VLString::fromUtf8(reinterpret_cast<const char*>(reader.current()), length);
                writtenValue = writtenUtf8Bytes(text);
                if (writtenValue > kMaxValueBytes)
                    return vl_status_setLastError(VL_STATUS_TOO_LARGE);
                value = VLValue(std::move(text));
            }
            else
            {
                value = VLValue(reader.current(), length);
            }
            reader.skip(length);
            writtenBytes += 4 + writtenValue;
            break;
        }
        default:
            return vl_status_setLastError(VL_STATUS_PARSE_ERROR);
        }
        if (tag == TagInt || tag == TagUInt || tag == TagDouble)
            writtenBytes += 8;
        // The input was within this cap, but replaced characters can push the rewritten size past
        // it.
        if (writtenBytes > kMaxFileBytes)
            return vl_status_setLastError(VL_STATUS_TOO_LARGE);
        entries.emplace_back(std::move(name), std::move(value));
    }
    if (reader.left() != 0)
        return vl_status_setLastError(VL_STATUS_PARSE_ERROR);
    // The only place where the object changes; each failure above returned before it.
    m_entries = std::move(entries);
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

// On failure out is left empty, never holding part of an image, and what it held before the call
// is lost.
vl_status VLConfigFile::toBytes(std::vector<uint8_t>& out) const
{
    out.clear();
    if (m_entries.size() > kMaxEntries)
        return vl_status_setLastError(VL_STATUS_TOO_LARGE);
    // The header has a fixed size: sizing the buffer once, then copying the magic, keeps
    // GCC 12's inliner from misjudging a range insert into an empty vector.
    out.reserve(kHeaderBytes);
    out.assign(std::begin(kMagic), std::end(kMagic));
    putInteger<uint16_t>(out, kVersion);
    putInteger<uint16_t>(out, 0);
    putInteger<uint32_t>(out, static_cast<uint32_t>(m_entries.size()));
    for (const auto& entry : m_entries)
    {
        std::string name = entry.name.toUtf8();
        if (name.empty() || name.size() > kMaxNameBytes)
        {
            out.clear();
            return vl_status_setLastError(name.empty() ? VL_STATUS_INVALID_ARGUMENT : VL_STATUS_TOO_LARGE);
        }
        // The cap of 255 checked above lets the size fit 16 bits without loss.
        putInteger<uint16_t>(out, static_cast<uint16_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        const VLValue& value = entry.value;
        std::vector<uint8_t> payload;
        switch (value.type())
        {
        case VLValue::Type::Empty:
            out.push_back(TagEmpty);
            break;
        case VLValue::Type::Int:
            out.push_back(TagInt);
            putInteger<int64_t>(out, value.toInt64());
            break;
        case VLValue::Type::UInt:
            out.push_back(TagUInt);
            putInteger<uint64_t>(out, value.toUInt64());
            break;
        case VLValue::Type::Double: {
            out.push_back(TagDouble);
            double number = value.toDouble();
            uint64_t bits;
            std::memcpy(&bits, &number, sizeof bits);
            putInteger<uint64_t>(out, bits);
            break;
        }
        case VLValue::Type::String:
        case VLValue::Type::Bytes: {
            bool isString = value.type() == VLValue::Type::String;
            std::string text = isString ? value.toString().toUtf8() : std::string();
            // Used only for the Bytes type; a string's content is in text.
            const VLBytes* bytes = value.bytes();
            size_t length = isString ? text.size() : bytes->size();
            if (length > kMaxValueBytes)
            {
                out.clear();
                return vl_status_setLastError(VL_STATUS_TOO_LARGE);
            }
            out.push_back(isString ? TagString : TagBytes);
            putInteger<uint32_t>(out, static_cast<uint32_t>(length));
            if (isString)
                out.insert(out.end(), text.begin(), text.end());
            else
                out.insert(out.end(), bytes->begin(), bytes->end());
            break;
        }
        // One value of a type that has no tag fails the whole image; it is not silently left out.
        default:
            out.clear();
            return vl_status_setLastError(VL_STATUS_NOT_SUPPORTED);
        }
        // Checked after the entry is in, so the buffer can pass the cap by one entry at most.
        if (out.size() > kMaxFileBytes)
        {
            out.clear();
            return vl_status_setLastError(VL_STATUS_TOO_LARGE);
        }
    }
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

const VLNamedValue& VLConfigFile::entry(int index) const
{
    // The negative case must be caught before the cast to size_t below, which would turn -1 into a
    // huge index.
    if (index < 0 || index >= count())
        vl_throwIndexOutOfBounds(__FILE__, __LINE__, index, m_entries.size());
    return m_entries[static_cast<size_t>(index)];
}

const VLValue* VLConfigFile::find(const VLString& name) const
{
    // The pointer returned goes into m_entries, so appending, clearing or loading can leave it
    // dangling.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->name == name)
            return &it->value;
    return nullptr;
}

void VLConfigFile::set(const VLString& name, const VLValue& value)
{
    // The last entry of the name is the one readers keep, so that is the one to change.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->name == name)
        {
            it->value = value;
            return;
        }
    // Reached only when no entry has the name. Earlier duplicates of a replaced entry keep their
    // old values.
    append(name, value);
}

void VLConfigFile::append(const VLString& name, const VLValue& value)
{
    // Names and counts are not checked here; an empty name or a 4097th entry is reported by
    // toBytes.
    m_entries.emplace_back(name, value);
}

} // namespace vell
