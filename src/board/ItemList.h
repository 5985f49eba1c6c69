#pragma once

#include "board/BoardItem.h"

#include <QHash>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace mosaro {

// A board's items in stacking order together with an index from id to position, so that finding
// an item by id costs the same on a board of twenty items as on one of twenty thousand. Reads look
// like a vector's; every write goes through a member that keeps the index right. The index is
// rebuilt lazily after a write that moves items around. Items never change their id while listed.
class ItemList
{
public:
    using value_type = BoardItemPtr;
    using const_iterator = std::vector<BoardItemPtr>::const_iterator;
    using const_reverse_iterator = std::vector<BoardItemPtr>::const_reverse_iterator;

    ItemList() = default;
    ItemList(std::vector<BoardItemPtr> items);
    ItemList(std::initializer_list<BoardItemPtr> items);
    ItemList(const ItemList& other);
    ItemList& operator=(const ItemList& other);
    // Moving takes the index along: a board of many items changes hands without a new one.
    ItemList(ItemList&& other) noexcept = default;
    ItemList& operator=(ItemList&& other) noexcept = default;
    ItemList& operator=(std::vector<BoardItemPtr> items);
    ItemList& operator=(std::initializer_list<BoardItemPtr> items);

    operator const std::vector<BoardItemPtr>&() const { return m_items; }
    const std::vector<BoardItemPtr>& vector() const { return m_items; }

    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const_iterator cbegin() const { return m_items.cbegin(); }
    const_iterator cend() const { return m_items.cend(); }
    const_reverse_iterator rbegin() const { return m_items.rbegin(); }
    const_reverse_iterator rend() const { return m_items.rend(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const BoardItemPtr& operator[](size_t i) const { return m_items[i]; }
    const BoardItemPtr& at(size_t i) const { return m_items.at(i); }
    const BoardItemPtr& front() const { return m_items.front(); }
    const BoardItemPtr& back() const { return m_items.back(); }

    void reserve(size_t n) { m_items.reserve(n); }
    void push_back(BoardItemPtr item);
    void pop_back();
    void insert(const_iterator at, BoardItemPtr item);
    const_iterator erase(const_iterator at);
    void clear();
    // Hands the items over without touching them, leaving the list empty until restore().
    std::vector<BoardItemPtr> take();
    // Fills the list again after take(); when `sameOrder` says these items have the ids of those
    // taken, at the same positions, the index made for those serves as it is.
    void restore(std::vector<BoardItemPtr> items, bool sameOrder);
    // Removes every item the predicate picks and returns how many went.
    size_t eraseIf(const std::function<bool(const BoardItemPtr&)>& pick);

    // Makes the index now, where the caller wants the time spent, rather than at the next lookup.
    void prepareIndex() const;
    // The position of the first item in stacking order with this id.
    std::optional<size_t> indexOf(const ItemID& id) const;
    BoardItemPtr find(const ItemID& id) const;

private:
    void invalidate() { m_indexValid = false; }
    void rebuildIndex() const;

    std::vector<BoardItemPtr> m_items;
    mutable QHash<ItemID, size_t> m_index;
    mutable bool m_indexValid = false;
};

} // namespace mosaro
