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
    const BoardViewGeometry geometry = BoardViewGeometry::of(m_document.scene(), size);
    return geometry.boardPoint(geometry.viewCenter());
}

bool BoardController::addImage(const ImageImport::FileRead& file, const QString& path, QPointF center)
{
    if (!file.loaded)
        return false;
    if (BoardItemPtr item = ImageImport::makeItem(*file.loaded, path, center)) {
        m_document.scene().items.push_back(std::move(item));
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
    const std::vector<ImageImport::FileRead> files = ImageImport::readFilesWhileHandlingEvents(paths);
    m_readingImport = false;

    QSet<ItemID> before;
    for (const BoardItemPtr& item : m_document.scene().items)
        before.insert(item->id());
    const QPointF center = visibleBoardCenter();

    int loaded = 0;
    QStringList undecodable;
    QStringList unreadable;
    std::vector<BoardItemPtr> added;
    // A step only once something came in: an import that adds nothing keeps the redo list.
    m_document.edit([&] {
        Scene& scene = m_document.scene();
        double offset = 0;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (addImage(files[i], paths[i], center + QPointF(offset, offset))) {
                ++loaded;
                offset += ImageImport::cascadeStep;
            } else {
                (files[i].failure == ImageCodec::LoadFailure::undecodable ? undecodable : unreadable)
                    .append(paths[i]);
            }
        }
        for (const BoardItemPtr& item : scene.items)
            if (!before.contains(item->id()))
                added.push_back(item);
        if (const std::optional<QRectF> block = arrangeItemsForWindow(added, center))
            fit(*block);
        if (loaded == 0)
            return false;
        scene.selection.clear();
        for (const BoardItemPtr& item : added)
            scene.selection.insert(item->id());
        return true;
    });

    if (loaded > 0) {
        autoplayAnimated(added);
        revealInFocus(added);
        toast(ImageImport::loadedMessage(loaded));
    }
    if (const qsizetype failures = undecodable.size() + unreadable.size(); failures > 0 && notifyFailures) {
        toast(ImageImport::failureMessage(int(failures)));
        // The count goes with the toast; which files, and why, stay up long enough to be read.
        showNotice(ImageImport::failureNotice(undecodable, unreadable));
    }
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
    std::vector<BoardItemPtr> added;
    const bool changed = m_document.edit([&] {
        Scene& scene = m_document.scene();
        double offset = 0;
        for (const ImageRef& image : images) {
            BoardItemPtr item = ImageImport::makeItem(image, center + QPointF(offset, offset));
            if (!item)
                continue;
            scene.items.push_back(item);
            added.push_back(std::move(item));
            offset += ImageImport::cascadeStep;
        }
        if (added.empty())
            return false;
        if (const std::optional<QRectF> block = arrangeItemsForWindow(added, center))
            fit(*block);
        scene.selection.clear();
        for (const BoardItemPtr& item : added)
            scene.selection.insert(item->id());
        return true;
    });
    if (changed)
        revealInFocus(added);
}

} // namespace mosaro
