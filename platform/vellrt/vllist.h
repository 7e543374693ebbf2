// VLList: an ordered list with both ends at hand (addFirst, removeLast, ...), index-checked.
#ifndef VELLRT_VLLIST_H
#define VELLRT_VLLIST_H

#include <vellrt/vlarray.h>

namespace vell {

// Lists in the suite are short (children of an XML element, connected peers), so contiguous
// storage beats linked nodes. Taking from an empty list throws VLNoSuchElementException.
// Pointer elements are not owned. Not thread-safe.
template <class T>
class VLList : public VLArray<T> {
public:
    using VLArray<T>::VLArray;

    void addFirst(T value) { this->m_items.insert(this->m_items.begin(), std::move(value)); }
    void addLast(T value) { this->m_items.push_back(std::move(value)); }
    T& getFirst() { return this->first(); }
    const T& getFirst() const { return this->first(); }
    T& getLast() { return this->last(); }
    const T& getLast() const { return this->last(); }
    T removeFirst()
    {
        this->checkNotEmpty();
        return this->remove(0);
    }
    T removeLast()
    {
        this->checkNotEmpty();
        T value = std::move(this->m_items.back());
        this->m_items.pop_back();
        return value;
    }
};

} // namespace vell

#endif
