// VLUUID: 128-bit identifiers (service kinds, song ids), their text and 16-byte binary forms.
#ifndef VELLRT_VLUUID_H
#define VELLRT_VLUUID_H

#include <vellrt/vlstring.h>
#include <vellrt/vlvalue.h>

#include <array>
#include <compare>
#include <cstdint>
#include <string_view>

namespace vell {

// Text form: 36 characters "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hex when
// written; reading also takes upper case and surrounding braces.
// Binary form: the 16 bytes in the order the text writes them (the first hex pair is byte 0),
// the same on every machine. The default value is the nil UUID (all zero). A plain value
// type; any thread.
class VLUUID {
public:
    using Bytes = std::array<uint8_t, 16>;

    constexpr VLUUID() noexcept = default;
    constexpr explicit VLUUID(const Bytes& bytes) noexcept : m_bytes(bytes) {}

    // A random (version 4) UUID from the kernel's random source.
    static VLUUID generate();
    // The UUID of a content (version 8, of the suite's own scheme): the first 16 bytes of the
    // SHA-256 of scheme followed by data. The same scheme and content always give the same UUID;
    // the scheme keeps UUIDs made for different purposes apart.
    static VLUUID fromContent(std::string_view scheme, const void* data, size_t size);
    // False, out untouched, when text is not a UUID.
    static bool parse(const VLString& text, VLUUID& out) noexcept;
    // The UUID of text, or the nil UUID when text is not one.
    static VLUUID fromString(const VLString& text) noexcept;
    // False, out untouched, unless size is exactly 16.
    static bool fromBytes(const uint8_t* data, size_t size, VLUUID& out) noexcept;
    // The UUID held by a 16-byte bytes value (as adverts carry it); nil for anything else.
    static VLUUID fromValue(const VLValue& value) noexcept;

    VLString toString() const;
    const Bytes& bytes() const noexcept { return m_bytes; }
    VLBytes toBytes() const { return VLBytes(m_bytes.begin(), m_bytes.end()); }
    bool isNil() const noexcept;
    // The version number in the top bits of byte 6 (4 for generated UUIDs).
    int version() const noexcept { return m_bytes[6] >> 4; }
    size_t hash() const noexcept;

    friend bool operator==(const VLUUID&, const VLUUID&) noexcept = default;
    friend std::strong_ordering operator<=>(const VLUUID&, const VLUUID&) noexcept = default;

private:
    Bytes m_bytes{};
};

} // namespace vell

template <>
struct std::hash<vell::VLUUID> {
    size_t operator()(const vell::VLUUID& uuid) const noexcept { return uuid.hash(); }
};

#endif
