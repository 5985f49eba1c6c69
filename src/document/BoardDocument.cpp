#include "document/BoardDocument.h"

namespace mosaro {

BoardDocument::BoardDocument(BoardDocumentListener& listener)
    : m_listener(listener)
    , m_scene(std::make_shared<Scene>())
    , m_navigation(std::make_shared<FocusNavigation>())
{
}

bool BoardDocument::finishEdit(SceneSnapshot before, bool changed)
{
    if (!changed)
        return false;
    m_history.record(HistoryEntry::scene(std::move(before)));
    markEdited();
    m_listener.documentDidChange();
    return true;
}

void BoardDocument::beginEdit()
{
    m_openEdit = snapshot();
}

void BoardDocument::endEdit(bool changed)
{
    if (changed && m_openEdit)
        m_history.record(HistoryEntry::scene(std::move(*m_openEdit)));
    m_openEdit.reset();
}

void BoardDocument::contentDidChange()
{
    markEdited();
    m_listener.documentDidChange();
}

void BoardDocument::recordGridReorder(std::vector<ItemID> previousOrder)
{
    m_history.record(HistoryEntry::gridOrder(std::move(previousOrder)));
}

bool BoardDocument::undo()
{
    return m_history.undo([this](HistoryEntry&& entry) { return apply(std::move(entry)); });
}

bool BoardDocument::redo()
{
    return m_history.redo([this](HistoryEntry&& entry) { return apply(std::move(entry)); });
}

HistoryEntry BoardDocument::apply(HistoryEntry entry)
{
    if (entry.isGridOrder()) {
        // A grid order is how the Focus view is arranged, not board content: the unsaved mark
        // stays as it is.
        auto inverse = HistoryEntry::gridOrder(m_navigation->gridOrder);
        m_listener.documentDidRestoreGridOrder(entry.order());
        return inverse;
    }
    // The step's items go into the scene and the scene's into the inverse, so that undoing a
    // large edit costs what it changed, not a copy of every item. The scene object stays the same,
    // so the views that share it need no new scene.
    SceneSnapshot& step = entry.snapshot();
    auto inverse = HistoryEntry::scene(step.exchange(*m_scene, *m_navigation));
    markEdited();
    m_listener.documentDidRestore(step.focus);
    return inverse;
}

void BoardDocument::setFileURL(std::optional<QUrl> url)
{
    m_fileURL = std::move(url);
    m_listener.documentFileStateDidChange();
}

void BoardDocument::setDirty(bool dirty)
{
    if (dirty)
        ++m_editCount;
    m_isDirty = dirty;
    m_listener.documentFileStateDidChange();
}

void BoardDocument::markEdited()
{
    ++m_editCount;
    m_isDirty = true;
}

DocumentToSave BoardDocument::toSave(int64_t viewMode) const
{
    DocumentToSave written(*m_scene);
    written.document.viewMode = viewMode;
    if (m_navigation->currentID)
        written.document.focusCurrentID = *m_navigation->currentID;
    return written;
}

void BoardDocument::didSave(QUrl url, quint64 editsWritten)
{
    m_fileURL = std::move(url);
    // An edit made while the file was written is not in it, so the board stays edited.
    if (m_editCount == editsWritten)
        m_isDirty = false;
    m_listener.documentFileStateDidChange();
}

void BoardDocument::replaceScene(Scene scene, QUrl url)
{
    m_scene = std::make_shared<Scene>(std::move(scene));
    m_history.clear();
    m_openEdit.reset();
    m_fileURL = std::move(url);
    m_isDirty = false;
    m_listener.documentFileStateDidChange();
}

} // namespace mosaro
