#include "platform/Pasteboard.h"

#include "platform/CheckMode.h"
#include "platform/ImageSource.h"
#include "platform/WaitHandlingEvents.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <algorithm>

namespace mosaro {

namespace {

// How much a picture representation is wanted: X11 programs offer one picture in every format
// the toolkit writes, and the TIFF among them is an uncompressed conversion many times the size
// of the original. PNG first, then the other compressed formats, then uncompressed ones, TIFF
// last.
int imageTypeRank(const QString& type)
{
    static const QStringList uncompressed = {QStringLiteral("image/bmp"), QStringLiteral("image/x-bmp"),
        QStringLiteral("image/x-ms-bmp"), QStringLiteral("image/x-portable-bitmap"),
        QStringLiteral("image/x-portable-graymap"), QStringLiteral("image/x-portable-pixmap"),
        QStringLiteral("image/x-portable-anymap"), QStringLiteral("image/x-xbitmap"),
        QStringLiteral("image/x-xpixmap"), QStringLiteral("image/x-tga")};
    const QString lower = type.toLower();
    if (lower == QLatin1String(Pasteboard::pngType))
        return 0;
    if (lower == QLatin1String(Pasteboard::tiffType))
        return 3;
    return uncompressed.contains(lower) ? 2 : 1;
}

class MemoryPasteboard final : public Pasteboard
{
public:
    explicit MemoryPasteboard(std::vector<Representation> representations = {})
        : m_representations(std::move(representations))
    {
    }

    QStringList types() const override
    {
        QStringList result;
        for (const auto& [type, bytes] : m_representations)
            result.append(type);
        return result;
    }

    std::optional<QByteArray> data(const QString& type) const override
    {
        for (const auto& [t, bytes] : m_representations)
            if (t == type)
                return bytes;
        return std::nullopt;
    }

    void setContents(const std::vector<Representation>& representations) override
    {
        m_representations = representations;
    }

private:
    std::vector<Representation> m_representations;
};

// Qt's own picture of a drag or of the clipboard is decoded from the encoded bytes offered, when
// there are any, without our limits: it would draw an SVG as it stands, references and all, and
// decode sizes past the pixel cap. So it stands in only where no encoded picture is offered.
QImage imageOf(const QMimeData* mime)
{
    if (!mime || !Pasteboard::imageTypesByPreference(mime->formats()).isEmpty() || !mime->hasImage())
        return {};
    return qvariant_cast<QImage>(mime->imageData());
}

// The board over a drag's data. The drag owns the data and outlives the drop handling.
class MimeDataPasteboard final : public Pasteboard
{
public:
    explicit MimeDataPasteboard(const QMimeData* mime)
        : m_mime(mime)
    {
    }

    QStringList types() const override { return m_mime ? m_mime->formats() : QStringList(); }

    std::optional<QByteArray> data(const QString& type) const override
    {
        if (!m_mime || !m_mime->hasFormat(type))
            return std::nullopt;
        return m_mime->data(type);
    }

    void setContents(const std::vector<Representation>&) override { }

    std::vector<ImageRef> images() const override
    {
        // The encoded bytes first: Qt's own picture of them is decoded whole on this thread.
        if (std::vector<ImageRef> images = Pasteboard::images(); !images.empty())
            return images;
        if (ImageRef image = Image::fromPixels(imageOf(m_mime)))
            return {image};
        return {};
    }

private:
    QPointer<const QMimeData> m_mime;
};

class ClipboardPasteboard final : public Pasteboard
{
public:
    QStringList types() const override
    {
        const QMimeData* mime = current();
        return mime ? mime->formats() : QStringList();
    }

    std::optional<QByteArray> data(const QString& type) const override
    {
        const QMimeData* mime = current();
        if (!mime || !mime->hasFormat(type))
            return std::nullopt;
        return mime->data(type);
    }

    void setContents(const std::vector<Representation>& representations) override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return;
        auto* mime = new QMimeData;
        for (const auto& [type, bytes] : representations)
            mime->setData(type, bytes);
        clipboard->setMimeData(mime); // the clipboard takes ownership
    }

    std::vector<ImageRef> images() const override
    {
        // The encoded bytes first: Qt's own picture of them is decoded whole on this thread.
        if (std::vector<ImageRef> images = Pasteboard::images(); !images.empty())
            return images;
        if (ImageRef image = Image::fromPixels(imageOf(current())))
            return {image};
        return {};
    }

private:
    static const QMimeData* current()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->mimeData() : nullptr;
    }
};

QHash<QString, std::shared_ptr<Pasteboard>>& namedBoards()
{
    static QHash<QString, std::shared_ptr<Pasteboard>> boards;
    return boards;
}

} // namespace

std::shared_ptr<Pasteboard> Pasteboard::general()
{
    if (CheckMode::isActive())
        return named(QStringLiteral("general"));
    static const auto clipboard = std::make_shared<ClipboardPasteboard>();
    return clipboard;
}

std::shared_ptr<Pasteboard> Pasteboard::named(const QString& name)
{
    auto& boards = namedBoards();
    auto it = boards.find(name);
    if (it == boards.end())
        it = boards.insert(name, std::make_shared<MemoryPasteboard>());
    return it.value();
}

std::shared_ptr<Pasteboard> Pasteboard::withContents(std::vector<Representation> representations)
{
    return std::make_shared<MemoryPasteboard>(std::move(representations));
}

std::shared_ptr<Pasteboard> Pasteboard::forMimeData(const QMimeData* data)
{
    return std::make_shared<MimeDataPasteboard>(data);
}

QList<QUrl> Pasteboard::urls() const
{
    QList<QUrl> result;
    std::optional<QByteArray> list = data(QString::fromLatin1(urlListType));
    bool copiedFiles = false;
    if (!list) {
        list = data(QString::fromLatin1(copiedFilesType));
        copiedFiles = true;
    }
    if (!list)
        return result;
    QList<QByteArray> lines = list->split('\n');
    // The copied-files form starts with the operation; a paste copies either way.
    if (copiedFiles && !lines.isEmpty()
        && (lines.first().trimmed() == "copy" || lines.first().trimmed() == "cut"))
        lines.removeFirst();
    for (const QByteArray& raw : lines) {
        // Some writers end the list with a NUL.
        const QByteArray line = QByteArray(raw).replace('\0', "").trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            result.append(url);
    }
    return result;
}

QStringList Pasteboard::imageTypesByPreference(const QStringList& offered)
{
    QStringList types;
    for (const QString& type : offered)
        if (type.startsWith(QLatin1String("image/"), Qt::CaseInsensitive) && !types.contains(type))
            types.append(type);
    std::stable_sort(types.begin(), types.end(),
        [](const QString& a, const QString& b) { return imageTypeRank(a) < imageTypeRank(b); });
    return types;
}

ImageRef Pasteboard::encodedImage() const
{
    for (const QString& type : imageTypesByPreference(types())) {
        const std::optional<QByteArray> bytes = data(type);
        if (!bytes || bytes->isEmpty())
            continue;
        if (ImageRef image = imageOfBytes(*bytes))
            return image;
    }
    return nullptr;
}

std::vector<ImageRef> Pasteboard::images() const
{
    if (ImageRef image = encodedImage())
        return {image};
    return {};
}

ImageRef Pasteboard::imageOfBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    // Compressed bytes are SVG, the only compressed picture read here: its text can be hundreds of
    // times larger than the bytes, and opening it reads all of it, so that is done on another
    // thread while this one goes on drawing.
    std::optional<ImageSource> opened;
    if (bytes.startsWith("\x1f\x8b"))
        waitHandlingEvents([&] { opened.emplace(bytes); }, QEventLoop::ExcludeUserInputEvents);
    else
        opened.emplace(bytes);
    const ImageSource& source = *opened;
    if (!source.isValid())
        return nullptr;
    if (source.animation())
        return Image::fromPixels(source.image(0));
    return Image::fromData(bytes, source.pixelSize(0), source.embeddedPixelCount());
}

ImageRef Pasteboard::decodeImage(const QByteArray& bytes)
{
    const ImageSource source(bytes);
    if (!source.isValid())
        return nullptr;
    return Image::fromPixels(source.image(0));
}

QByteArray Pasteboard::uriList(const QList<QUrl>& urls)
{
    QByteArray list;
    for (const QUrl& url : urls) {
        list += url.toEncoded();
        list += "\r\n";
    }
    return list;
}

bool Pasteboard::acceptsDragTypes(const QMimeData* data)
{
    if (!data)
        return false;
    if (data->hasUrls() || data->hasText() || data->hasImage())
        return true;
    const QStringList formats = data->formats();
    return std::any_of(formats.begin(), formats.end(),
        [](const QString& f) { return f.startsWith(QLatin1String("image/"), Qt::CaseInsensitive); });
}

} // namespace mosaro
