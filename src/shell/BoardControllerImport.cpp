// Bringing pictures onto the board: files and folders, pictures without a file, and the layout
// and camera that show what came in.
#include "shell/BoardController.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/BoardViewGeometry.h"
#include "platform/CheckMode.h"
#include "platform/NestedEventLoop.h"
#include "platform/ProgressWait.h"
#include "shell/ImageImport.h"
#include "shell/MosaroWindow.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <algorithm>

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

bool BoardController::load(const QList<QUrl>& urls, bool notifyFailures, std::vector<ImageRef> otherwise)
{
    if (m_readingDocument)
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

    std::vector<ImageImport::ImportPath> paths = ImageImport::imagePaths(urls);
    if (paths.empty())
        return false;
    PendingImport import;
    import.notifyFailures = notifyFailures;
    import.otherwise = std::move(otherwise);
    std::function<void()> progressed = [self = QPointer<BoardController>(this)] {
        if (self)
            self->importProgressed();
    };
    import.reading = std::make_unique<ImportReading>(std::move(paths), std::move(progressed));
    m_imports.push_back(std::move(import));
    if (!m_importProgressTimer.isActive())
        m_importProgressTimer.start(importProgressIntervalMs);
    if (CheckMode::isActive() || importsWaitedForTesting)
        finishImports();
    return true;
}

void BoardController::finishImports()
{
    for (size_t i = 0; i < m_imports.size(); ++i)
        m_imports[i].reading->waitUntilRead();
    landImports();
}

void BoardController::importProgressed()
{
    if (!m_imports.empty() && m_imports.front().reading->isRead())
        landImports();
}

void BoardController::showImportProgress()
{
    int read = 0;
    int total = 0;
    bool slow = false;
    for (const PendingImport& import : m_imports) {
        if (import.reading->isRead())
            continue;
        read += import.reading->readCount();
        total += int(import.reading->paths().size());
        slow = slow || import.reading->elapsedMs() >= importProgressDelayMs;
    }
    if (slow)
        toast(ImageImport::readingMessage(read, total));
    // Imports read but held back by something without an end of its own to call back from (a
    // popup menu) are tried again on every tick.
    landImports();
}

bool BoardController::importsCanLand() const
{
    // An alert, a panel or a document being read asks about, or works on, the board as it is; a
    // popup menu acts on the selection it was opened over.
    if (NestedEventLoop::depth() > 0 || QApplication::activePopupWidget())
        return false;
    // A gesture, a note edit or a held arrow key is one undo step from its start to its end; the
    // import's own step comes after it.
    return !m_document.editIsOpen() && !m_nudgeActive && !(m_board && m_board->noteEditingActive());
}

void BoardController::landImports()
{
    while (!m_imports.empty() && m_imports.front().reading->isRead()) {
        if (!importsCanLand()) {
            // Edits and held keys call again when they end; nested loops are waited out here.
            if (NestedEventLoop::depth() > 0)
                NestedEventLoop::whenNoneRuns([self = QPointer<BoardController>(this)] {
                    if (self)
                        self->landImports();
                });
            return;
        }
        PendingImport import = std::move(m_imports.front());
        m_imports.pop_front();
        land(std::move(import));
    }
    if (m_imports.empty())
        m_importProgressTimer.stop();
}

void BoardController::cancelImports()
{
    m_imports.clear();
    m_importProgressTimer.stop();
}

bool BoardController::bringInImports()
{
    if (m_imports.empty())
        return true;
    ProgressWait wait;
    wait.title = QStringLiteral("Saving");
    wait.finished = [this] {
        return std::all_of(m_imports.begin(), m_imports.end(),
            [](const PendingImport& import) { return import.reading->isRead(); });
    };
    wait.progress = [this] {
        ProgressWait::Progress progress;
        for (const PendingImport& import : m_imports) {
            progress.done += import.reading->readCount();
            progress.total += int(import.reading->paths().size());
        }
        progress.text = ImageImport::readingMessage(progress.done, progress.total);
        return progress;
    };
    // The window is being saved: nothing else opens, saves or closes it meanwhile.
    m_savingDocument = true;
    const bool read = wait.run(m_window.get());
    m_savingDocument = false;
    if (!read)
        return false;
    // In now, whatever else is under way: the board is saved and goes next.
    while (!m_imports.empty()) {
        PendingImport import = std::move(m_imports.front());
        m_imports.pop_front();
        land(std::move(import));
    }
    m_importProgressTimer.stop();
    return true;
}

void BoardController::land(PendingImport import)
{
    // The pictures were asked for before any lock that came while they were read (an import on a
    // locked board is refused as it is asked for): had the reading been instant, they would be on
    // the board already, so they come in. A locked board selects nothing.
    const QStringList& paths = import.reading->paths();
    const std::vector<ImageImport::FileRead>& files = import.reading->files();

    QSet<ItemID> before;
    for (const BoardItemPtr& item : m_document.scene().items)
        before.insert(item->id());
    const QPointF center = visibleBoardCenter();

    int loaded = 0;
    QStringList undecodable;
    QStringList unreadable;
    QStringList namesNotUtf8;
    std::vector<ImageImport::RefusedFile> refused;
    std::vector<BoardItemPtr> added;
    // A step only once something came in: an import that adds nothing keeps the redo list.
    m_document.edit([&] {
        Scene& scene = m_document.scene();
        double offset = 0;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (addImage(files[size_t(i)], paths[i], center + QPointF(offset, offset))) {
                ++loaded;
                offset += ImageImport::cascadeStep;
            } else if (const ImageImport::FileRead& file = files[size_t(i)]; file.nameNotUtf8) {
                namesNotUtf8.append(paths[i]);
            } else if (!file.reason.isEmpty()) {
                refused.push_back({paths[i], file.reason});
            } else {
                (file.failure == ImageCodec::LoadFailure::undecodable ? undecodable : unreadable)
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
        selectAdded(added);
        return true;
    });

    if (loaded > 0) {
        autoplayAnimated(added);
        revealInFocus(added);
        toast(ImageImport::loadedMessage(loaded));
    }
    if (const qsizetype failures
        = undecodable.size() + unreadable.size() + namesNotUtf8.size() + qsizetype(refused.size());
        failures > 0 && import.notifyFailures) {
        toast(ImageImport::failureMessage(int(failures)));
        // The count goes with the toast; which files, and why, stay up long enough to be read.
        showNotice(ImageImport::failureNotice(undecodable, unreadable, namesNotUtf8, refused));
    }
    if (loaded == 0 && !import.otherwise.empty())
        place(import.otherwise);
}

void BoardController::selectAdded(const std::vector<BoardItemPtr>& added)
{
    Scene& scene = m_document.scene();
    scene.selection.clear();
    if (!m_boardLocked)
        for (const BoardItemPtr& item : added)
            scene.selection.insert(item->id());
}

void BoardController::add(const std::vector<ImageRef>& images)
{
    if (m_board)
        m_board->commitNoteEditing();
    if (m_boardLocked) {
        toast(QStringLiteral("Board is locked"));
        return;
    }
    place(images);
}

void BoardController::place(const std::vector<ImageRef>& images)
{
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
        selectAdded(added);
        return true;
    });
    if (changed)
        revealInFocus(added);
}

} // namespace mosaro
