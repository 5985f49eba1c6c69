#pragma once

#include <QtGlobal>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace mosaro {

// A thread-safe least-recently-used cache bounded by a total cost and, optionally, a number of
// entries. Inserting past either limit evicts the least recently used entries; an entry whose
// cost alone exceeds the total limit is not stored. Any owner may empty it at any time, so a
// lookup may always miss.
template <typename Key, typename Value, typename Hash = std::hash<Key>> class CostCache
{
public:
    CostCache(qint64 totalCostLimit, qint64 countLimit = 0)
        : m_totalCostLimit(totalCostLimit)
        , m_countLimit(countLimit)
    {
    }

    std::optional<Value> object(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_index.find(key);
        if (it == m_index.end())
            return std::nullopt;
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return it->second->value;
    }

    // Stores the value (replacing an entry under the same key); false when its cost is over the
    // whole limit and it was not stored.
    bool setObject(const Key& key, Value value, qint64 cost)
    {
        std::lock_guard lock(m_mutex);
        eraseLocked(key);
        if (cost > m_totalCostLimit)
            return false;
        m_entries.push_front(Entry{key, std::move(value), cost});
        m_index.emplace(key, m_entries.begin());
        m_totalCost += cost;
        while (!m_entries.empty()
            && (m_totalCost > m_totalCostLimit
                || (m_countLimit > 0 && qint64(m_entries.size()) > m_countLimit)))
            eraseLocked(m_entries.back().key);
        return true;
    }

    void removeObject(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        eraseLocked(key);
    }

    void removeAllObjects()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_index.clear();
        m_totalCost = 0;
    }

    qint64 totalCost() const
    {
        std::lock_guard lock(m_mutex);
        return m_totalCost;
    }

    qint64 count() const
    {
        std::lock_guard lock(m_mutex);
        return qint64(m_entries.size());
    }

    qint64 totalCostLimit() const { return m_totalCostLimit; }
    qint64 countLimit() const { return m_countLimit; }

private:
    struct Entry
    {
        Key key;
        Value value;
        qint64 cost;
    };

    void eraseLocked(const Key& key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return;
        m_totalCost -= it->second->cost;
        m_entries.erase(it->second);
        m_index.erase(it);
    }

    const qint64 m_totalCostLimit;
    const qint64 m_countLimit;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> m_index;
    qint64 m_totalCost = 0;
};

} // namespace mosaro
