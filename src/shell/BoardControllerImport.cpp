// Bringing pictures onto the board: files and folders, pictures without a file, and the layout
// and camera that show what came in.
#include "shell/BoardController.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/BoardViewGeometry.h"
#include "shell/ImageImport.h"

#include <QSet>

namespace mosaro {

QPointF BoardController::visibleBoardCenter() const
{
    const QSizeF size = m_board ? m_board->bounds().size() : QSizeF();
    const BoardViewGeometry geometry = BoardViewGeometry::of(*m_scene, size);
    return geometry.boardPoint(geometry.viewCenter());
}

bool BoardController::addImage(
    const std::optional<ImageCodec::LoadedImage>& file, const QString& path, QPointF center)
{
    if (!file)
        return false;
    if (BoardItemPtr item = ImageImport::makeItem(*file, path, center)) {
        m_scene->items.push_back(std::move(item));
        return true;
    }
    return false;
}

bool BoardController::load(const QList<QUrl>& urls, bool notifyFailures)
{
    if (m_readingDocument || m_readingImport)
        return true;
    if (m_board)
        m_board->commitNoteEditing();
    if (m_boardLocked) {
        toast(QStringLiteral("Board is locked"));
        return true;
    }
    if (const std::optional<QUrl> document = ImageImport::firstSceneDocument(urls)) {
        // Nothing else of the list is imported; the edited mark goes only with a real open.
        if (confirmDiscard(/*keepMarkOnDiscard=*/true))
            open(*document);
        return true;
    }

    const QStringList paths = ImageImport::imagePaths(urls);
    // Large files are read while the window goes on drawing; nothing may open another board,
    // import or close the window meanwhile, so the scene is still this one when they are in.
    m_readingImport = true;
    const std::vector<std::optional<ImageCodec::LoadedImage>> files
        = ImageImport::readFilesWhileHandlingEvents(paths);
    m_readingImport = false;

    QSet<ItemID> before;
    for (const BoardItemPtr& item : m_scene->items)
        before.insert(item->id());
    const QPointF center = visibleBoardCenter();
    // Recorded only once something came in: an import that adds nothing keeps the redo list.
    SceneSnapshot previous = sceneSnapshot();

    int loaded = 0;
    int failures = 0;
    double offset = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (addImage(files[i], paths[i], center + QPointF(offset, offset))) {
            ++loaded;
            offset += ImageImport::cascadeStep;
        } else {
            ++failures;
        }
    }

    std::vector<BoardItemPtr> added;
    for (const BoardItemPtr& item : m_scene->items)
        if (!before.contains(item->id()))
            added.push_back(item);
    if (const std::optional<QRectF> block = arrangeItemsForWindow(added, center))
        fit(*block);

    if (loaded > 0) {
        recordUndo(HistoryEntry::scene(std::move(previous)));
        m_scene->selection.clear();
        for (const BoardItemPtr& item : added)
            m_scene->selection.insert(item->id());
        sceneDidChange();
        autoplayAnimated(added);
        revealInFocus(added);
        toast(ImageImport::loadedMessage(loaded));
    }
    if (failures > 0 && notifyFailures)
        toast(ImageImport::failureMessage(failures));
    return !paths.isEmpty();
}

void BoardController::add(const std::vector<ImageRef>& images)
{
    if (m_board)
        m_board->commitNoteEditing();
    if (m_boardLocked) {
        toast(QStringLiteral("Board is locked"));
        return;
    }
    const QPointF center = visibleBoardCenter();
    SceneSnapshot previous = sceneSnapshot();
    std::vector<BoardItemPtr> added;
    double offset = 0;
    for (const ImageRef& image : images) {
        BoardItemPtr item = ImageImport::makeItem(image, center + QPointF(offset, offset));
        if (!item)
            continue;
        m_scene->items.push_back(item);
        added.push_back(std::move(item));
        offset += ImageImport::cascadeStep;
    }
    if (added.empty())
        return;
    recordUndo(HistoryEntry::scene(std::move(previous)));
    if (const std::optional<QRectF> block = arrangeItemsForWindow(added, center))
        fit(*block);
    m_scene->selection.clear();
    for (const BoardItemPtr& item : added)
        m_scene->selection.insert(item->id());
    sceneDidChange();
    revealInFocus(added);
}

} // namespace mosaro
