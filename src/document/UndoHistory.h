#pragma once

#include "document/HistoryEntry.h"

#include <deque>
#include <functional>

namespace mosaro {

// Keeps the undo and redo lists of one board window. Recording a step is the only way the undo
// list grows; it drops the oldest step beyond the limit and empties the redo list, so the two
// lists together never hold more than the limit.
class UndoHistory
{
public:
    static constexpr int historyLimit = 60;

    // Applies one step to the window and returns the step that undoes that application. The step
    // is spent: it leaves the lists for good, so what it holds may go into the window.
    using Apply = std::function<HistoryEntry(HistoryEntry&&)>;

    void record(HistoryEntry entry);
    // Take the newest entry of one list, apply it and put its inverse onto the other list. An
    // empty list does nothing and reports false.
    bool undo(const Apply& apply);
    bool redo(const Apply& apply);
    void clear();

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    const std::deque<HistoryEntry>& undoStack() const { return m_undo; }
    const std::deque<HistoryEntry>& redoStack() const { return m_redo; }

private:
    static bool transfer(std::deque<HistoryEntry>& from, std::deque<HistoryEntry>& to, const Apply& apply);

    std::deque<HistoryEntry> m_undo;
    std::deque<HistoryEntry> m_redo;
};

} // namespace mosaro
