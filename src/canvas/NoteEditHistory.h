#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace mosaro {

// One change of a note's text while it is edited: `removed` taken out at `position` and
// `inserted` put there, with the selection (anchor and caret, positions in the text) before it.
struct NoteEdit
{
    qsizetype position = 0;
    QString removed;
    QString inserted;
    qsizetype anchorBefore = 0;
    qsizetype caretBefore = 0;
    // Typed letters and deletions one after another are taken back together.
    bool typing = false;
};

// The undo history of a note's text while it is edited. It records the note's own characters,
// so undo and redo give back exactly what was there, wherever the editor's document was showing.
class NoteEditHistory
{
public:
    // Steps kept at most; the oldest go first.
    static constexpr size_t maximumSteps = 1'000;

    // Records an edit that was made; a typing edit continuing the last one joins it. Drops what
    // could be redone.
    void record(NoteEdit edit);
    // The edit to take back, or none; it can then be redone.
    std::optional<NoteEdit> undo();
    // The edit to make again, or none.
    std::optional<NoteEdit> redo();
    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }

private:
    std::vector<NoteEdit> m_steps;
    size_t m_done = 0;
    // After an undo or a redo, the next edit starts a step of its own.
    bool m_sealed = false;
};

} // namespace mosaro
