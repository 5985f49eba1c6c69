#include "board/BoardExport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <cmath>

namespace mosaro {
namespace BoardExport {

namespace {

// The longest prefix of `text` whose UTF-8 form fits in `bytes`, cut between characters as a
// reader sees them (never inside a surrogate pair or before a combining mark).
QString prefixFittingBytes(const QString& text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype best = 0;
    qsizetype used = 0;
    qsizetype previous = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        used += text.mid(previous, next - previous).toUtf8().size();
        if (used > bytes)
            break;
        best = next;
        previous = next;
    }
    return text.left(best);
}

QString stemWithoutExtension(const QString& name)
{
    // As path functions do: only the last path component can have an extension, and a leading
    // dot starts a hidden name rather than an extension.
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= slash + 1)
        return name;
    return name.left(dot);
}

} // namespace

Result<QSize> pixelSize(const QRectF& bounds, double scale)
{
    const double s = std::isnan(scale) ? 0.01 : std::max(0.01, scale);
    // Compared as floating point: a document's bounds can be far beyond any integer type.
    const double w = std::ceil(bounds.width() * s);
    const double h = std::ceil(bounds.height() * s);
    if (!std::isfinite(w) || !std::isfinite(h))
        return Error::mosaro(tooLarge, QStringLiteral("The export size is not finite. Reduce the scale or choose a smaller area."));
    const double width = std::max(1.0, w);
    const double height = std::max(1.0, h);
    if (width > maxSide || height > maxSide || width * height > double(maxPixels)) {
        return Error::mosaro(tooLarge, QStringLiteral("The export would be %1 × %2 pixels. Reduce the scale or choose a smaller area.")
                                           .arg(QString::number(width, 'f', 0), QString::number(height, 'f', 0)));
    }
    return QSize(int(width), int(height));
}

QString sanitizedStem(const QString& name)
{
    QString stem = stemWithoutExtension(name).trimmed();
    for (QChar c : {u'/', u'\\', u':', u'?', u'%', u'*', u'|', u'"', u'<', u'>'})
        stem.replace(c, u'-');
    stem.remove(QChar(0));
    qsizetype dots = 0;
    while (dots < stem.size() && stem.at(dots) == u'.')
        ++dots;
    stem.remove(0, dots);
    if (stem.isEmpty())
        return QStringLiteral("Image");
    if (stem.size() > maxStemLength) {
        // Characters are UTF-16 units here; a cut never leaves half a surrogate pair.
        qsizetype length = maxStemLength;
        if (stem.at(length - 1).isHighSurrogate())
            --length;
        stem.truncate(length);
    }
    return stem;
}

QString uniqueFileName(const QString& stem, const QString& extension, const QString& folder, QSet<QString>& used)
{
    const QString ext = extension.isEmpty() ? QStringLiteral("png") : extension;
    const QDir dir(folder);
    for (qint64 n = 1;; ++n) {
        const QString suffix = (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + u'.' + ext;
        // A long non-ASCII stem can exceed the file-name limit in UTF-8; the stem gives way.
        const qsizetype room = maxFileNameBytes - suffix.toUtf8().size();
        const QString candidate = prefixFittingBytes(stem, std::max<qsizetype>(0, room)) + suffix;
        const QString key = candidate.toLower();
        if (used.contains(key) || QFileInfo::exists(dir.filePath(candidate)))
            continue;
        used.insert(key);
        return candidate;
    }
}

} // namespace BoardExport
} // namespace mosaro
