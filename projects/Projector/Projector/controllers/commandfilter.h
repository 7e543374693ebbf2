/* The Projector's message filter: the option "MessageFilter" (default -1, every kind accepted),
 * in which a SET bit ACCEPTS a kind of command (the opposite of a client's filter). Only five
 * bits are tested: 0x1 text styles (515, 516, 518, 519, 524), 0x2 text colours (513), 0x4
 * background colours (514), 0x8 background images (520, 521), 0x10 transitions (523); every
 * other command passes.
 *
 * The options sheet changes it on the window thread while connection threads and the
 * interpreter read it, so the value is atomic. Any thread. */
#ifndef PROJECTOR_COMMANDFILTER_H
#define PROJECTOR_COMMANDFILTER_H

#include <atomic>
#include <cstdint>

namespace projector {

class CommandFilter {
public:
    explicit CommandFilter(int32_t bits = -1) noexcept : m_bits(bits) {}

    int32_t bits() const noexcept { return m_bits.load(std::memory_order_relaxed); }
    void setBits(int32_t bits) noexcept { m_bits.store(bits, std::memory_order_relaxed); }
    // Whether the command (a bare number, or an id whose low 28 bits are it) is accepted.
    bool isCommandAllowed(uint32_t command) const noexcept;

private:
    std::atomic<int32_t> m_bits;
};

} // namespace projector

#endif
