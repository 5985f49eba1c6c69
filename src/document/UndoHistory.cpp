#include "document/UndoHistory.h"

namespace mosaro {

void UndoHistory::record(HistoryEntry entry)
{
    m_undo.push_back(std::move(entry));
    while (m_undo.size() > size_t(historyLimit))
        m_undo.pop_front();
    m_redo.clear();
}

bool UndoHistory::undo(const Apply& apply)
{
    return transfer(m_undo, m_redo, apply);
}

bool UndoHistory::redo(const Apply& apply)
{
    return transfer(m_redo, m_undo, apply);
}

void UndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

bool UndoHistory::transfer(std::deque<HistoryEntry>& from, std::deque<HistoryEntry>& to, const Apply& apply)
{
    if (from.empty())
        return false;
    HistoryEntry entry = std::move(from.back());
    from.pop_back();
    // The inverse joins the other list without the limit: it only moves a step across, so the
    // total does not grow.
    to.push_back(apply(std::move(entry)));
    return true;
}

} // namespace mosaro
