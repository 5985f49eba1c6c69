/*
 * Checks that a picture dragged out of a web browser lands on the board as exactly one image. Both
 * drops put a URL list on a named pasteboard, add the picture as TIFF where one can be written,
 * and hand the pasteboard to the controller. The URLs are chosen to yield no picture themselves,
 * so the image has to come from the bytes. Each drop is undone afterwards, which takes its image
 * off the board again.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "platform/Pasteboard.h"
#include "selfcheck/SafeFileWrite.h"
#include "selfcheck/UITest.h"
#include "selfcheck/UITestFiles.h"
#include "shell/BoardController.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace mosaro::InteractionGroups {

namespace {

// Never contacted: a drop from a web page names where its picture came from.
const QUrl webImageURL(QStringLiteral("https://images.example.com/image"));
// A local URL meant to lead to no file, so the drop mixes a web address with an unreadable path.
const QUrl missingFileURL(QStringLiteral("file:///tmp/board-web-drop-missing.png"));

// The picture as TIFF, as a web browser offers a dragged image; nothing without a TIFF writer.
std::optional<QByteArray> tiffRepresentation(const QByteArray& png)
{
    const QImage image = QImage::fromData(png);
    if (image.isNull())
        return std::nullopt;
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name to derive it from.
    QImageWriter writer(&buffer, "tiff");
    if (!writer.write(image) || tiff.isEmpty())
        return std::nullopt;
    return tiff;
}

} // namespace

void webImageDrop(InteractionContext& context)
{
    BoardController& controller = context.controller;
    const auto scene = [&]() -> Scene& { return context.scene(); };

    // Without a sample that decodes here there is nothing to drop, so the group ends with no check
    // recorded.
    const auto png = UITest::sampleImage(0);
    if (!png || !Pasteboard::decodeImage(*png))
        return;
    const std::optional<QByteArray> tiff = tiffRepresentation(*png);
    // Appends the TIFF after the representations passed in, so the URL list stays first.
    const auto withPicture = [&](std::vector<Pasteboard::Representation> representations) {
        if (tiff)
            representations.emplace_back(QString::fromLatin1(Pasteboard::tiffType), *tiff);
        return representations;
    };

    const auto webDrop = Pasteboard::named(QStringLiteral("board-web-drop-test"));
    webDrop->setContents(withPicture({{QString::fromLatin1(Pasteboard::urlListType),
        Pasteboard::uriList({webImageURL, missingFileURL})}}));
    // Taken just before the drop: two URLs and one picture must add one item, so 5 items become 6,
    // not 7 or 8.
    size_t count = scene().items.size();
    const bool webAccepted = controller.acceptDrop(*webDrop, QPointF(0, 0));
    context.check([&] { return webAccepted; }, QStringLiteral("web image drop is accepted"));
    context.check([&] { return scene().items.size() == count + 1; },
        QStringLiteral("web image drop adds the dragged image"));
    controller.execute(QStringLiteral("undo"));

    // A browser's cached copy can carry an image name without being a picture.
    const QString cachePath = UITestFiles::samplePath(QStringLiteral("board-web-cache.png"));
    SafeFileWrite::replaceFile(cachePath, QByteArrayLiteral("not an image"));
    const auto cacheDrop = Pasteboard::named(QStringLiteral("board-web-cache-drop"));
    cacheDrop->setContents(withPicture({{QString::fromLatin1(Pasteboard::urlListType),
        Pasteboard::uriList({QUrl::fromLocalFile(cachePath)})}}));
    // Counted afresh, so this check does not depend on what the undo above left.
    count = scene().items.size();
    const bool cacheAccepted = controller.acceptDrop(*cacheDrop, QPointF(0, 0));
    context.check([&] { return cacheAccepted; }, QStringLiteral("web cache drop is accepted"));
    context.check([&] { return scene().items.size() == count + 1; },
        QStringLiteral("web cache drop falls back to the image bytes"));
    context.check(
        [&] { return controller.toastMessageForTesting() != QStringLiteral("Could not open 1 file"); },
        QStringLiteral("web cache drop does not report a file error"));
    controller.execute(QStringLiteral("undo"));
    QFile::remove(cachePath);
}

} // namespace mosaro::InteractionGroups
