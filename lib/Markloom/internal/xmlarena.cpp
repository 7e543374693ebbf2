// Block memory for parsed documents: blocks double from 4 KiB up to 1 MiB.
#include "xmlarena.h"

#include <algorithm>
#include <cstdint>

namespace xml::internal {

void* XmlArena::allocate(size_t size, size_t alignment) {
    const size_t pad = (alignment - reinterpret_cast<uintptr_t>(m_next) % alignment) % alignment;
    if (!m_next || m_left < size + pad) {
        const size_t bytes = std::max(m_nextBlockBytes, size + alignment);
        m_blocks.emplace_back(new std::byte[bytes]);  // no zero fill: every byte is constructed over
        m_next = m_blocks.back().get();
        m_left = bytes;
        m_nextBlockBytes = std::min<size_t>(m_nextBlockBytes * 2, size_t(1) << 20);
        return allocate(size, alignment);
    }
    std::byte* result = m_next + pad;
    m_next = result + size;
    m_left -= size + pad;
    return result;
}

void XmlArena::release() noexcept {
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
    m_nextBlockBytes = 4096;
}

} // namespace xml::internal
