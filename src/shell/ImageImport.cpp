#include "shell/ImageImport.h"

#include "platform/ImageSource.h"
#include "platform/TypeIdentifiers.h"
#include "platform/UsableFileName.h"
#include "platform/UsableFileNameCheck.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace mosaro::ImageImport {

namespace {

QString pathOf(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

QString plural(const QString& noun, int count)
{
    return count == 1 ? noun : noun + QLatin1Char('s');
}

QSizeF pixelSizeOf(const ImageRef& image)
{
    return QSizeF(std::max(1, image->width()), std::max(1, image->height()));
}

} // namespace

bool isImagePath(const QString& path)
{
    const std::optional<QString> identifier = TypeIdentifiers::forPath(path);
    return identifier && TypeIdentifiers::isReadableImage(*identifier);
}

bool isImage(const QUrl& url)
{
    return isImagePath(pathOf(url));
}

std::optional<QUrl> firstSceneDocument(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls)
        if (QFileInfo(pathOf(url)).suffix().toLower() == QLatin1String(sceneExtension))
            return url;
    return std::nullopt;
}

std::vector<ImportPath> imagePaths(const QList<QUrl>& urls)
{
    std::vector<ImportPath> paths;
    // One look at each folder tells every path in it whether its names can be used.
    UsableFileNameCheck names;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (info.isDir()) {
            // A folder read from a name that is not valid UTF-8 is another one; its files go for
            // that name's reason.
            const auto folderName = names.unusableName(path);
            // One level deep; a folder that cannot be listed reads as empty.
            for (const UsableFileName::ListedFile& entry : UsableFileName::filesIn(path)) {
                if (!isImagePath(entry.path))
                    continue;
                if (folderName)
                    paths.push_back({entry.path, false, UsableFileName::reason(*folderName)});
                else
                    paths.push_back({entry.path, entry.unusable, {}});
            }
        } else if (!info.exists() && names.namesUnusableFolder(path)) {
            // A folder that cannot be listed for its name is named, with why, beside its pictures.
            paths.push_back({path, false, UsableFileName::reason(info.fileName())});
        } else if (isImagePath(path)) {
            ImportPath file{path, false, {}};
            if (const auto name = names.unusableName(path)) {
                // Named with the others only where the name alone is at fault.
                if (name->sharedWithValidName || names.unusableName(info.path()))
                    file.refusal = UsableFileName::reason(*name);
                else
                    file.nameNotUtf8 = true;
            }
            paths.push_back(std::move(file));
        }
    }
    return paths;
}

namespace {

std::function<FileRead(const QString&)>& standInReader()
{
    static std::function<FileRead(const QString&)> reader;
    return reader;
}

} // namespace

FileRead readFile(const ImportPath& file)
{
    if (const auto& standIn = standInReader())
        return standIn(file.path);
    FileRead read;
    if (file.nameNotUtf8 || !file.refusal.isEmpty()) {
        read.nameNotUtf8 = file.nameNotUtf8;
        read.reason = file.refusal;
        return read;
    }
    read.loaded = ImageCodec::loadAnimated(file.path, &read.failure, RegularFile::Names::checked);
    return read;
}

void setFileReaderForTesting(std::function<FileRead(const QString& path)> reader)
{
    standInReader() = std::move(reader);
}

BoardItemPtr makeItem(const ImageCodec::LoadedImage& loaded, const QString& path, QPointF center)
{
    if (!loaded.image)
        return nullptr;
    BoardItemPtr item = BoardItem::make(ItemKind::image);
    item->setImage(loaded.image);
    item->setAnimation(loaded.animation);
    item->setOriginalData(loaded.data);
    item->setOriginalUTI(ImageCodec::uti(path));
    item->setSourcePath(path);
    item->setName(QFileInfo(path).fileName());
    item->setSize(pixelSizeOf(loaded.image));
    item->setCenter(center);
    item->setBilinear(true);
    return item;
}

BoardItemPtr makeItem(const ImageRef& image, QPointF center)
{
    if (!image)
        return nullptr;
    BoardItemPtr item = BoardItem::make(ItemKind::image);
    item->setImage(image);
    if (!image->holdsPixels()) {
        // Pasted bytes are kept like a file's, so the picture is drawn through the display tiers
        // and decoded off the main thread.
        item->setOriginalData(image->data());
        item->setOriginalUTI(
            TypeIdentifiers::forImageFormat(QString::fromLatin1(ImageSource::formatOf(image->data()))));
    }
    item->setName(QString::fromLatin1(pastedImageName));
    item->setSize(pixelSizeOf(image));
    item->setCenter(center);
    item->setBilinear(true);
    return item;
}

QString readingMessage(int read, int total)
{
    return QStringLiteral("Reading %1 of %2 %3\u2026")
        .arg(read)
        .arg(total)
        .arg(plural(QStringLiteral("picture"), total));
}

QString loadedMessage(int count)
{
    return QStringLiteral("Loaded %1 %2").arg(count).arg(plural(QStringLiteral("image"), count));
}

QString failureMessage(int count)
{
    return QStringLiteral("Could not open %1 %2").arg(count).arg(plural(QStringLiteral("file"), count));
}

namespace {

// "a.png", "a.png and b.png", "a.png, b.png and c.png", "a.png, b.png, c.png and 2 more".
QString namesOf(const QStringList& paths)
{
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(paths.size(), namedFailureLimit); ++i)
        names.append(QFileInfo(paths[i]).fileName());
    const qsizetype more = paths.size() - names.size();
    if (more > 0)
        return names.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(more);
    if (names.size() == 1)
        return names.first();
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

QString failureNotice(const QStringList& undecodable, const QStringList& unreadable,
    const QStringList& namesNotUtf8, const std::vector<RefusedFile>& refused)
{
    QStringList parts;
    if (!undecodable.isEmpty())
        parts.append(namesOf(undecodable) + QStringLiteral(" cannot be decoded"));
    if (!unreadable.isEmpty())
        parts.append(namesOf(unreadable) + QStringLiteral(" cannot be read"));
    // Each of these names is its own reason; told one by one they would fill the window.
    if (!namesNotUtf8.isEmpty())
        parts.append(namesOf(namesNotUtf8) + QStringLiteral(" cannot be read. ")
            + (namesNotUtf8.size() == 1 ? UsableFileName::reason(QFileInfo(namesNotUtf8.first()).fileName())
                                        : UsableFileName::reasonForSeveral()));
    // Files refused for one reason (the pictures of one folder whose name is not valid UTF-8)
    // are named together, with the reason once.
    QStringList reasons;
    for (const RefusedFile& file : refused)
        if (!reasons.contains(file.reason))
            reasons.append(file.reason);
    for (const QString& reason : reasons) {
        QStringList paths;
        for (const RefusedFile& file : refused)
            if (file.reason == reason)
                paths.append(file.path);
        parts.append(namesOf(paths) + QStringLiteral(" cannot be read. ") + reason);
    }
    return parts.join(QStringLiteral("  \u00B7  "));
}

} // namespace mosaro::ImageImport
