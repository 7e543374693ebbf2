// A forward iterator in the style of the suite's containers: hasNext() then next().
// It walks a container's storage by position, or a private snapshot it owns.
#ifndef VELLRT_VLITERATOR_H
#define VELLRT_VLITERATOR_H

#include <vellrt/vlexception.h>

#include <memory>
#include <vector>

namespace vell {

// Walks the elements first to last. An iterator over a container stays valid while that
// container lives and is not changed; one made from a snapshot owns its elements.
// next() after hasNext() reported the end throws VLNoSuchElementException.
// Not thread-safe: use it on the thread that owns the container.
template <class T>
class VLIterator {
public:
    VLIterator() = default;
    explicit VLIterator(const std::vector<T>& items) : m_items(&items) {}
    // Walks a container that keeps its elements in a block of its own: `block` and `count`
    // are the container's own fields, read at every step as the vector form reads its vector.
    VLIterator(T* const& block, const size_t& count) : m_block(&block), m_count(&count) {}
    // Owns a copy of the elements (for views such as the keys of a hash map).
    static VLIterator snapshot(std::vector<T> items)
    {
        VLIterator it;
        it.m_owned = std::make_shared<const std::vector<T>>(std::move(items));
        it.m_items = it.m_owned.get();
        return it;
    }

    bool hasNext() const noexcept
    {
        return m_items ? m_position < m_items->size() : m_count && m_position < *m_count;
    }
    const T& next()
    {
        if (!hasNext())
            vl_throwNoSuchElement(__FILE__, __LINE__, "iterator has no further element");
        return m_items ? (*m_items)[m_position++] : (*m_block)[m_position++];
    }
    // Back to the first element.
    void reset() noexcept { m_position = 0; }

private:
    const std::vector<T>* m_items = nullptr;
    T* const* m_block = nullptr;
    const size_t* m_count = nullptr;
    std::shared_ptr<const std::vector<T>> m_owned;
    size_t m_position = 0;
};

} // namespace vell

#endif
