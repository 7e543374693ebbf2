// VLValue: construction of nested messages and the conversion rules of the header's table.
#include <vellrt/vlvalue.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlmsg.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace vell {

namespace {

// Converting a double that does not fit the integer type is undefined in C++, so NaN and both ends
// are dealt with before the cast. What remains is truncated: -2.7 gives -2 for a signed T. For an
// unsigned T the minimum is 0, so all negative numbers give 0.
template <class T>
T saturateDouble(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    // 2^63 and 2^64 are exact doubles; anything at or above them saturates.
    if (value >= std::ldexp(1.0, std::numeric_limits<T>::digits))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// Narrowing to 32 bits: keep the bit pattern of a value that is a 32-bit number of either
// signedness, saturate beyond.
template <class T32>
T32 narrowSigned(int64_t value) noexcept
{
    // The lower limit is that of int32_t whatever T32 is: for uint32_t, -1 lies inside and becomes
    // 4294967295, while -3000000000 lies below and gives 0.
    if (value < static_cast<int64_t>(INT32_MIN))
        return std::numeric_limits<T32>::min();
    if (value > static_cast<int64_t>(UINT32_MAX))
        return std::numeric_limits<T32>::max();
    // Going through uint32_t keeps the low 32 bits: 4294967295 read as int32_t is -1.
    return static_cast<T32>(static_cast<uint32_t>(value));
}

template <class T32>
T32 narrowUnsigned(uint64_t value) noexcept
{
    if (value > UINT32_MAX)
        return std::numeric_limits<T32>::max();
    return static_cast<T32>(static_cast<uint32_t>(value));
}

// Picks the reader for a text: a leading minus needs the signed one, and other text takes the
// unsigned one, whose result has room for numbers above 2^63-1.
bool textIsNegative(const VLString& text)
{
    VLString t = text.trimmed();
    return !t.isEmpty() && t[0] == u'-';
}


// toInt and toUInt: a value that is a 32-bit number of either signedness keeps its bit
// pattern; anything beyond saturates.
template <class T32>
T32 narrowTo32(const VLValue& value) noexcept
{
    switch (value.type()) {
    case VLValue::Type::Int: return narrowSigned<T32>(value.toInt64());
    case VLValue::Type::UInt: return narrowUnsigned<T32>(value.toUInt64());
    // A double saturates at the limits of T32 itself and does not keep a bit pattern: toInt of the
    // double 3000000000.0 is 2147483647, but of the integer 3000000000 it is -1294967296.
    case VLValue::Type::Double: return saturateDouble<T32>(value.toDouble());
    case VLValue::Type::String: {
        const VLString& text = *value.string();
        return textIsNegative(text) ? narrowSigned<T32>(text.toInt64())
                                    : narrowUnsigned<T32>(text.toUInt64());
    }
    default: return 0;
    }
}

} // namespace

// MessageBox's members are defined here because destroying or copying a VLMsg needs its full
// definition, and the header only declares the class. The box takes sole ownership of the message.
VLValue::MessageBox::MessageBox(std::unique_ptr<VLMsg> message) noexcept : m_message(std::move(message)) {}
// The source must still hold its message; a box that was moved from holds a null pointer.
VLValue::MessageBox::MessageBox(const MessageBox& other) : m_message(std::make_unique<VLMsg>(*other.m_message)) {}
VLValue::MessageBox::MessageBox(MessageBox&&) noexcept = default;
VLValue::MessageBox& VLValue::MessageBox::operator=(const MessageBox& other)
{
    // The test spares a needless deep copy. The new message is built before the old one is
    // released, so a copy that throws leaves this box as it was.
    if (this != &other)
        m_message = std::make_unique<VLMsg>(*other.m_message);
    return *this;
}
VLValue::MessageBox& VLValue::MessageBox::operator=(MessageBox&&) noexcept = default;
VLValue::MessageBox::~MessageBox() = default;

VLValue::VLValue(const VLMsg& message) : m_data(MessageBox(std::make_unique<VLMsg>(message))) {}
VLValue::VLValue(VLMsg&& message) : m_data(MessageBox(std::make_unique<VLMsg>(std::move(message)))) {}

const char* VLValue::typeName(Type type) noexcept
{
    switch (type) {
    case Type::Empty: return "empty";
    case Type::Int: return "integer";
    case Type::UInt: return "unsigned";
    case Type::Double: return "double";
    case Type::String: return "string";
    case Type::Bytes: return "bytes";
    case Type::Message: return "message";
    }
    // Reached only for a number cast to Type that matches no enumerator.
    return "unknown";
}

const VLMsg* VLValue::message() const noexcept
{
    // The pointer leads into the message this value owns, so it ends with the value, or when
    // another value is assigned or clear() is called.
    const MessageBox* box = std::get_if<MessageBox>(&m_data);
    return box ? &box->get() : nullptr;
}

VLMsg* VLValue::message() noexcept
{
    MessageBox* box = std::get_if<MessageBox>(&m_data);
    return box ? &box->get() : nullptr;
}

int64_t VLValue::toInt64() const noexcept
{
    switch (type()) {
    case Type::Int: return std::get<int64_t>(m_data);
    // The 64 bits are kept, not saturated: 2^64-1 becomes -1.
    case Type::UInt: return static_cast<int64_t>(std::get<uint64_t>(m_data));
    case Type::Double: return saturateDouble<int64_t>(std::get<double>(m_data));
    case Type::String: {
        const VLString& text = std::get<VLString>(m_data);
        return textIsNegative(text) ? text.toInt64() : static_cast<int64_t>(text.toUInt64());
    }
    default: return 0;
    }
}

uint64_t VLValue::toUInt64() const noexcept
{
    switch (type()) {
    case Type::Int: return static_cast<uint64_t>(std::get<int64_t>(m_data));
    case Type::UInt: return std::get<uint64_t>(m_data);
    // A negative double gives 0 here, while the integer -1 above gives 2^64-1.
    case Type::Double: return saturateDouble<uint64_t>(std::get<double>(m_data));
    case Type::String: {
        const VLString& text = std::get<VLString>(m_data);
        return textIsNegative(text) ? static_cast<uint64_t>(text.toInt64()) : text.toUInt64();
    }
    default: return 0;
    }
}

int32_t VLValue::toInt() const noexcept { return narrowTo32<int32_t>(*this); }

uint32_t VLValue::toUInt() const noexcept { return narrowTo32<uint32_t>(*this); }

double VLValue::toDouble() const noexcept
{
    switch (type()) {
    case Type::Int: return static_cast<double>(std::get<int64_t>(m_data));
    case Type::UInt: return static_cast<double>(std::get<uint64_t>(m_data));
    case Type::Double: return std::get<double>(m_data);
    case Type::String: return std::get<VLString>(m_data).toDouble();
    default: return 0.0;
    }
}

bool VLValue::toBool() const noexcept
{
    switch (type()) {
    case Type::Int: return std::get<int64_t>(m_data) != 0;
    case Type::UInt: return std::get<uint64_t>(m_data) != 0;
    // No rounding takes place first, so 0.5 is true although toInt64 gives 0 for it. NaN is true
    // as well, since it compares unequal to 0.
    case Type::Double: return std::get<double>(m_data) != 0.0;
    case Type::String: {
        VLString text = std::get<VLString>(m_data).trimmed();
        // The words are tested before the number; text that is neither word is judged by what
        // toInt64 reads from it.
        if (text.equalsNoCase(VLString(u"true")) || text.equalsNoCase(VLString(u"yes")))
            return true;
        return text.toInt64() != 0;
    }
    default: return false;
    }
}

VLString VLValue::toString() const
{
    switch (type()) {
    case Type::Int: return VLString::number(static_cast<long long>(std::get<int64_t>(m_data)));
    case Type::UInt: return VLString::number(static_cast<unsigned long long>(std::get<uint64_t>(m_data)));
    case Type::Double: {
        char buffer[64];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, which fits easily in 64 characters. It adds no terminating zero, so the length
        // is taken from result.ptr.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(m_data));
        return VLString(buffer, static_cast<size_t>(result.ptr - buffer));
    }
    case Type::String: return std::get<VLString>(m_data);
    case Type::Bytes: {
        const VLBytes& bytes = std::get<VLBytes>(m_data);
        return VLString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    default: return VLString();
    }
}

VLBytes VLValue::toBytes() const
{
    switch (type()) {
    case Type::Bytes: return std::get<VLBytes>(m_data);
    case Type::String: {
        std::string utf8 = std::get<VLString>(m_data).toUtf8();
        return VLBytes(utf8.begin(), utf8.end());
    }
    default: return VLBytes();
    }
}

vl_status VLValue::writeDataToFile(const VLString& path) const
{
    // The local keeps the bytes alive while the write uses their address. Numbers, messages and
    // the empty value have no byte form and pass a size of 0.
    const VLBytes data = toBytes();
    return VLFile::writeAtomically(path, data.data(), data.size());
}

bool VLValue::operator==(const VLValue& other) const
{
    // No conversion is tried: the Int 1 and the UInt 1 differ, and so do the text "1" and either
    // of them.
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::Empty: return true;
    case Type::Int: return std::get<int64_t>(m_data) == std::get<int64_t>(other.m_data);
    case Type::UInt: return std::get<uint64_t>(m_data) == std::get<uint64_t>(other.m_data);
    // As numbers, 0.0 equals -0.0, and a NaN equals nothing, so a value holding NaN is not equal
    // to its own copy.
    case Type::Double: return std::get<double>(m_data) == std::get<double>(other.m_data);
    case Type::String: return std::get<VLString>(m_data) == std::get<VLString>(other.m_data);
    case Type::Bytes: return std::get<VLBytes>(m_data) == std::get<VLBytes>(other.m_data);
    // Compares the contents of the messages, not the pointers; both types are known to be Message
    // here, so neither call finds another type.
    case Type::Message: return *message() == *other.message();
    }
    return false;
}

} // namespace vell
