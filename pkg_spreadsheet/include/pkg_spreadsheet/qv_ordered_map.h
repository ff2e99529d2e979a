#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

// A map from text to V that keeps its keys in insertion order. Setting a key that is present
// replaces its value and leaves the key at its first position. Key is std::string, or
// std::string_view where the texts live elsewhere for as long as the map.
template <typename V, typename Key = std::string> class OrderedMap
{
public:
    using Entry = std::pair<Key, V>;

    void set(std::string_view key, V value)
    {
        const auto found = m_positions.find(Key(key));
        if (found != m_positions.end()) {
            m_entries[found->second].second = std::move(value);
            return;
        }
        m_entries.emplace_back(Key(key), std::move(value));
        try {
            m_positions.emplace(Key(key), m_entries.size() - 1);
        } catch (...) {
            m_entries.pop_back();
            throw;
        }
    }

    // The value of the key, or nullptr when the key is not present.
    const V *find(std::string_view key) const
    {
        const auto found = m_positions.find(Key(key));
        return found == m_positions.end() ? nullptr : &m_entries[found->second].second;
    }

    V *find(std::string_view key)
    {
        return const_cast<V *>(static_cast<const OrderedMap *>(this)->find(key));
    }

    bool contains(std::string_view key) const { return find(key) != nullptr; }

    std::size_t size() const { return m_entries.size(); }

    bool empty() const { return m_entries.empty(); }

    void clear()
    {
        m_entries.clear();
        m_positions.clear();
    }

    void reserve(std::size_t count)
    {
        m_entries.reserve(count);
        m_positions.reserve(count);
    }

    std::vector<std::string> keys() const
    {
        std::vector<std::string> result;
        result.reserve(m_entries.size());
        for (const auto &entry : m_entries)
            result.emplace_back(entry.first);
        return result;
    }

    // Entries in insertion order.
    typename std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }

    typename std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

    typename std::vector<Entry>::iterator begin() { return m_entries.begin(); }

    typename std::vector<Entry>::iterator end() { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    // Each key's position in m_entries.
    std::unordered_map<Key, std::size_t> m_positions;
};

} // namespace qv
