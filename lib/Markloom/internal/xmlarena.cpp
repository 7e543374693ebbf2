// Block memory for parsed documents: blocks double from 4 KiB up to 1 MiB.
#include "xmlarena.h"

#include <algorithm>
#include <cstdint>

namespace xml::internal {

void* XmlArena::allocate(size_t size, size_t alignment) {
    // Alignments are powers of two; new[] blocks are aligned for any object.
    size_t pad = (0 - reinterpret_cast<uintptr_t>(m_next)) & (alignment - 1);
    if (!m_next || m_left < size + pad) {
        const size_t bytes = std::max(m_nextBlockBytes, size);
        m_blocks.emplace_back(new std::byte[bytes]);  // no zero fill: every byte is constructed over
        m_next = m_blocks.back().get();
        m_left = bytes;
        m_nextBlockBytes = std::min<size_t>(m_nextBlockBytes * 2, size_t(1) << 20);
        pad = 0;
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
