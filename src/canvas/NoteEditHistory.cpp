/*
 * Keeps a linear list of note edits with a cursor: steps before the cursor can be undone, those
 * from it on can be redone. Recording merges continuous typing into the last step; undo and redo
 * move the cursor and return the edit for the caller to apply.
 */
#include "canvas/NoteEditHistory.h"

namespace mosaro {

namespace {

// Whether `next` continues `last` as typing does: letters typed on after the last letters,
// Backspace on before the last deletion, Delete on at the same place.
bool continues(NoteEdit& last, const NoteEdit& next)
{
    if (!last.typing || !next.typing)
        return false;
    // Typing "a" at 5 and then "b" at 6 leaves one step, "ab" at 5. Replacements, which both
    // remove and insert, never merge.
    if (last.removed.isEmpty() && next.removed.isEmpty() && !next.inserted.isEmpty()
        && next.position == last.position + last.inserted.size()) {
        last.inserted += next.inserted;
        return true;
    }
    if (last.inserted.isEmpty() && next.inserted.isEmpty() && !next.removed.isEmpty()) {
        // Backspace removing "c" at 2 and then "b" at 1 becomes "bc" at 1.
        if (next.position + next.removed.size() == last.position) {
            last.position = next.position;
            last.removed.prepend(next.removed);
            return true;
        }
        if (next.position == last.position) {
            last.removed += next.removed;
            return true;
        }
    }
    return false;
}

} // namespace

void NoteEditHistory::record(NoteEdit edit)
{
    // A new edit discards the undone steps, since they no longer fit the text.
    m_steps.resize(m_done);
    if (!m_sealed && !m_steps.empty() && continues(m_steps.back(), edit))
        return;
    m_sealed = false;
    m_steps.push_back(std::move(edit));
    if (m_steps.size() > maximumSteps)
        m_steps.erase(m_steps.begin());
    m_done = m_steps.size();
}

std::optional<NoteEdit> NoteEditHistory::undo()
{
    if (m_done == 0)
        return std::nullopt;
    // Sealing makes the next edit start its own step instead of growing one from before the undo.
    m_sealed = true;
    return m_steps[--m_done];
}

std::optional<NoteEdit> NoteEditHistory::redo()
{
    if (m_done >= m_steps.size())
        return std::nullopt;
    m_sealed = true;
    return m_steps[m_done++];
}

} // namespace mosaro
