#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

// A map from text to V that keeps its keys in insertion order. Setting a key that is present
// replaces its value and leaves the key at its first position.
template<typename V>
class OrderedMap
{
public:
    using Entry = std::pair<std::string, V>;

    void set(const std::string &key, V value)
    {
        auto it = m_positions.find(key);
        if (it != m_positions.end()) {
            m_entries[it->second].second = std::move(value);
            return;
        }
        m_positions.emplace(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
    }

    // The value of the key, or nullptr when the key is not present.
    const V *find(const std::string &key) const
    {
        auto it = m_positions.find(key);
        return it == m_positions.end() ? nullptr : &m_entries[it->second].second;
    }

    V *find(const std::string &key)
    {
        auto it = m_positions.find(key);
        return it == m_positions.end() ? nullptr : &m_entries[it->second].second;
    }

    bool contains(const std::string &key) const { return m_positions.count(key) != 0; }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    void clear()
    {
        m_entries.clear();
        m_positions.clear();
    }

    std::vector<std::string> keys() const
    {
        std::vector<std::string> result;
        result.reserve(m_entries.size());
        for (const auto &entry : m_entries)
            result.push_back(entry.first);
        return result;
    }

    // Entries in insertion order.
    typename std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return m_entries.end(); }
    typename std::vector<Entry>::iterator begin() { return m_entries.begin(); }
    typename std::vector<Entry>::iterator end() { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_positions;
};

} // namespace qv
