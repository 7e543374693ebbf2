// VLFlags: a small set of numbered bits (window options and the like).
#ifndef VELLRT_VLFLAGS_H
#define VELLRT_VLFLAGS_H

#include <cstdint>

namespace vell {

// Bits 0..63; a bit outside that range is never set and setting it does nothing.
// A plain value type, empty at construction. Not thread-safe for writing.
class VLFlags {
public:
    constexpr VLFlags() noexcept = default;
    constexpr explicit VLFlags(uint64_t bits) noexcept : m_bits(bits) {}

    constexpr void set(int bit, bool on = true) noexcept
    {
        if (bit < 0 || bit > 63)
            return;
        if (on)
            m_bits |= uint64_t{1} << bit;
        else
            m_bits &= ~(uint64_t{1} << bit);
    }
    constexpr void clear(int bit) noexcept { set(bit, false); }
    constexpr void clearAll() noexcept { m_bits = 0; }
    constexpr bool isSet(int bit) const noexcept
    {
        return bit >= 0 && bit <= 63 && (m_bits & (uint64_t{1} << bit)) != 0;
    }
    constexpr bool isEmpty() const noexcept { return m_bits == 0; }
    constexpr uint64_t bits() const noexcept { return m_bits; }
    constexpr bool operator==(const VLFlags&) const noexcept = default;

private:
    uint64_t m_bits = 0;
};

} // namespace vell

#endif
