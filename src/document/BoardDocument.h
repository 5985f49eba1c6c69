#pragma once

#include "board/DocumentToSave.h"
#include "board/FocusNavigation.h"
#include "board/Scene.h"
#include "document/BoardDocumentListener.h"
#include "document/SceneSnapshot.h"
#include "document/UndoHistory.h"

#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace mosaro {

// What one board window saves and undoes: the scene, the Focus navigation, the undo history, the
// file the board belongs to and its unsaved mark. Every change of the board goes through it as one
// transaction, so a step is recorded, the board marked unsaved and the listener told exactly once.
// The scene and the navigation are shared with the views that show them; opening a document puts
// a new scene in place, which the views must then be given.
class BoardDocument
{
public:
    explicit BoardDocument(BoardDocumentListener& listener);

    Scene& scene() { return *m_scene; }
    const Scene& scene() const { return *m_scene; }
    const std::shared_ptr<Scene>& sharedScene() const { return m_scene; }
    FocusNavigation& navigation() { return *m_navigation; }
    const FocusNavigation& navigation() const { return *m_navigation; }
    const std::shared_ptr<FocusNavigation>& sharedNavigation() const { return m_navigation; }

    // One undoable change: the board as it is is kept as a step, `change` runs, and the board is
    // marked unsaved and the listener told. A change that returns false reports that it changed
    // nothing: then no step is kept and nothing is marked or told. Returns whether it changed.
    template <typename Change> bool edit(Change&& change)
    {
        SceneSnapshot before = snapshot();
        bool changed = true;
        if constexpr (std::is_void_v<std::invoke_result_t<Change&>>)
            change();
        else
            changed = change();
        return finishEdit(std::move(before), changed);
    }

    // A gesture (a drag, a note edit): the board as it is when it begins is held, and recorded as
    // one step when it ends having changed something. The change itself is told apart, through
    // contentDidChange, by whoever made it. A second begin replaces the held board.
    void beginEdit();
    void endEdit(bool changed);
    bool editIsOpen() const { return m_openEdit.has_value(); }
    // The scene was changed in place under a step already recorded (a gesture's, a held key's
    // repeats) or that needs none: the board is marked unsaved and the listener told.
    void contentDidChange();
    // The Focus grid's order before a drag reordered it; the board itself stays saved or unsaved.
    void recordGridReorder(std::vector<ItemID> previousOrder);

    // Take back or redo the newest step; false when there is none. The board counts as edited.
    bool undo();
    bool redo();
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    size_t undoDepth() const { return m_history.undoStack().size(); }
    size_t redoDepth() const { return m_history.redoStack().size(); }

    // The file the next save writes without asking.
    const std::optional<QUrl>& fileURL() const { return m_fileURL; }
    void setFileURL(std::optional<QUrl> url);
    bool isDirty() const { return m_isDirty; }
    // Setting the mark counts as an edit, clearing it does not.
    void setDirty(bool dirty);
    // Counts the edits that set the unsaved mark, so a save can tell whether the board changed
    // while it was written.
    quint64 editCount() const { return m_editCount; }

    // The board as it is now, to be written on any thread, with the view mode it is shown in.
    DocumentToSave toSave(int64_t viewMode) const;
    // After a write of the board as it stood at `editsWritten` edits: the board belongs to `url`,
    // and is saved unless it was edited while it was written.
    void didSave(QUrl url, quint64 editsWritten);
    // An opened document in place of the board: a new scene, its file, no history, saved. The
    // navigation stays, for the Focus view to check against the new board.
    void replaceScene(Scene scene, QUrl url);

private:
    SceneSnapshot snapshot() const { return SceneSnapshot(*m_scene, *m_navigation); }
    bool finishEdit(SceneSnapshot before, bool changed);
    void markEdited();
    // Puts a step taken off one list back and returns its inverse; the step is spent.
    HistoryEntry apply(HistoryEntry entry);

    BoardDocumentListener& m_listener;
    std::shared_ptr<Scene> m_scene;
    std::shared_ptr<FocusNavigation> m_navigation;
    UndoHistory m_history;
    std::optional<SceneSnapshot> m_openEdit;
    std::optional<QUrl> m_fileURL;
    bool m_isDirty = false;
    quint64 m_editCount = 0;
};

} // namespace mosaro
