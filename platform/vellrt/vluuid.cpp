// VLUUID: generation from the kernel's random source or from a content, text and binary forms.
#include <vellrt/vluuid.h>

#include <Basalt/sha2.h>

#include <algorithm>
#include <random>
#include <sys/random.h>

namespace vell {

namespace {

int hexValue(char16_t c) noexcept
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

VLUUID VLUUID::generate()
{
    Bytes bytes{};
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked, so the loop continues after those already
    // received. An error ends it with got below 16, which selects the fallback.
    while (got < bytes.size()) {
        ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got < bytes.size()) {
        // getrandom is missing only on very old kernels; random_device still reads the
        // kernel's pool there.
        std::random_device device;
        // All 16 bytes are drawn again, including any that getrandom had filled; each call's
        // result is cut to its low 8 bits.
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(device());
    }
    // The mask keeps the low four bits and the top four become the version: 0xC7 turns into 0x47,
    // so version() gives 4.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return VLUUID(bytes);
}

// The result depends on nothing but the two inputs, so a change to their order, the hash or the
// masks below gives existing content a different UUID.
VLUUID VLUUID::fromContent(std::string_view scheme, const void* data, size_t size)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, reinterpret_cast<const unsigned char*>(scheme.data()), scheme.size());
    sha256_update(&context, static_cast<const unsigned char*>(data), size);
    unsigned char digest[SHA256_DIGEST_SIZE];
    sha256_final(&context, digest);
    Bytes bytes{};
    std::copy(digest, digest + bytes.size(), bytes.begin());
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x80); // version 8
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // the standard variant
    return VLUUID(bytes);
}

bool VLUUID::parse(const VLString& text, VLUUID& out) noexcept
{
    const std::u16string& s = text.utf16();
    size_t begin = 0, end = s.size();
    if (end == 38 && s.front() == u'{' && s.back() == u'}') {
        ++begin;
        --end;
    }
    if (end - begin != 36)
        return false;
    Bytes bytes{};
    size_t byte = 0;
    for (size_t i = begin; i < end;) {
        // The offset counts from after a brace, so the dash positions are the same with and
        // without braces.
        size_t offset = i - begin;
        // Stepping by two from 0 lands exactly on 8, and after that dash from 9 on 13, and so on,
        // so no hex pair straddles a dash.
        if (offset == 8 || offset == 13 || offset == 18 || offset == 23) {
            if (s[i] != u'-')
                return false;
            ++i;
            continue;
        }
        int high = hexValue(s[i]);
        int low = i + 1 < end ? hexValue(s[i + 1]) : -1;
        if (high < 0 || low < 0 || byte >= bytes.size())
            return false;
        bytes[byte++] = static_cast<uint8_t>(high * 16 + low);
        i += 2;
    }
    if (byte != bytes.size())
        return false;
    // The result is stored only after every check has passed; fromString relies on this to return
    // nil for bad text.
    out = VLUUID(bytes);
    return true;
}

VLUUID VLUUID::fromString(const VLString& text) noexcept
{
    VLUUID uuid;
    parse(text, uuid);
    return uuid;
}

bool VLUUID::fromBytes(const uint8_t* data, size_t size, VLUUID& out) noexcept
{
    if (!data || size != 16)
        return false;
    Bytes bytes;
    for (size_t i = 0; i < 16; ++i)
        bytes[i] = data[i];
    out = VLUUID(bytes);
    return true;
}

VLUUID VLUUID::fromValue(const VLValue& value) noexcept
{
    // Starts as nil and stays so when the value is not of type Bytes or its size is not 16. A
    // value holding the UUID as text gives nil too.
    VLUUID uuid;
    if (const VLBytes* bytes = value.bytes())
        fromBytes(bytes->data(), bytes->size(), uuid);
    return uuid;
}

VLString VLUUID::toString() const
{
    static const char16_t kHex[] = u"0123456789abcdef";
    std::u16string text;
    text.reserve(36);
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        // Dashes go in before bytes 4, 6, 8 and 10, which puts them at characters 8, 13, 18 and
        // 23, where parse demands them.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += u'-';
        text += kHex[m_bytes[i] >> 4];
        text += kHex[m_bytes[i] & 0x0F];
    }
    return VLString(std::move(text));
}

bool VLUUID::isNil() const noexcept
{
    for (uint8_t b : m_bytes)
        if (b != 0)
            return false;
    return true;
}

size_t VLUUID::hash() const noexcept
{
    // 64-bit FNV-1a over the bytes in order; the unsigned multiplication wraps on overflow by
    // design of the algorithm.
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : m_bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

} // namespace vell
