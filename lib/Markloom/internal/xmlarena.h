// Block memory for the objects of one parsed document, so that a load does not pay one heap
// allocation and one free per element, attribute and text piece.
#ifndef MARKLOOM_INTERNAL_XMLARENA_H
#define MARKLOOM_INTERNAL_XMLARENA_H

#include "../xmlattr.h"
#include "../xmlobject.h"
#include "../xmlstring.h"

#include <vellrt/vlstring.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <new>
#include <utility>
#include <vector>

namespace xml::internal {

// Objects made here are destroyed as usual (delete runs their destructor) but their memory
// returns only when the arena is released; XmlObject's delete knows the difference. The arena
// must outlive every object made in it: the owning document deletes its tree first.
class XmlArena {
public:
    XmlArena() = default;
    ~XmlArena();
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;

    template <class T, class... Args>
    T* create(Args&&... args) {
        void* memory = allocate(sizeof(T), alignof(T));
        T* object = new (memory) T(std::forward<Args>(args)...);
        object->m_inArena = true;
        return object;
    }

    // Room for count objects of type T, not constructed (pointers, say); lives until release().
    template <class T>
    T* allocateArray(size_t count) {
        return static_cast<T*>(allocate(count * sizeof(T), alignof(T)));
    }

    // Room for up to maxUnits UTF-16 units of text that lives until release(); endText() then
    // gives back what the text did not use. Nothing else is allocated in between.
    char16_t* beginText(size_t maxUnits) {
        return static_cast<char16_t*>(allocate(maxUnits * sizeof(char16_t), alignof(char16_t)));
    }
    void endText(const char16_t* end) noexcept {
        std::byte* used = reinterpret_cast<std::byte*>(const_cast<char16_t*>(end));
        m_left += static_cast<size_t>(m_next - used);
        m_next = used;
    }

    // A text piece over units that live in this arena (from beginText).
    XmlString* createText(std::u16string_view units) {
        return create<XmlString>(units, XmlString::InDocumentMemory{});
    }

    // An attribute whose value lives in this arena (from beginText).
    XmlAttr* createAttr(XmlObject::Name name, std::u16string_view value) {
        return create<XmlAttr>(std::move(name), value, XmlAttr::InDocumentMemory{});
    }

    // A name stored once for the whole document; it lives until release().
    const vell::VLString& keepName(const std::u16string& text);

    // Frees every block; only when no object made here is alive any more.
    void release() noexcept;

    // What an allocation throws when the blocks would pass the limit.
    struct LimitReached {};
    // The most bytes the blocks may hold in all until release() (0: no limit); an allocation
    // that needs a block beyond it throws LimitReached and allocates nothing.
    void setLimit(size_t bytes) noexcept { m_limitBytes = bytes; }

private:
    void* allocate(size_t size, size_t alignment) {
        // Alignments are powers of two. Most objects fit the current block.
        const size_t pad = (0 - reinterpret_cast<uintptr_t>(m_next)) & (alignment - 1);
        if (m_left < size + pad)
            return allocateInNewBlock(size);
        std::byte* result = m_next + pad;
        m_next = result + size;
        m_left -= size + pad;
        return result;
    }
    // Starts a new block (aligned for any object) and takes `size` bytes from its start.
    void* allocateInNewBlock(size_t size);

    struct Block {
        std::unique_ptr<std::byte[]> memory;
        size_t bytes;
    };
    std::vector<Block> m_blocks;
    std::vector<vell::VLString*> m_names;  // made in the blocks, destroyed by release()
    std::byte* m_next = nullptr;
    size_t m_left = 0;
    size_t m_nextBlockBytes = 4096;
    size_t m_blockBytes = 0;  // of every block held
    size_t m_limitBytes = 0;
};

} // namespace xml::internal

#endif
