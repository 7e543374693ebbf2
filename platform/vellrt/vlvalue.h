// VLValue: one typed value of a message field or a named record (integer, unsigned, double,
// text, bytes or a whole nested message), converted to other types on request.
#ifndef VELLRT_VLVALUE_H
#define VELLRT_VLVALUE_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace vell {

class VLMsg;

using VLBytes = std::vector<uint8_t>;

// A value keeps the type it was made with; the to...() functions convert on request:
//
//  from \ to  | integer (toInt64, toInt, toUInt64, toUInt) | toDouble      | toString            | toBytes
//  -----------+-------------------------------------------+---------------+---------------------+------------
//  Empty      | 0                                          | 0.0           | ""                  | empty
//  Int, UInt  | see "integers" below                       | the value     | decimal             | empty
//  Double     | truncated toward 0, saturated, NaN gives 0 | the value     | shortest round trip | empty
//  String     | the text's base-10 number (VLString::toInt64 / toUInt64 rules), then as Int/UInt | its number | the text | UTF-8
//  Bytes      | 0                                          | 0.0           | the bytes as UTF-8  | the bytes
//  Message    | 0                                          | 0.0           | ""                  | empty
//
// Integers: toInt64 and toUInt64 between Int and UInt keep the 64-bit pattern (as a C cast).
// toInt and toUInt (32-bit) keep the low 32 bits when the value lies in -2^31 .. 2^32-1, so a
// 32-bit status written signed reads back unsigned with the same bits (and the other way);
// outside that range they saturate to the target's minimum or maximum.
// toBool: numbers are true when not 0; a text when it is "true"/"yes" (any case) or a
// number not 0; bytes and messages are false.
//
// A value type: copies are deep (a nested message is copied), moves are noexcept.
// Not thread-safe for writing.
class VLValue {
public:
    enum class Type : uint8_t { Empty, Int, UInt, Double, String, Bytes, Message };

    VLValue() noexcept = default;
    template <std::signed_integral T>
    VLValue(T value) noexcept : m_data(static_cast<int64_t>(value)) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>)
    VLValue(T value) noexcept : m_data(static_cast<uint64_t>(value)) {}
    // Booleans travel as the integers 0 and 1.
    VLValue(bool value) noexcept : m_data(static_cast<int64_t>(value ? 1 : 0)) {}
    VLValue(double value) noexcept : m_data(value) {}
    VLValue(float value) noexcept : m_data(static_cast<double>(value)) {}
    VLValue(const VLString& text) : m_data(text) {}
    VLValue(VLString&& text) noexcept : m_data(std::move(text)) {}
    VLValue(const char* utf8) : m_data(VLString(utf8)) {}
    VLValue(const char16_t* utf16) : m_data(VLString(utf16)) {}
    VLValue(const std::string& utf8) : m_data(VLString(utf8)) {}
    VLValue(const VLBytes& bytes) : m_data(bytes) {}
    VLValue(VLBytes&& bytes) noexcept : m_data(std::move(bytes)) {}
    VLValue(const uint8_t* bytes, size_t size) : m_data(VLBytes(bytes, bytes + size)) {}
    VLValue(const VLMsg& message);
    VLValue(VLMsg&& message);

    VLValue(const VLValue&) = default;
    VLValue(VLValue&&) noexcept = default;
    VLValue& operator=(const VLValue&) = default;
    VLValue& operator=(VLValue&&) noexcept = default;
    ~VLValue() = default;

    Type type() const noexcept { return static_cast<Type>(m_data.index()); }
    bool isEmpty() const noexcept { return type() == Type::Empty; }
    static const char* typeName(Type type) noexcept;
    void clear() noexcept { m_data = std::monostate(); }

    int64_t toInt64() const noexcept;
    uint64_t toUInt64() const noexcept;
    int32_t toInt() const noexcept;
    uint32_t toUInt() const noexcept;
    double toDouble() const noexcept;
    bool toBool() const noexcept;
    VLString toString() const;
    VLBytes toBytes() const;
    // Writes toBytes() to the file at path (whole or not at all); the file write's status.
    vl_status writeDataToFile(const VLString& path) const;

    // Direct access without conversion; null when the value holds another type.
    const VLString* string() const noexcept { return std::get_if<VLString>(&m_data); }
    const VLBytes* bytes() const noexcept { return std::get_if<VLBytes>(&m_data); }
    const VLMsg* message() const noexcept;
    VLMsg* message() noexcept;

    // Same type and same content (doubles compare as numbers).
    bool operator==(const VLValue& other) const;

private:
    // A nested message behind a pointer (VLMsg holds values itself); copies are deep.
    class MessageBox {
    public:
        explicit MessageBox(std::unique_ptr<VLMsg> message) noexcept;
        MessageBox(const MessageBox& other);
        MessageBox(MessageBox&&) noexcept;
        MessageBox& operator=(const MessageBox& other);
        MessageBox& operator=(MessageBox&&) noexcept;
        ~MessageBox();
        VLMsg& get() const noexcept { return *m_message; }

    private:
        std::unique_ptr<VLMsg> m_message;
    };

    std::variant<std::monostate, int64_t, uint64_t, double, VLString, VLBytes, MessageBox> m_data;
};

// A name with a value: an entry of a named record.
struct VLNamedValue {
    VLString name;
    VLValue value;

    VLNamedValue() = default;
    VLNamedValue(VLString n, VLValue v) : name(std::move(n)), value(std::move(v)) {}
    bool operator==(const VLNamedValue& other) const = default;
};

} // namespace vell

#endif
