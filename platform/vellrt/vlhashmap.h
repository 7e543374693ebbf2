// VLHashMap: key to value map with the suite's bucket and load-factor construction.
#ifndef VELLRT_VLHASHMAP_H
#define VELLRT_VLHASHMAP_H

#include <vellrt/vlexception.h>
#include <vellrt/vliterator.h>

#include <functional>
#include <unordered_map>
#include <vector>

namespace vell {

// Unordered: keys() lists them in no promised order. Not thread-safe.
template <class K, class V, class Hash = std::hash<K>, class Equal = std::equal_to<K>>
class VLHashMap {
public:
    explicit VLHashMap(int buckets = 23, double loadFactor = 0.75)
    {
        if (loadFactor > 0.0)
            m_map.max_load_factor(static_cast<float>(loadFactor));
        if (buckets > 0)
            m_map.rehash(static_cast<size_t>(buckets));
    }

    int size() const noexcept { return static_cast<int>(m_map.size()); }
    bool isEmpty() const noexcept { return m_map.empty(); }

    // Sets or replaces the value of key.
    void put(const K& key, V value) { m_map.insert_or_assign(key, std::move(value)); }
    // Copies the value of key into out; false (out untouched) when the key is absent.
    bool get(const K& key, V& out) const
    {
        auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        out = it->second;
        return true;
    }
    // The value of key or null; the pointer lives until the map changes.
    V* find(const K& key)
    {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    const V* find(const K& key) const { return const_cast<VLHashMap*>(this)->find(key); }
    // The value of key; throws VLNoSuchElementException when it is absent.
    const V& getValue(const K& key) const
    {
        const V* value = find(key);
        if (!value)
            vl_throwNoSuchElement(__FILE__, __LINE__, "no such key in the map");
        return *value;
    }
    bool contains(const K& key) const { return m_map.find(key) != m_map.end(); }
    bool remove(const K& key) { return m_map.erase(key) > 0; }
    void clear() noexcept { m_map.clear(); }

    VLIterator<K> keys() const
    {
        std::vector<K> keys;
        keys.reserve(m_map.size());
        for (const auto& entry : m_map)
            keys.push_back(entry.first);
        return VLIterator<K>::snapshot(std::move(keys));
    }
    auto begin() noexcept { return m_map.begin(); }
    auto end() noexcept { return m_map.end(); }
    auto begin() const noexcept { return m_map.begin(); }
    auto end() const noexcept { return m_map.end(); }

private:
    std::unordered_map<K, V, Hash, Equal> m_map;
};

} // namespace vell

#endif
