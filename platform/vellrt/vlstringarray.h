// VLStringArray (an ordered list of texts) and VLStringAssocArray (names to texts).
#ifndef VELLRT_VLSTRINGARRAY_H
#define VELLRT_VLSTRINGARRAY_H

#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>

#include <utility>
#include <vector>

namespace vell {

// An index-checked array of texts with the text helpers callers need. Not thread-safe.
class VLStringArray : public VLArray<VLString> {
public:
    using VLArray<VLString>::VLArray;

    // The texts joined with separator between them.
    VLString join(const VLString& separator) const;
    // Index of the first text equal to text (ignoring case when asked), -1 when none.
    int indexOf(const VLString& text, bool caseSensitive = true) const;
    bool contains(const VLString& text, bool caseSensitive = true) const
    {
        return indexOf(text, caseSensitive) >= 0;
    }
    // Sorts in code-unit order, or ignoring case.
    void sort(bool caseSensitive = true);
};

// Names mapped to texts, kept in the order names were first set (so a record written back
// keeps its attribute order). Names are compared exactly; meant for small maps (attributes,
// parameters), looked up linearly. Not thread-safe.
class VLStringAssocArray {
public:
    using Entry = std::pair<VLString, VLString>;

    int size() const noexcept { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const noexcept { return m_entries.empty(); }
    // Sets or replaces the text of name.
    void set(const VLString& name, const VLString& value);
    // The text of name, or defaultValue when it is absent.
    VLString get(const VLString& name, const VLString& defaultValue = VLString()) const;
    // Copies the text of name into out; false (out untouched) when absent.
    bool get(const VLString& name, VLString& out) const;
    const VLString* find(const VLString& name) const;
    bool contains(const VLString& name) const { return find(name) != nullptr; }
    bool remove(const VLString& name);
    void clear() noexcept { m_entries.clear(); }
    // Entry at index (throws VLIndexOutOfBoundsException outside 0..size()-1).
    const Entry& entry(int index) const;
    VLStringArray keys() const;

    auto begin() const noexcept { return m_entries.begin(); }
    auto end() const noexcept { return m_entries.end(); }
    bool operator==(const VLStringAssocArray& other) const { return m_entries == other.m_entries; }

private:
    std::vector<Entry> m_entries;
};

} // namespace vell

#endif
