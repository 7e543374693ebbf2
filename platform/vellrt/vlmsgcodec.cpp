// Encoder and decoder of the message frame documented in vlmsgcodec.h.
#include <vellrt/vlmsgcodec.h>

#include "internal/vlstring_utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace vell {

namespace {

// These values are written into frames as the byte after the field number. Renumbering one would
// make existing frames decode differently, so a new kind needs a new value and a case in
// measureFields, writeField and readValue.
enum Tag : uint8_t {
    kTagEmpty = 0,
    kTagInt32 = 1,
    kTagInt64 = 2,
    kTagUInt32 = 3,
    kTagUInt64 = 4,
    kTagDouble = 5,
    kTagString = 6,
    kTagBytes = 7,
    kTagMessage = 8,
};

constexpr uint8_t kMagic0 = 0x56;
constexpr uint8_t kMagic1 = 0x4C;
// A 4-byte field number and a 1-byte tag. An empty field is nothing more than this.
constexpr size_t kFieldHeadBytes = 5;
constexpr size_t kNestedHeadBytes = 12; // byte count, id, field count

template <class T>
T swapBytes(T value) noexcept
{
    if constexpr (sizeof(T) == 4)
        return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
    else
        return static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(value)));
}

template <class T>
void store(uint8_t*& p, T value) noexcept
{
    // Frames are little-endian on every host; only a big-endian one has to swap. The cursor is
    // passed by reference and ends just past the stored value.
    if constexpr (std::endian::native != std::endian::little)
        value = swapBytes(value);
    std::memcpy(p, &value, sizeof value);
    p += sizeof value;
}

template <class T>
T loadAt(const uint8_t* p) noexcept
{
    // Copied with memcpy because p is often unaligned: the value of the first field starts 5 bytes
    // after its head. Unlike store, this does not move the pointer, and the caller checks that
    // enough bytes are there.
    T value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native != std::endian::little)
        value = swapBytes(value);
    return value;
}

// ---- encoding ------------------------------------------------------------------------------

struct SizeCount {
    uint64_t bytes = 0;
    uint64_t fields = 0;
    bool tooDeep = false;
};

// The byte count of an integer's value: 4 when it fits 32 bits (tags 1 and 3), else 8.
bool fitsInt32(int64_t v) noexcept { return v >= INT32_MIN && v <= INT32_MAX; }
bool fitsUInt32(uint64_t v) noexcept { return v <= UINT32_MAX; }

// Adds the fields' bytes and count to size. The totals are kept in locals while the fields
// are walked: counters kept in size itself would be stored and read back for every field.
void measureFields(const VLMsg& message, int depth, SizeCount& size)
{
    // The sizes added here must match what writeField emits for each type, since the frame's
    // length and the length of each nested message are taken from them before anything is written.
    uint64_t bytes = 0;
    uint64_t fields = 0;
    for (const VLMsgField& field : message) {
        const VLValue& value = field.value;
        bytes += kFieldHeadBytes;
        ++fields;
        switch (value.type()) {
        case VLValue::Type::Empty: break;
        case VLValue::Type::Int: bytes += fitsInt32(value.toInt64()) ? 4 : 8; break;
        case VLValue::Type::UInt: bytes += fitsUInt32(value.toUInt64()) ? 4 : 8; break;
        case VLValue::Type::Double: bytes += 8; break;
        case VLValue::Type::String: {
            const std::u16string& text = value.string()->utf16();
            // The 4 is the length prefix, which counts UTF-8 bytes and not UTF-16 units.
            bytes += 4 + internal::utf8Length(text.data(), text.size());
            break;
        }
        case VLValue::Type::Bytes: bytes += 4 + value.bytes()->size(); break;
        case VLValue::Type::Message:
            // The outermost message has depth 0, so kMaxNestingDepth levels may lie below it.
            // readValue applies the same limit.
            if (depth + 1 > VLMsgCodec::kMaxNestingDepth) {
                size.tooDeep = true;
                return;
            }
            bytes += kNestedHeadBytes;
            // The locals are added to size and zeroed before the recursion, so the final addition
            // below does not count them twice. Example: Int 7, then a nested message with one
            // empty field. 9 + 5 + 12 = 26 bytes are added here, the nested call adds 5, and the
            // total is 31.
            size.bytes += bytes;
            size.fields += fields;
            bytes = fields = 0;
            measureFields(*value.message(), depth + 1, size);
            if (size.tooDeep)
                return;
            break;
        }
    }
    size.bytes += bytes;
    size.fields += fields;
}

// Appends the frame to a vector reserved to its final size. Small items go through a stack
// buffer, written at a cursor that stays in a register for a whole field; big byte payloads
// are copied straight in, so a large field is copied once and the vector is never
// zero-filled first.
class FrameWriter {
public:
    // The most a field takes before its variable part: number, tag and an 8-byte value.
    static constexpr size_t kFieldRoom = kFieldHeadBytes + 8;

    explicit FrameWriter(std::vector<uint8_t>& out) : m_out(out) {}
    // The last buffered bytes reach the vector only here, so the writer must be destroyed before
    // the vector is read.
    ~FrameWriter() { flush(); }

    // Room for n bytes (n <= the buffer's size) at the cursor; commit() says where the bytes
    // written there end.
    uint8_t* room(size_t n)
    {
        // A flush puts the cursor back at the start of the buffer. A pointer from an earlier call
        // must therefore be committed before room is called again, or its bytes are lost.
        if (m_used + n > sizeof m_buffer)
            flush();
        return m_buffer + m_used;
    }
    void commit(const uint8_t* end) { m_used = static_cast<size_t>(end - m_buffer); }

    void putBytes(const uint8_t* data, size_t size)
    {
        if (size <= kDirectThreshold) {
            // An empty payload skips the copy, as its data pointer may be null.
            if (size)
                std::memcpy(room(size), data, size);
            // Added only after room has run, because room may have flushed and reset m_used to 0.
            m_used += size;
            return;
        }
        // What is already buffered comes earlier in the frame, so it has to go out before the
        // payload.
        flush();
        m_out.insert(m_out.end(), data, data + size);
    }
    void putString(const std::u16string& text)
    {
        size_t count = text.size();
        // A UTF-16 unit needs at most 3 bytes of UTF-8; a surrogate pair takes 4 for its two
        // units. With a 4096-byte buffer, texts of up to 1364 units take this path: 4 + 3 * 1364 =
        // 4096.
        if (4 + 3 * count <= sizeof m_buffer) {
            // Short text: convert in place, then fill in the length before it.
            uint8_t* p = room(4 + 3 * count);
            auto* end = reinterpret_cast<uint8_t*>(
                internal::utf8Write(text.data(), count, reinterpret_cast<char*>(p + 4)));
            uint32_t length = static_cast<uint32_t>(end - (p + 4));
            store(p, length);
            commit(end);
            return;
        }
        // Long text may be flushed before its end is reached, so its length cannot be filled in
        // afterwards. It is computed first, at the cost of an extra pass over the text.
        uint8_t* head = room(4);
        store<uint32_t>(head, static_cast<uint32_t>(internal::utf8Length(text.data(), count)));
        commit(head);
        // 4096 / 3 gives 1365 units, at most 4095 bytes, so a converted chunk fits the buffer.
        const size_t chunk = (sizeof m_buffer) / 3;
        for (size_t i = 0; i < count;) {
            // When more text follows, n is the full 1365, so giving one unit back for a split pair
            // still leaves 1364 and the loop moves on. The high surrogate then opens the next
            // chunk beside its partner.
            size_t n = std::min(chunk, count - i);
            // Never split a surrogate pair between two chunks.
            if (i + n < count && text[i + n - 1] >= 0xD800 && text[i + n - 1] <= 0xDBFF)
                --n;
            uint8_t* p = room(3 * n);
            commit(reinterpret_cast<uint8_t*>(internal::utf8Write(text.data() + i, n, reinterpret_cast<char*>(p))));
            i += n;
        }
    }
    void flush()
    {
        // encode has reserved the whole frame, so these inserts do not reallocate.
        m_out.insert(m_out.end(), m_buffer, m_buffer + m_used);
        m_used = 0;
    }

private:
    // Payloads of up to 512 bytes are gathered in the buffer; from 513 on they go straight to the
    // vector.
    static constexpr size_t kDirectThreshold = 512;

    std::vector<uint8_t>& m_out;
    uint8_t m_buffer[4096];
    size_t m_used = 0;
};

void writeFields(const VLMsg& message, FrameWriter& w);

void writeField(const VLMsgField& field, FrameWriter& w)
{
    const VLValue& value = field.value;
    // One request covers the number, the tag and a fixed-size value. Fixed-size cases fall through
    // to the commit at the end; strings, bytes and nested messages commit their head themselves
    // and return.
    uint8_t* p = w.room(FrameWriter::kFieldRoom);
    store<uint32_t>(p, field.number);
    switch (value.type()) {
    case VLValue::Type::Empty: *p++ = kTagEmpty; break;
    case VLValue::Type::Int: {
        int64_t v = value.toInt64();
        if (fitsInt32(v)) {
            *p++ = kTagInt32;
            // The casts keep the two's complement bits: -1 is stored as FF FF FF FF, and the
            // reader casts it back to int32_t.
            store<uint32_t>(p, static_cast<uint32_t>(static_cast<int32_t>(v)));
        } else {
            *p++ = kTagInt64;
            store<uint64_t>(p, static_cast<uint64_t>(v));
        }
        break;
    }
    case VLValue::Type::UInt: {
        uint64_t v = value.toUInt64();
        if (fitsUInt32(v)) {
            *p++ = kTagUInt32;
            store<uint32_t>(p, static_cast<uint32_t>(v));
        } else {
            *p++ = kTagUInt64;
            store<uint64_t>(p, v);
        }
        break;
    }
    case VLValue::Type::Double:
        *p++ = kTagDouble;
        // The double travels as its bit pattern, so no rounding takes place.
        store<uint64_t>(p, std::bit_cast<uint64_t>(value.toDouble()));
        break;
    case VLValue::Type::String:
        *p++ = kTagString;
        // Without this commit putString would get the same buffer position again and overwrite the
        // number and tag.
        w.commit(p);
        w.putString(value.string()->utf16());
        return;
    case VLValue::Type::Bytes: {
        const VLBytes& bytes = *value.bytes();
        *p++ = kTagBytes;
        // The cast cannot cut the size short: encode has already refused frames whose total
        // exceeds a 32-bit limit.
        store<uint32_t>(p, static_cast<uint32_t>(bytes.size()));
        w.commit(p);
        w.putBytes(bytes.data(), bytes.size());
        return;
    }
    case VLValue::Type::Message: {
        const VLMsg& nested = *value.message();
        SizeCount size;
        // Each nested message is measured again when it is written, so a field k levels down is
        // measured k + 1 times in all.
        measureFields(nested, 0, size); // depth was checked when the whole frame was measured
        *p++ = kTagMessage;
        w.commit(p);
        p = w.room(kNestedHeadBytes);
        // The length covers the id and the field count (8 bytes) and the fields, but not itself. A
        // nested message with one Int 7 has 9 bytes of fields, so 17 is stored and 21 bytes follow
        // the tag.
        store<uint32_t>(p, static_cast<uint32_t>(8 + size.bytes));
        store<uint32_t>(p, nested.id());
        // Only the direct fields are counted here. size.fields also includes those of deeper
        // messages and would make the reader expect too many.
        store<uint32_t>(p, static_cast<uint32_t>(nested.getFieldCount()));
        w.commit(p);
        writeFields(nested, w);
        return;
    }
    }
    w.commit(p);
}

void writeFields(const VLMsg& message, FrameWriter& w)
{
    for (const VLMsgField& field : message)
        writeField(field, w);
}

// ---- decoding ------------------------------------------------------------------------------

class Reader {
public:
    // The range is borrowed, so the bytes must outlive the reader. m_p only moves forward, and
    // m_end is the end of the message being read, not always that of the frame.
    Reader(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}

    vl_status readFields(VLMsg& message, uint32_t count, int depth)
    {
        // Every field needs its 5 head bytes: a count that cannot fit is a lie.
        if (count > remaining() / kFieldHeadBytes)
            return VL_STATUS_PARSE_ERROR;
        // m_fieldsSeen adds up the fields of every nesting level. It never passes the limit,
        // because this check comes before the addition, so the subtraction cannot wrap.
        if (count > VLMsgCodec::kMaxFieldsPerFrame - m_fieldsSeen)
            return VL_STATUS_TOO_LARGE;
        m_fieldsSeen += count;
        // Reserving after both checks ties the memory to the input: each field asked for has at
        // least 5 bytes behind it.
        message.reserve(static_cast<int>(count));
        for (uint32_t i = 0; i < count; ++i) {
            // The check before the loop allowed only for heads, and values use up bytes too. With
            // 10 bytes and a count of 2, a first field with a 4-byte integer takes 9 and leaves 1,
            // too few for the second head.
            if (remaining() < kFieldHeadBytes)
                return VL_STATUS_PARSE_ERROR;
            uint32_t number = loadAt<uint32_t>(m_p);
            uint8_t tag = m_p[4];
            m_p += kFieldHeadBytes;
            VLValue value;
            vl_status status = readValue(tag, depth, value);
            // The message may be partly filled at this point. Callers drop it when the status is
            // not success.
            if (status != VL_STATUS_SUCCESS)
                return status;
            message.add(number, std::move(value));
        }
        return VL_STATUS_SUCCESS;
    }

    size_t remaining() const noexcept { return static_cast<size_t>(m_end - m_p); }

private:
    // Called with m_p just past the field head. Each case checks the remaining bytes before
    // loading, and on success leaves m_p at the next field.
    vl_status readValue(uint8_t tag, int depth, VLValue& value)
    {
        switch (tag) {
        case kTagEmpty: return VL_STATUS_SUCCESS;
        case kTagInt32:
            if (remaining() < 4)
                return VL_STATUS_PARSE_ERROR;
            value = static_cast<int32_t>(loadAt<uint32_t>(m_p));
            m_p += 4;
            return VL_STATUS_SUCCESS;
        case kTagInt64:
            if (remaining() < 8)
                return VL_STATUS_PARSE_ERROR;
            value = static_cast<int64_t>(loadAt<uint64_t>(m_p));
            m_p += 8;
            return VL_STATUS_SUCCESS;
        case kTagUInt32:
            if (remaining() < 4)
                return VL_STATUS_PARSE_ERROR;
            value = loadAt<uint32_t>(m_p);
            m_p += 4;
            return VL_STATUS_SUCCESS;
        case kTagUInt64:
            if (remaining() < 8)
                return VL_STATUS_PARSE_ERROR;
            value = loadAt<uint64_t>(m_p);
            m_p += 8;
            return VL_STATUS_SUCCESS;
        case kTagDouble:
            if (remaining() < 8)
                return VL_STATUS_PARSE_ERROR;
            value = std::bit_cast<double>(loadAt<uint64_t>(m_p));
            m_p += 8;
            return VL_STATUS_SUCCESS;
        case kTagString:
        case kTagBytes: {
            if (remaining() < 4)
                return VL_STATUS_PARSE_ERROR;
            uint32_t length = loadAt<uint32_t>(m_p);
            m_p += 4;
            // The length is compared with what is left rather than added to m_p first, so a huge
            // value cannot carry the pointer past the end.
            if (length > remaining())
                return VL_STATUS_PARSE_ERROR;
            if (tag == kTagString)
                value = VLString::fromUtf8(reinterpret_cast<const char*>(m_p), length);
            else
                value = VLValue(m_p, length);
            m_p += length;
            return VL_STATUS_SUCCESS;
        }
        case kTagMessage: {
            if (depth + 1 > VLMsgCodec::kMaxNestingDepth)
                return VL_STATUS_TOO_LARGE;
            if (remaining() < kNestedHeadBytes)
                return VL_STATUS_PARSE_ERROR;
            uint32_t length = loadAt<uint32_t>(m_p);
            // At least 12 bytes remain here, so the subtraction cannot wrap. A length below 8
            // would leave no room for the id and the field count it has to cover.
            if (length < 8 || length > remaining() - 4)
                return VL_STATUS_PARSE_ERROR;
            uint32_t id = loadAt<uint32_t>(m_p + 4);
            uint32_t count = loadAt<uint32_t>(m_p + 8);
            const uint8_t* nestedEnd = m_p + 4 + length;
            m_p += kNestedHeadBytes;
            // Read the nested fields within their own bounds, then insist they filled them.
            const uint8_t* outerEnd = m_end;
            // With m_end narrowed, the checks in the nested reads stop at this message's end, so a
            // nested field cannot run into the outer fields. The old end is put back before any
            // return.
            m_end = nestedEnd;
            VLMsg nested(id);
            vl_status status = readFields(nested, count, depth + 1);
            bool filled = m_p == nestedEnd;
            m_end = outerEnd;
            // The nested status is tested first, so a limit exceeded inside is reported as too
            // large and not as a parse error for the bytes left unread.
            if (status != VL_STATUS_SUCCESS)
                return status;
            if (!filled)
                return VL_STATUS_PARSE_ERROR;
            value = VLValue(std::move(nested));
            return VL_STATUS_SUCCESS;
        }
        // An unknown tag gives no length to skip by, so the rest of the frame cannot be read.
        default: return VL_STATUS_PARSE_ERROR;
        }
    }

    const uint8_t* m_p;
    const uint8_t* m_end;
    uint32_t m_fieldsSeen = 0;
};

} // namespace

vl_status VLMsgCodec::encode(const VLMsg& message, std::vector<uint8_t>& out, uint32_t maxFrameBytes)
{
    // Cleared before the checks, so a refused message leaves out empty and not with an older
    // frame.
    out.clear();
    SizeCount size;
    size.bytes = kHeaderBytes;
    measureFields(message, 0, size);
    // Everything is checked before a byte is written. Passing also means that the sizes and counts
    // fit the 32-bit fields they are cast to.
    if (size.tooDeep || size.fields > kMaxFieldsPerFrame || size.bytes > maxFrameBytes
        || size.bytes > kMaxFrameBytes)
        return VL_STATUS_TOO_LARGE;
    out.reserve(static_cast<size_t>(size.bytes));
    {
        FrameWriter w(out);
        uint8_t* p = w.room(kHeaderBytes);
        *p++ = kMagic0;
        *p++ = kMagic1;
        *p++ = kVersion;
        *p++ = 0;
        // The total includes the header itself: four single bytes, then total, id and field count
        // at offsets 4, 8 and 12.
        store<uint32_t>(p, static_cast<uint32_t>(size.bytes));
        store<uint32_t>(p, message.id());
        store<uint32_t>(p, static_cast<uint32_t>(message.getFieldCount()));
        w.commit(p);
        writeFields(message, w);
    }
    return VL_STATUS_SUCCESS;
}

uint64_t VLMsgCodec::frameBytes(const VLMsg& message)
{
    SizeCount size;
    size.bytes = kHeaderBytes;
    measureFields(message, 0, size);
    // Measuring stops at the level that is too deep, so the sum is incomplete and the largest
    // value is returned in its place. The size and field limits are not applied here.
    return size.tooDeep ? UINT64_MAX : size.bytes;
}

std::vector<uint8_t> VLMsgCodec::encode(const VLMsg& message)
{
    std::vector<uint8_t> out;
    // The status is dropped, but a failure can still be told: it leaves the vector empty, while a
    // success holds at least the header.
    encode(message, out);
    return out;
}

vl_status VLMsgCodec::frameLength(const uint8_t* header, size_t size, uint32_t& totalBytes,
                                  uint32_t maxFrameBytes)
{
    // Needs only the header, so a caller reading a stream can learn the frame's size before the
    // rest arrives. totalBytes is written only on success.
    if (!header || size < kHeaderBytes)
        return VL_STATUS_PARSE_ERROR;
    if (header[0] != kMagic0 || header[1] != kMagic1 || header[2] != kVersion || header[3] != 0)
        return VL_STATUS_PARSE_ERROR;
    uint32_t total = loadAt<uint32_t>(header + 4);
    if (total < kHeaderBytes)
        return VL_STATUS_PARSE_ERROR;
    if (total > maxFrameBytes || total > kMaxFrameBytes)
        return VL_STATUS_TOO_LARGE;
    totalBytes = total;
    return VL_STATUS_SUCCESS;
}

vl_status VLMsgCodec::decode(const uint8_t* data, size_t size, VLMsg& out, uint32_t maxFrameBytes)
{
    uint32_t total = 0;
    vl_status status = frameLength(data, size, total, maxFrameBytes);
    if (status != VL_STATUS_SUCCESS)
        return status;
    if (total != size)
        return VL_STATUS_PARSE_ERROR; // truncated, or bytes after the frame
    Reader reader(data + kHeaderBytes, size - kHeaderBytes);
    // Decoding fills a local message, so out keeps its old content when something fails.
    VLMsg message(loadAt<uint32_t>(data + 8));
    status = reader.readFields(message, loadAt<uint32_t>(data + 12), 0);
    if (status != VL_STATUS_SUCCESS)
        return status;
    // Bytes left over mean that the header's field count was lower than what the frame carries.
    if (reader.remaining() != 0)
        return VL_STATUS_PARSE_ERROR;
    out = std::move(message);
    return VL_STATUS_SUCCESS;
}

} // namespace vell
