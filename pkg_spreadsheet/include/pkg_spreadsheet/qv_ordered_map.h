#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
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
        if (m_slots.empty()) {
            rehash(16);
        }
        const std::size_t slot = findSlot(key);
        if (m_slots[slot] != 0) {
            m_entries[m_slots[slot] - 1].second = std::move(value);
            return;
        }
        m_entries.emplace_back(Key(key), std::move(value));
        m_slots[slot] = m_entries.size();
        if (m_entries.size() * 2 > m_slots.size()) {
            rehash(m_slots.size() * 2);
        }
    }

    // The value of the key, or nullptr when the key is not present.
    const V *find(std::string_view key) const
    {
        if (m_entries.empty()) {
            return nullptr;
        }
        const std::size_t slot = findSlot(key);
        return m_slots[slot] == 0 ? nullptr : &m_entries[m_slots[slot] - 1].second;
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
        m_slots.clear();
    }

    void reserve(std::size_t count)
    {
        m_entries.reserve(count);
        std::size_t slots = 16;
        while (slots < count * 2 + 2) {
            slots *= 2;
        }
        if (slots > m_slots.size()) {
            rehash(slots);
        }
    }

    std::vector<std::string> keys() const
    {
        std::vector<std::string> result;
        result.reserve(m_entries.size());
        for (const auto &entry : m_entries) {
            result.emplace_back(entry.first);
        }
        return result;
    }

    // Entries in insertion order.
    typename std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }

    typename std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

    typename std::vector<Entry>::iterator begin() { return m_entries.begin(); }

    typename std::vector<Entry>::iterator end() { return m_entries.end(); }

private:
    // Open addressing over entry positions plus one (0 marks a free slot), linear probing; the
    // table is at most half full. The slot that holds the key, or the free slot where it goes.
    std::size_t findSlot(std::string_view key) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = std::hash<std::string_view>()(key) & mask;
        while (m_slots[slot] != 0 && std::string_view(m_entries[m_slots[slot] - 1].first) != key) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    void rehash(std::size_t slots)
    {
        m_slots.assign(slots, 0);
        const std::size_t mask = slots - 1;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            std::size_t slot =
                std::hash<std::string_view>()(std::string_view(m_entries[i].first)) & mask;
            while (m_slots[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            m_slots[slot] = i + 1;
        }
    }

    std::vector<Entry> m_entries;
    std::vector<std::size_t> m_slots;
};

} // namespace qv
