// VLStringArray and VLStringAssocArray: joining, searching, sorting, named texts.
#include <vellrt/vlstringarray.h>

#include <algorithm>

namespace vell {

// An empty array gives an empty text. Empty items still get their separators: "a", "", "b" joined
// with "," gives "a,,b".
VLString VLStringArray::join(const VLString& separator) const
{
    std::u16string out;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0)
            out += separator.utf16();
        out += m_items[i].utf16();
    }
    return VLString(std::move(out));
}

int VLStringArray::indexOf(const VLString& text, bool caseSensitive) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (caseSensitive ? m_items[i] == text : m_items[i].equalsNoCase(text))
            return static_cast<int>(i);
    return -1;
}

// Both branches sort stably, so texts that compare equal keep their order: without case, "b", "A",
// "a" becomes "A", "a", "b".
void VLStringArray::sort(bool caseSensitive)
{
    if (caseSensitive)
        std::stable_sort(m_items.begin(), m_items.end());
    else
        std::stable_sort(m_items.begin(), m_items.end(),
            [](const VLString& a, const VLString& b) { return a.compareNoCase(b) < 0; });
}

void VLStringAssocArray::set(const VLString& name, const VLString& value)
{
    // Replacing in place keeps the entry's position and each name unique, which is why find() and
    // remove() can stop at the first match.
    for (Entry& entry : m_entries) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    m_entries.emplace_back(name, value);
}

VLString VLStringAssocArray::get(const VLString& name, const VLString& defaultValue) const
{
    const VLString* value = find(name);
    return value ? *value : defaultValue;
}

bool VLStringAssocArray::get(const VLString& name, VLString& out) const
{
    const VLString* value = find(name);
    if (!value)
        return false;
    out = *value;
    return true;
}

// The pointer leads into m_entries: setting a new name, removing one or clearing can leave it
// dangling. Both get() overloads copy the text instead.
const VLString* VLStringAssocArray::find(const VLString& name) const
{
    for (const Entry& entry : m_entries)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

bool VLStringAssocArray::remove(const VLString& name)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const Entry& entry) { return entry.first == name; });
    if (it == m_entries.end())
        return false;
    // Later entries move down by one, so a loop over entry(index) must not advance after a
    // removal.
    m_entries.erase(it);
    return true;
}

const VLStringAssocArray::Entry& VLStringAssocArray::entry(int index) const
{
    // The sign is tested before the cast below, which would turn -1 into a huge index.
    if (index < 0 || index >= size())
        vl_throwIndexOutOfBounds(__FILE__, __LINE__, index, m_entries.size());
    return m_entries[static_cast<size_t>(index)];
}

VLStringArray VLStringAssocArray::keys() const
{
    VLStringArray keys(size());
    for (const Entry& entry : m_entries)
        keys.add(entry.first);
    return keys;
}

} // namespace vell
