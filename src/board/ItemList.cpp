/*
 * Keeps the items in a vector and finds them by id through a hash of positions that is built on
 * demand. Writes that can shift positions only mark the hash stale, and the next lookup rebuilds
 * it once, however many writes came before. Lookups are const yet may write the hash, so threads
 * sharing a list must not count on them being pure reads.
 */
#include "board/ItemList.h"

namespace mosaro {

ItemList::ItemList(std::vector<BoardItemPtr> items)
    : m_items(std::move(items))
{
}

ItemList::ItemList(std::initializer_list<BoardItemPtr> items)
    : m_items(items)
{
}

// The index is not copied; the new list builds its own at its first lookup.
ItemList::ItemList(const ItemList& other)
    : m_items(other.m_items)
{
}

ItemList& ItemList::operator=(const ItemList& other)
{
    if (this != &other) {
        m_items = other.m_items;
        invalidate();
    }
    return *this;
}

ItemList& ItemList::operator=(std::vector<BoardItemPtr> items)
{
    m_items = std::move(items);
    invalidate();
    return *this;
}

ItemList& ItemList::operator=(std::initializer_list<BoardItemPtr> items)
{
    m_items = items;
    invalidate();
    return *this;
}

// Appending shifts no other item, so a valid index is extended instead of dropped. The position is
// the size before the push, hence the order of the two steps. Null items are stored but never
// indexed.
void ItemList::push_back(BoardItemPtr item)
{
    // An id already present keeps its lower position: lookups take the lowest of duplicates.
    if (m_indexValid && item && !m_index.contains(item->id()))
        m_index.insert(item->id(), m_items.size());
    m_items.push_back(std::move(item));
}

void ItemList::pop_back()
{
    m_items.pop_back();
    invalidate();
}

void ItemList::insert(const_iterator at, BoardItemPtr item)
{
    m_items.insert(at, std::move(item));
    invalidate();
}

ItemList::const_iterator ItemList::erase(const_iterator at)
{
    invalidate();
    return m_items.erase(at);
}

void ItemList::clear()
{
    m_items.clear();
    m_index.clear();
    m_indexValid = true;
}

std::vector<BoardItemPtr> ItemList::take()
{
    // The index keeps its state for restore(). A lookup before then can rebuild it from the empty
    // list, and restore() with sameOrder would keep that empty index.
    std::vector<BoardItemPtr> items = std::move(m_items);
    m_items.clear();
    return items;
}

void ItemList::restore(std::vector<BoardItemPtr> items, bool sameOrder)
{
    m_items = std::move(items);
    if (!sameOrder)
        invalidate();
}

size_t ItemList::eraseIf(const std::function<bool(const BoardItemPtr&)>& pick)
{
    const size_t removed = std::erase_if(m_items, pick);
    if (removed)
        invalidate();
    return removed;
}

void ItemList::rebuildIndex() const
{
    m_index.clear();
    m_index.reserve(qsizetype(m_items.size()));
    // Going upwards and skipping known ids lets the lowest duplicate win: ids A, B, A give A
    // position 0.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] && !m_index.contains(m_items[i]->id()))
            m_index.insert(m_items[i]->id(), i);
    m_indexValid = true;
}

void ItemList::prepareIndex() const
{
    if (!m_indexValid)
        rebuildIndex();
}

std::optional<size_t> ItemList::indexOf(const ItemID& id) const
{
    if (!m_indexValid)
        rebuildIndex();
    auto found = m_index.constFind(id);
    if (found != m_index.cend() && *found < m_items.size() && m_items[*found]->id() == id)
        return *found;
    // A position that names another item means the index missed a write: trust a fresh one.
    if (found != m_index.cend()) {
        rebuildIndex();
        found = m_index.constFind(id);
        if (found != m_index.cend())
            return *found;
    }
    // An id missing from a valid index is reported absent without a rescan, so a write that adds
    // ids must extend or invalidate the index.
    return std::nullopt;
}

BoardItemPtr ItemList::find(const ItemID& id) const
{
    const std::optional<size_t> i = indexOf(id);
    return i ? m_items[*i] : nullptr;
}

} // namespace mosaro
