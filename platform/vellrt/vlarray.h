// VLArray: the suite's growable array with checked indexes. VLIntegerArray is its int form.
#ifndef VELLRT_VLARRAY_H
#define VELLRT_VLARRAY_H

#include <vellrt/vlexception.h>
#include <vellrt/vliterator.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace vell {

// Elements in order, indexed from 0. Every index is checked: an index outside the array
// throws VLIndexOutOfBoundsException and changes nothing. Pointer elements are not owned.
// A value type with cheap moves; not thread-safe (callers lock around shared arrays).
template <class T>
class VLArray {
public:
    VLArray() = default;
    // Reserves room for initialCapacity elements; the array is still empty.
    explicit VLArray(int initialCapacity)
    {
        if (initialCapacity > 0)
            m_items.reserve(static_cast<size_t>(initialCapacity));
    }
    VLArray(std::initializer_list<T> items) : m_items(items) {}
    explicit VLArray(std::vector<T> items) : m_items(std::move(items)) {}

    int size() const noexcept { return static_cast<int>(m_items.size()); }
    bool isEmpty() const noexcept { return m_items.empty(); }

    // Appends; returns the new element's index.
    int add(const T& value) { m_items.push_back(value); return size() - 1; }
    int add(T&& value) { m_items.push_back(std::move(value)); return size() - 1; }
    // Inserts before index (0..size()).
    void insert(int index, T value)
    {
        if (index < 0 || index > size())
            vl_throwIndexOutOfBounds(__FILE__, __LINE__, index, m_items.size());
        m_items.insert(m_items.begin() + index, std::move(value));
    }
    void set(int index, T value) { at(index) = std::move(value); }

    T& get(int index) { return at(index); }
    const T& get(int index) const { return at(index); }
    T& operator[](int index) { return at(index); }
    const T& operator[](int index) const { return at(index); }

    T& first() { checkNotEmpty(); return m_items.front(); }
    const T& first() const { checkNotEmpty(); return m_items.front(); }
    T& last() { checkNotEmpty(); return m_items.back(); }
    const T& last() const { checkNotEmpty(); return m_items.back(); }

    // Takes the element at index out and returns it.
    T remove(int index)
    {
        T value = std::move(at(index));
        m_items.erase(m_items.begin() + index);
        return value;
    }
    // Removes the first element equal to value; false when there is none.
    bool removeValue(const T& value)
    {
        int index = indexOf(value);
        if (index < 0)
            return false;
        m_items.erase(m_items.begin() + index);
        return true;
    }
    void clear() noexcept { m_items.clear(); }
    // Grows with default values or shrinks to count elements.
    void resize(int count) { m_items.resize(count > 0 ? static_cast<size_t>(count) : 0); }

    // Index of the first element equal to value, -1 when there is none.
    int indexOf(const T& value) const
    {
        auto it = std::find(m_items.begin(), m_items.end(), value);
        return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
    }
    bool contains(const T& value) const { return indexOf(value) >= 0; }

    VLIterator<T> iterator() const { return VLIterator<T>(m_items); }
    auto begin() noexcept { return m_items.begin(); }
    auto end() noexcept { return m_items.end(); }
    auto begin() const noexcept { return m_items.begin(); }
    auto end() const noexcept { return m_items.end(); }
    const std::vector<T>& items() const noexcept { return m_items; }
    std::vector<T>& items() noexcept { return m_items; }

    bool operator==(const VLArray& other) const { return m_items == other.m_items; }

protected:
    T& at(int index)
    {
        if (index < 0 || index >= size())
            vl_throwIndexOutOfBounds(__FILE__, __LINE__, index, m_items.size());
        return m_items[static_cast<size_t>(index)];
    }
    const T& at(int index) const { return const_cast<VLArray*>(this)->at(index); }
    void checkNotEmpty() const
    {
        if (m_items.empty())
            vl_throwNoSuchElement(__FILE__, __LINE__, "the container is empty");
    }

    std::vector<T> m_items;
};

using VLIntegerArray = VLArray<int>;

} // namespace vell

#endif
