/*
 * Exercises board export on the shared reference scene and its render: scale, transparency,
 * mirroring, one file per format, the size limit, original image data and file names. The render
 * must be present before this group runs, and the run sees to that by ending when the reference
 * scene cannot be rendered. An export that fails records its error text, and the remaining checks
 * go on. The last step encodes the render as a PNG for a fixed path.
 */
#include "selfcheck/SelfTestGroups.h"

#include "board/BoardExport.h"
#include "board/BoardExportOptions.h"
#include "board/ImageCodec.h"
#include "selfcheck/SafeFileWrite.h"
#include "selfcheck/SelfTestContext.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QUuid>
#include <cmath>

namespace mosaro::SelfTestGroups {

namespace {

// The UUID gives each call a name of its own, so repeated or simultaneous runs do not meet each
// other's files in the shared folder.
QString withFreshUUID(const QString& prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// An error as a failure record shows it.
QString describe(const Error& error)
{
    // Without a message, domain "d" and code 5 read "d error 5".
    if (!error.message.isEmpty())
        return error.message;
    return error.domain + QStringLiteral(" error ") + QString::number(error.code);
}

} // namespace

void checkExport(SelfTestContext& context)
{
    SelfTestLog& log = context.log;
    const Scene& scene = context.scene;
    const QRectF& rect = context.exportRect;
    const ImageRef& reference = context.referenceRender;

    log.check(BoardExportOptions().format == ExportImageFormat::jpeg,
        QStringLiteral("board export defaults to jpeg"));

    if (const auto scaled = BoardExport::render(scene.items, rect, scene.background, 2); !scaled) {
        log.record(QStringLiteral("export render scale: ") + describe(scaled.error()));
    } else {
        const ImageRef& image = scaled.value();
        // The scale is applied before rounding up. A width of 100.3 at scale 2 gives 200.6 and so
        // 201 pixels, where rounding first would give 202.
        log.check(image && image->width() == int(std::ceil(2 * rect.width()))
                && image->height() == int(std::ceil(2 * rect.height())),
            QStringLiteral("export render honours scale"));
    }

    // No background is passed, so the corner pixel must stay clear. This relies on no item
    // covering the top-left corner of the export rectangle. An alpha below 0.01 allows at most 2
    // of 255.
    if (const auto clear = BoardExport::render(scene.items, rect, std::nullopt); !clear) {
        log.record(QStringLiteral("transparent export: ") + describe(clear.error()));
    } else {
        const QImage pixels = clear.value() ? clear.value()->pixels() : QImage();
        if (pixels.isNull())
            log.record(QStringLiteral("transparent export bitmap"));
        else
            log.check(
                pixels.pixelColor(0, 0).alphaF() < 0.01, QStringLiteral("transparent export keeps alpha"));
    }

    if (const auto mirrored = BoardExport::mirroredHorizontally(reference); !mirrored) {
        log.record(QStringLiteral("mirror export: ") + describe(mirrored.error()));
    } else {
        const ImageRef& image = mirrored.value();
        log.check(image && image->size() == reference->size(), QStringLiteral("mirrored export keeps size"));
    }

    // A format added to the list is covered here without further change, and one that fails does
    // not keep the others from being tried.
    for (const ExportImageFormat format : ExportFormats::allCases) {
        const QString name = QStringLiteral("export writes ") + ExportFormats::title(format);
        const QString path = withFreshUUID(QStringLiteral("/tmp/mosaro_export_")) + u'.'
            + ExportFormats::fileExtension(format);
        // The call returns an error when it fails, so an empty result means that the file was
        // written.
        if (const auto failure = BoardExport::write(reference, path, format)) {
            log.record(name + QStringLiteral(": ") + describe(*failure));
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            log.record(name + QStringLiteral(": ") + file.errorString());
            continue;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        // The file only has to decode. Its pixels are not compared with the reference, since a
        // lossy format such as JPEG does not give the same ones back.
        log.check(ImageCodec::decode(bytes) != nullptr, name);
        QFile::remove(path);
    }

    // Twice the largest side in both directions: refused before any bitmap is made.
    const double side = BoardExport::maxSide;
    // The outcome is turned round here: a rendered picture is the failure and an error is the
    // pass.
    if (BoardExport::render({}, QRectF(0, 0, side, side), std::nullopt, 2))
        log.record(QStringLiteral("export pixel budget not enforced"));
    else
        log.print(QStringLiteral("PASS  export pixel budget enforced"));

    // The first item of the scene, the arrow, was never imported from a file.
    const auto original
        = scene.items.empty() ? std::nullopt : BoardExport::originalData(*scene.items.front());
    // With no file data to return, the export has to encode the item's picture itself. Decoding
    // the result shows that the bytes are a real image and not just named as one.
    if (!original)
        log.record(QStringLiteral("image export fallback"));
    else
        log.check(
            original->fileExtension == QStringLiteral("png") && ImageCodec::decode(original->data) != nullptr,
            QStringLiteral("image export falls back to png"));

    // A scratch folder of our own (mode 0700); it is removed only when this run made it.
    const QString folder = withFreshUUID(QStringLiteral("/tmp/mosaro_export_test_"));
    const bool madeFolder = QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSet<QString> used;
    const QString first
        = BoardExport::uniqueFileName(QStringLiteral("shot"), QStringLiteral("png"), folder, used);
    // No file is written between the two calls, so the shared set is what tells the second one
    // that shot.png is taken.
    const QString second
        = BoardExport::uniqueFileName(QStringLiteral("shot"), QStringLiteral("png"), folder, used);
    log.check(first == QStringLiteral("shot.png") && second == QStringLiteral("shot (2).png"),
        QStringLiteral("export names do not collide"));
    // The slash and the colon each become a dash, and the leading dots and the extension are
    // dropped. With no slash left, the name cannot lead out of the chosen folder.
    log.check(BoardExport::sanitizedStem(QStringLiteral("../a:b.png")) == QStringLiteral("-a-b"),
        QStringLiteral("export names are sanitized"));
    if (madeFolder)
        QDir(folder).removeRecursively();

    const QString selfTestPNG = QStringLiteral("/tmp/mosaro_selftest.png");
    if (const auto png = ImageCodec::pngData(reference)) {
        // This path is the same on every run, unlike the fresh names above, so the write replaces
        // the entry there and does not open it.
        SafeFileWrite::replaceFile(selfTestPNG, *png);
        log.print(QStringLiteral("WROTE ") + selfTestPNG);
    } else {
        log.record(QStringLiteral("png encode"));
    }
}

} // namespace mosaro::SelfTestGroups
