// Block memory for parsed documents: blocks double from 4 KiB up to 32 KiB.
#include "xmlarena.h"

#include <algorithm>
#include <cstdint>

namespace xml::internal {
namespace {

constexpr size_t kFirstBlockBytes = 4096;
// Blocks stay below the size whose free makes the C library merge all its small free chunks
// (64 KiB in glibc): a large document's tree would otherwise pay that merge for every block.
constexpr size_t kLargestBlockBytes = size_t(32) << 10;
// Blocks a thread keeps for its next documents; loading a list of songs then reuses the same
// few blocks instead of asking the heap for them again for every file.
constexpr size_t kKeptBytesPerThread = size_t(256) << 10;

struct SpareBlock {
    std::unique_ptr<std::byte[]> memory;
    size_t bytes;
};

struct SparePool {
    std::vector<SpareBlock> blocks;  // smallest last
    size_t bytes = 0;
    ~SparePool();
};

// A document may be destroyed while its thread ends (or, on the main thread, among the
// static objects after the thread's own objects are gone): then the pool no longer exists
// and blocks go straight back to the heap.
thread_local bool t_poolGone = false;
thread_local SparePool t_pool;

SparePool::~SparePool() {
    t_poolGone = true;
}

SparePool* sparePool() {
    return t_poolGone ? nullptr : &t_pool;
}

} // namespace

void* XmlArena::allocateInNewBlock(size_t size) {
    size_t bytes = std::max(m_nextBlockBytes, size);
    if (m_limitBytes && (bytes > m_limitBytes || m_blockBytes > m_limitBytes - bytes))
        throw LimitReached{};
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(std::max<size_t>(8, m_blocks.size() * 2));  // so the push cannot throw
    SparePool* pool = sparePool();
    if (pool && !pool->blocks.empty() && pool->blocks.back().bytes >= bytes) {
        bytes = pool->blocks.back().bytes;
        pool->bytes -= bytes;
        m_blocks.push_back({std::move(pool->blocks.back().memory), bytes});
        pool->blocks.pop_back();
    } else {
        // No zero fill: every byte is constructed over.
        m_blocks.push_back({std::unique_ptr<std::byte[]>(new std::byte[bytes]), bytes});
    }
    m_blockBytes += bytes;
    m_nextBlockBytes = std::min(m_nextBlockBytes * 2, kLargestBlockBytes);
    std::byte* result = m_blocks.back().memory.get();
    m_next = result + size;
    m_left = bytes - size;
    return result;
}

const vell::VLString& XmlArena::keepName(const std::u16string& text) {
    if (m_names.size() == m_names.capacity())
        m_names.reserve(std::max<size_t>(16, m_names.size() * 2));  // so the push cannot throw
    auto* name = new (allocate(sizeof(vell::VLString), alignof(vell::VLString)))
        vell::VLString(text.data(), text.size());
    m_names.push_back(name);
    return *name;
}

void XmlArena::release() noexcept {
    for (vell::VLString* name : m_names)
        name->~VLString();
    m_names.clear();
    // Smallest blocks last in the spare list, so that the next document takes them first.
    SparePool* pool = m_blocks.empty() ? nullptr : sparePool();
    for (auto it = m_blocks.rbegin(); pool && it != m_blocks.rend(); ++it) {
        if (pool->bytes + it->bytes > kKeptBytesPerThread)
            continue;
        try {
            pool->blocks.push_back({std::move(it->memory), it->bytes});
            pool->bytes += it->bytes;
        } catch (...) {
            break;  // no room to remember it: let it go to the heap
        }
    }
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
    m_nextBlockBytes = kFirstBlockBytes;
    m_blockBytes = 0;
    m_limitBytes = 0;
}

XmlArena::~XmlArena() {
    release();
}

} // namespace xml::internal
