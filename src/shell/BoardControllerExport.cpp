/*
 * Exports the board in two ways: one renders notes and images into a single picture file, the
 * other writes the original data of images into a chosen folder. Commands arrive by id through
 * runWindowCommand. Both exports collect their items before a dialog opens, start it in the folder
 * exportStartFolder finds, and store the folder used in one session-wide value that later calls
 * read back. The board export stops at its first error, while the image export carries on past a
 * failed image and reports all failures together at the end.
 */
#include "shell/BoardController.h"

#include "board/BoardExport.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Alert.h"
#include "platform/AtomicFileWrite.h"
#include "platform/FilePanel.h"
#include "platform/SavePanel.h"
#include "shell/BoardExportOptionsView.h"
#include "shell/MosaroWindow.h"
#include "stores/AppSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace mosaro {

namespace {

bool isPictureItem(const BoardItemPtr& item)
{
    return item->kind() == ItemKind::image || item->kind() == ItemKind::note;
}

bool isImageItem(const BoardItemPtr& item)
{
    return item->kind() == ItemKind::image;
}

// The order of the input is kept. The predicate is a plain function pointer, so a lambda with
// captures cannot be passed.
std::vector<BoardItemPtr> itemsWhere(
    const std::vector<BoardItemPtr>& items, bool (*keep)(const BoardItemPtr&))
{
    std::vector<BoardItemPtr> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept), keep);
    return kept;
}

QString nameFilter(ExportImageFormat format)
{
    return ExportFormats::title(format) + QStringLiteral(" image (*.") + ExportFormats::fileExtension(format)
        + QLatin1Char(')');
}

// A file name without its last extension; a name that is all extension stays whole.
QString withoutExtension(const QString& name)
{
    // Cuts at the last dot only: "a.b.png" gives "a.b", while ".png" has its dot at 0 and is
    // returned unchanged.
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot > 0 ? name.left(dot) : name;
}

// The folder of the last export of any window in this session.
QString& lastExportFolder()
{
    // A function-local static shared by all controllers. It is returned by reference so that the
    // exports can assign to it, and it is empty until the first one does.
    static QString folder;
    return folder;
}

QString counted(qsizetype count, const QString& noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

bool BoardController::confirmReplacing(const QString& path)
{
    Alert replace;
    replace.message
        = QStringLiteral("“%1” already exists. Do you want to replace it?").arg(QFileInfo(path).fileName());
    replace.informativeText = QStringLiteral("Replacing it will overwrite its current contents.");
    replace.buttons = {QStringLiteral("Replace"), QStringLiteral("Cancel")};
    replace.defaultButton = 1;
    return runAlertCenteredOverBoard(replace) == Alert::firstButton;
}

// True means the id was recognised, not that the command succeeded: an export the user cancels
// still returns true. False leaves the id for the caller to deal with.
bool BoardController::runWindowCommand(const QString& id)
{
    if (id == "exportBoard")
        exportBoardAsImage();
    else if (id == "exportImages")
        exportImages();
    else if (id == "clickThrough")
        toggleClickThrough();
    else if (id == "settings")
        showSettings();
    else if (id == "about")
        showAbout();
    else
        return false;
    return true;
}

// Tries the document's own folder, then the last export folder, then Pictures, and falls back to
// home. Each of the first three must still exist as a directory, since a remembered folder may
// have been deleted or unmounted since.
QString BoardController::exportStartFolder() const
{
    if (const std::optional<QUrl>& fileURL = m_document.fileURL(); fileURL && fileURL->isLocalFile()) {
        const QString folder = QFileInfo(fileURL->toLocalFile()).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    if (!lastExportFolder().isEmpty() && QFileInfo(lastExportFolder()).isDir())
        return lastExportFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

QString BoardController::failureSummary(const QStringList& lines)
{
    // mid() returns the whole list when it is shorter than the limit, so the closing line appears
    // only when something was cut. Three lines over the limit end with "… and 3 more."
    QString summary = lines.mid(0, maxFailureLines).join(QLatin1Char('\n'));
    if (lines.size() > maxFailureLines)
        summary += QStringLiteral("\n\u2026 and ") + QString::number(lines.size() - maxFailureLines)
            + QStringLiteral(" more.");
    return summary;
}

void BoardController::exportBoardAsImage()
{
    // Must come before the items are collected, so that a note still being edited is committed
    // first.
    if (m_board)
        m_board->commitNoteEditing();
    const auto exportable = itemsWhere(m_document.scene().items, isPictureItem);
    if (exportable.empty()) {
        toast(QStringLiteral("Nothing to export"));
        return;
    }
    const auto selected = itemsWhere(activeItems(), isPictureItem);

    const ExportImageFormat remembered = AppSettings::shared().exportFormat();
    // Owned here and declared before the panel, so it is destroyed after it. The panel gets a raw
    // pointer, and options() is still read once run() has returned.
    auto optionsView = std::make_unique<BoardExportOptionsView>(int(selected.size()), remembered);
    SavePanel panel(m_window.get());
    panel.setTitle(QStringLiteral("Export Board"));
    panel.setDirectory(exportStartFolder());
    panel.setAccessoryView(optionsView.get());
    panel.setNameFilter(nameFilter(remembered));
    panel.setDefaultSuffix(ExportFormats::fileExtension(remembered));
    const std::optional<QUrl>& fileURL = m_document.fileURL();
    const QString base = fileURL ? withoutExtension(fileURL->fileName()) : QStringLiteral("Untitled");
    panel.setNameFieldStringValue(
        base + QStringLiteral(" Board.") + ExportFormats::fileExtension(remembered));

    // The callback is stored in the options view, which outlives the panel, so it holds a guarded
    // pointer that becomes null when the panel is destroyed.
    QPointer<SavePanel> weakPanel(&panel);
    optionsView->onFormatChange = [weakPanel](ExportImageFormat format) {
        // Remembered at once, even when the panel is then cancelled.
        AppSettings::shared().setExportFormat(format);
        if (!weakPanel)
            return;
        weakPanel->setNameFilter(nameFilter(format));
        weakPanel->setDefaultSuffix(ExportFormats::fileExtension(format));
        QString stem = withoutExtension(weakPanel->nameFieldStringValue());
        if (stem.isEmpty())
            stem = QStringLiteral("Untitled Board");
        weakPanel->setNameFieldStringValue(stem + QLatin1Char('.') + ExportFormats::fileExtension(format));
    };

    const std::optional<QUrl> url = panel.run();
    if (!url || !url->isLocalFile())
        return;
    const BoardExportOptions options = optionsView->options();
    // Only a selection-only export can be empty here, because exportable was checked before the
    // panel opened.
    const auto items = options.selectionOnly ? selected : exportable;
    if (items.empty()) {
        toast(QStringLiteral("Nothing selected"));
        return;
    }

    QRectF area;
    double scale = options.scale;
    if (options.scope == BoardExportScope::currentView) {
        if (!m_board)
            return;
        // All four corners are mapped and their extremes taken, because a flipped board can map
        // the left edge of the view to the larger x. Building the rectangle from two mapped
        // corners could then give a negative width.
        const QRectF view = m_board->bounds();
        const QPointF corners[] = {view.topLeft(), view.topRight(), view.bottomLeft(), view.bottomRight()};
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (int i = 0; i < 4; ++i) {
            const QPointF p = m_board->boardPoint(corners[i]);
            minX = i == 0 ? p.x() : std::min(minX, p.x());
            maxX = i == 0 ? p.x() : std::max(maxX, p.x());
            minY = i == 0 ? p.y() : std::min(minY, p.y());
            maxY = i == 0 ? p.y() : std::max(maxY, p.y());
        }
        area = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
        if (area.width() <= 1 || area.height() <= 1)
            return;
        // The area is in board units, so zoom has to be multiplied in to keep the on-screen size:
        // a view 800 wide at zoom 2 covers 400 units, and at export scale 1 the factor 2 brings it
        // back to 800. The floor of 0.01 keeps the factor above zero.
        scale = options.scale * std::max(0.01, m_document.scene().camera.zoom);
    } else {
        const auto united = Scene::bounds(items);
        if (!united)
            return;
        area = united->adjusted(-exportMargin, -exportMargin, exportMargin, exportMargin);
    }

    const auto fill
        = ExportBackgrounds::color(options.background, m_document.scene().background, options.format);
    // Returns void, so "return failed(...)" shows the alert and leaves the export in one
    // statement.
    auto failed = [this](const Error& error) {
        Alert alert;
        alert.style = Alert::Style::warning;
        alert.message = QStringLiteral("Export failed");
        alert.informativeText = error.message;
        alert.runApplicationModal(m_window.get());
    };
    Result<ImageRef> picture = BoardExport::render(items, area, fill, scale);
    if (!picture)
        return failed(picture.error());
    ImageRef image = *picture;
    // Only the current view is mirrored to match the screen; an export of the whole board or the
    // selection stays unflipped even on a flipped board.
    if (options.scope == BoardExportScope::currentView && m_document.scene().boardFlipped) {
        Result<ImageRef> mirrored = BoardExport::mirroredHorizontally(image);
        if (!mirrored)
            return failed(mirrored.error());
        image = *mirrored;
    }

    QFileInfo target(url->toLocalFile());
    const QString extension = ExportFormats::fileExtension(options.format);
    // The comparison ignores case, so "Plan.PNG" is kept for a png export. With another format
    // chosen only the last suffix is replaced: "Plan.v2.png" becomes "Plan.v2" plus the new
    // extension.
    if (target.suffix().toLower() != extension) {
        // The file type follows the chosen format, whatever extension was typed.
        const QString stem = target.suffix().isEmpty() ? target.fileName() : target.completeBaseName();
        target = QFileInfo(target.dir(), stem + QLatin1Char('.') + extension);
        // The panel asked about the name it returned, not about this one.
        if (target.exists() && !confirmReplacing(target.filePath()))
            return;
    }
    // A value returned here is the error. The folder is remembered only after the write succeeds,
    // unlike in exportImages, which stores it as soon as it is chosen.
    if (auto error = BoardExport::write(image, target.filePath(), options.format))
        return failed(*error);
    lastExportFolder() = target.absolutePath();
    toast(QStringLiteral("Exported ") + target.fileName());
}

void BoardController::exportImages()
{
    const auto images = itemsWhere(m_document.scene().items, isImageItem);
    if (images.empty()) {
        toast(QStringLiteral("Nothing to export"));
        return;
    }
    auto items = itemsWhere(activeItems(), isImageItem);
    // With no image selected, including when only notes are, all images on the board are exported.
    if (items.empty())
        items = images;

    FilePanel::FolderRequest request;
    request.prompt = QStringLiteral("Export");
    request.message = QStringLiteral("Choose a folder for ")
        + counted(qsizetype(items.size()), QStringLiteral("image")) + QLatin1Char('.');
    request.directory = exportStartFolder();
    const std::optional<QUrl> folderURL = FilePanel::runChooseFolder(request, m_window.get());
    if (!folderURL || !folderURL->isLocalFile())
        return;
    const QString folder = folderURL->toLocalFile();
    lastExportFolder() = folder;

    // Lives outside the loop so that each uniqueFileName call gets the same set, letting two items
    // with the same name be told apart. The loop itself adds nothing to it.
    QSet<QString> used;
    QStringList failures;
    int exported = 0;
    for (const auto& item : items) {
        // An item without original data is listed by its own name, as no file name has been made
        // for it yet; a failed write is listed by file name with the reason.
        const auto file = BoardExport::originalData(*item);
        if (!file) {
            failures.append(item->name().isEmpty() ? QStringLiteral("An image") : item->name());
            continue;
        }
        const QString stem
            = BoardExport::sanitizedStem(item->name().isEmpty() ? QStringLiteral("Image") : item->name());
        const QString name = BoardExport::uniqueFileName(stem, file->fileExtension, folder, used);
        if (const auto failure = AtomicFileWrite::replace(QDir(folder).filePath(name), file->data)) {
            failures.append(name + QStringLiteral(": ") + failure->reason);
            continue;
        }
        ++exported;
    }

    if (failures.isEmpty()) {
        toast(QStringLiteral("Exported ") + counted(exported, QStringLiteral("image")));
        return;
    }
    Alert alert;
    alert.style = Alert::Style::warning;
    // Each item ends up either counted or in failures, so 5 images with 2 failures read "Exported
    // 3." followed by the two lines.
    if (exported > 0) {
        alert.message = QStringLiteral("Some images were not exported");
        alert.informativeText = QStringLiteral("Exported ") + QString::number(exported)
            + QStringLiteral(".\n") + failureSummary(failures);
    } else {
        alert.message = QStringLiteral("Export failed");
        alert.informativeText = failureSummary(failures);
    }
    alert.runApplicationModal(m_window.get());
}

} // namespace mosaro
