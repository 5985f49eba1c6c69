#include "platform/SvgSanitizer.h"

#include "platform/ImageSource.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <zlib.h>

namespace mosaro::SvgSanitizer {

namespace {

// What one document and every document embedded in it may cost together, so that many small
// embedded documents cannot add up to what one large one is refused for.
struct Budget
{
    qint64 inflated = maxInflatedBytes;
    qint64 expansion = maxEntityExpansion;
    // Qt's renderer decodes every embedded picture whole when it reads the document.
    qint64 pixels = ImageSource::maxPixelCount();
};

std::optional<Rewritten> rewrittenAt(const QByteArray& document, Budget& budget, int depth);

bool isGzip(const QByteArray& data)
{
    return data.startsWith("\x1f\x8b");
}

// The text of a gzip member, refused when it is damaged, cut short or larger than the budget.
std::optional<QByteArray> inflated(const QByteArray& compressed, Budget& budget)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray text;
    int status = Z_OK;
    while (status == Z_OK && text.size() <= budget.inflated) {
        const qsizetype chunk = 256 * 1024;
        const qsizetype used = text.size();
        text.resize(used + chunk);
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + used);
        stream.avail_out = uInt(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        text.resize(used + chunk - qsizetype(stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || text.size() > budget.inflated)
        return std::nullopt;
    budget.inflated -= text.size();
    return text;
}

QStringView localName(QStringView qualifiedName)
{
    return qualifiedName.mid(qualifiedName.lastIndexOf(u':') + 1);
}

// The most characters one reference to each entity stands for, its own references expanded.
// A chain deeper than any real document uses, or a cycle, counts as too large.
qint64 expandedLength(
    const QString& name, const QHash<QString, QString>& values, QHash<QString, qint64>& lengths, int depth)
{
    if (const auto known = lengths.constFind(name); known != lengths.cend())
        return *known;
    constexpr qint64 tooLarge = maxEntityExpansion + 1;
    if (depth > 32)
        return tooLarge;
    lengths.insert(name, tooLarge); // seen again before it is known: a cycle
    const QString& value = values.value(name);
    qint64 length = 0;
    for (qsizetype i = 0; i < value.size() && length < tooLarge; ++i) {
        // A reference is a short name between '&' and ';'; names are looked for only that far, so
        // the scan stays linear whatever the value holds.
        qsizetype end = i + 1;
        while (value[i] == u'&' && end < value.size() && end - i < 256 && value[end] != u';'
            && value[end] != u'&')
            ++end;
        const bool closed = value[i] == u'&' && end < value.size() && value[end] == u';';
        if (closed && values.contains(value.mid(i + 1, end - i - 1))) {
            length += expandedLength(value.mid(i + 1, end - i - 1), values, lengths, depth + 1);
            i = end;
        } else {
            ++length;
        }
    }
    length = std::min(length, tooLarge);
    lengths.insert(name, length);
    return length;
}

// Whether the references of a document can only add a bounded amount of text, which the budget
// is then charged. The reader expands each entity into one token before we see it, so a few
// kilobytes of references to one large entity would become gigabytes; its own limit holds for
// one entity only. Every '&' is taken for a reference to the largest entity, whatever the
// document's encoding.
bool chargeEntityExpansion(
    const QXmlStreamEntityDeclarations& declarations, const QByteArray& document, Budget& budget)
{
    QHash<QString, QString> values;
    for (const QXmlStreamEntityDeclaration& declaration : declarations)
        // Outside entities are never read; the reader reports their references, which we drop.
        if (declaration.systemId().isEmpty() && declaration.publicId().isEmpty())
            values.insert(declaration.name().toString(), declaration.value().toString());
    if (values.isEmpty())
        return true;
    QHash<QString, qint64> lengths;
    qint64 largest = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        largest = std::max(largest, expandedLength(it.key(), values, lengths, 0));
    const qint64 expansion = qint64(document.count('&')) * largest;
    if (expansion > budget.expansion)
        return false;
    budget.expansion -= expansion;
    return true;
}

// A media type we repeat as it was given; anything else is left out of the rewritten URI.
bool isPlainMediaType(QStringView type)
{
    if (!type.contains(u'/'))
        return false;
    for (QChar c : type)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'+' && c != u'-' && c != u'.' && c != u'/')
            return false;
    return true;
}

// Qt's renderer ignores a data: URI's media type and reads the bytes as what they look like.
bool looksLikeSvg(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return isGzip(bytes)
        || (buffer.open(QIODevice::ReadOnly) && isSvgFormat(QImageReader::imageFormat(&buffer)));
}

// Whether a picture decoded at this size fits what is left of the pixel budget, which it is then
// charged; one of no size would not be drawn either.
bool chargePixels(QSize size, Budget& budget)
{
    if (size.isEmpty() || qint64(size.width()) * size.height() > budget.pixels)
        return false;
    budget.pixels -= qint64(size.width()) * size.height();
    return true;
}

bool chargePicture(const QByteArray& bytes, Budget& budget)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    return chargePixels(reader.size(), budget);
}

// What an embedded picture is in the sizing text: a transparent pixel of PNG.
const QString& standInUri()
{
    static const QString uri = [] {
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.fill(Qt::transparent);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixel.save(&buffer, "png");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }();
    return uri;
}

// A data: URI rewritten to the one form Qt's renderer decodes exactly as we did: base64 of the
// bytes we checked. An SVG inside is rewritten itself, and charged the size Qt decodes it at (its
// own, not the one it is shown at); nothing when it cannot be, or when it or a picture inside is
// over the budget.
std::optional<QString> sanitizedDataUri(QStringView uri, Budget& budget, int depth)
{
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QList<QStringView> header = uri.mid(5, comma - 5).split(u';');
    const bool base64
        = header.size() > 1 && header.last().trimmed().compare(u"base64", Qt::CaseInsensitive) == 0;
    QString type = header.first().trimmed().toString().toLower();
    QByteArray payload = QByteArray::fromPercentEncoding(uri.mid(comma + 1).toUtf8());
    if (base64)
        payload = QByteArray::fromBase64(payload);
    if (type.contains(u"svg") || looksLikeSvg(payload)) {
        if (depth + 1 > maxNesting)
            return std::nullopt;
        std::optional<Rewritten> inner = rewrittenAt(payload, budget, depth + 1);
        if (!inner || !chargePixels(drawnSize(inner->sizingText), budget))
            return std::nullopt;
        payload = std::move(inner->text);
        type = QStringLiteral("image/svg+xml");
    } else if (!chargePicture(payload, budget)) {
        return std::nullopt;
    } else if (!isPlainMediaType(type)) {
        type.clear();
    }
    return QStringLiteral("data:") + type + QStringLiteral(";base64,")
        + QString::fromLatin1(payload.toBase64());
}

// A fragment of this document: '#' and an id with nothing that could end a CSS url() early.
bool isFragment(QStringView reference)
{
    if (!reference.startsWith(u'#'))
        return false;
    for (QChar c : reference)
        if (c.isSpace() || c == u'"' || c == u'\'' || c == u'(' || c == u')' || c == u'\\' || c == u';'
            || c == u',')
            return false;
    return true;
}

// What a reference may stay as: a fragment where the element refers to one, or a rewritten data:
// URI. Paths and every other scheme are dropped.
std::optional<QString> keptReference(QStringView reference, bool fragmentAllowed, Budget& budget, int depth)
{
    const QStringView trimmed = reference.trimmed();
    if (fragmentAllowed && isFragment(trimmed))
        return trimmed.toString();
    if (trimmed.startsWith(u"data:", Qt::CaseInsensitive))
        return sanitizedDataUri(trimmed, budget, depth);
    return std::nullopt;
}

qsizetype countOf(QStringView text, QStringView word)
{
    return text.count(word, Qt::CaseInsensitive);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// CSS escapes can spell a keyword without its letters (\75rl( is url( to a CSS scanner).
QString unescapedCss(QStringView css)
{
    QString out;
    out.reserve(css.size());
    for (qsizetype i = 0; i < css.size(); ++i) {
        if (css[i] != u'\\' || i + 1 == css.size()) {
            out += css[i];
            continue;
        }
        qsizetype j = i + 1;
        char32_t code = 0;
        int digits = 0;
        for (; j < css.size() && digits < 6 && hexValue(css[j]) >= 0; ++j, ++digits)
            code = code * 16 + char32_t(hexValue(css[j]));
        if (digits == 0) {
            out += css[j];
            i = j;
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i = (j < css.size() && css[j].isSpace()) ? j : j - 1;
    }
    return out;
}

// Style sheet text with its imports removed and every url() that leaves the document replaced
// by none. A sheet that spells url( or @import with escapes is dropped whole.
QString sanitizedCss(QString css, Budget& budget, int depth)
{
    if (css.contains(u'\\')) {
        const QString plain = unescapedCss(css);
        if (countOf(plain, u"url(") > countOf(css, u"url(")
            || countOf(plain, u"@import") > countOf(css, u"@import"))
            return {};
    }
    QString kept;
    qsizetype from = 0;
    for (qsizetype at; (at = css.indexOf(u"@import", from, Qt::CaseInsensitive)) >= 0;) {
        kept += QStringView(css).mid(from, at - from);
        const qsizetype end = css.indexOf(u';', at);
        from = end < 0 ? css.size() : end + 1;
    }
    kept += QStringView(css).mid(from);
    css = std::move(kept);
    QString out;
    from = 0;
    for (qsizetype at; (at = css.indexOf(u"url(", from, Qt::CaseInsensitive)) >= 0;) {
        out += QStringView(css).mid(from, at - from);
        qsizetype i = at + 4;
        while (i < css.size() && css[i].isSpace())
            ++i;
        QStringView argument;
        if (i < css.size() && (css[i] == u'"' || css[i] == u'\'')) {
            const qsizetype close = css.indexOf(css[i], i + 1);
            argument = QStringView(css).mid(i + 1, (close < 0 ? css.size() : close) - i - 1);
            i = close < 0 ? css.size() : close + 1;
        }
        const qsizetype end = css.indexOf(u')', i);
        if (argument.isNull())
            argument = QStringView(css).mid(i, (end < 0 ? css.size() : end) - i);
        from = end < 0 ? css.size() : end + 1;
        const std::optional<QString> reference = keptReference(argument, true, budget, depth);
        out += reference ? QStringLiteral("url(") + *reference + u')' : QStringLiteral("none");
    }
    out += QStringView(css).mid(from);
    return out;
}

// Elements that draw only what their reference names.
bool isReferenceElement(QStringView qualifiedName)
{
    const QStringView name = localName(qualifiedName);
    return name.compare(u"image", Qt::CaseInsensitive) == 0 || name.compare(u"use", Qt::CaseInsensitive) == 0;
}

bool isReferenceAttribute(QStringView qualifiedName)
{
    return localName(qualifiedName).compare(u"href", Qt::CaseInsensitive) == 0;
}

// An attribute's value as it may be drawn, or nothing when the attribute goes.
std::optional<QString> keptAttribute(
    QStringView element, QStringView name, QStringView value, Budget& budget, int depth)
{
    if (isReferenceAttribute(name)) {
        // Qt takes an image's reference for a file name unless it is a data: URI, "#id" included.
        const bool fragmentAllowed = localName(element).compare(u"image", Qt::CaseInsensitive) != 0;
        return keptReference(value, fragmentAllowed, budget, depth);
    }
    if (value.contains(u"url(", Qt::CaseInsensitive) || value.contains(u'\\'))
        return sanitizedCss(value.toString(), budget, depth);
    return value.toString();
}

std::optional<Rewritten> rewrittenAt(const QByteArray& document, Budget& budget, int depth)
{
    QByteArray text;
    if (isGzip(document)) {
        std::optional<QByteArray> plain = inflated(document, budget);
        if (!plain)
            return std::nullopt;
        text = std::move(*plain);
    } else {
        text = document;
    }

    // Qt's renderer reads names as written (xlink:href whatever the prefix is bound to), and so do we.
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    Rewritten out;
    const qint64 pixelsBefore = budget.pixels;
    // Both texts are written alike but for the references to embedded pictures.
    QXmlStreamWriter writer(&out.text);
    QXmlStreamWriter sizing(&out.sizingText);
    // A style sheet is rewritten as one text, however comments or elements split it.
    bool inStyle = false;
    QString styleText;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            sizing.writeStartDocument();
            break;
        case QXmlStreamReader::DTD:
            // The DTD itself is left out: the reader expands its entities, and nothing else in it
            // is drawn.
            if (!chargeEntityExpansion(reader.entityDeclarations(), text, budget))
                return std::nullopt;
            break;
        case QXmlStreamReader::StartElement: {
            const QStringView element = reader.qualifiedName();
            QXmlStreamAttributes kept;
            QXmlStreamAttributes keptForSizing;
            bool referenceKept = false;
            bool referenceDropped = false;
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                std::optional<QString> value
                    = keptAttribute(element, attribute.qualifiedName(), attribute.value(), budget, depth);
                const bool reference = isReferenceAttribute(attribute.qualifiedName());
                if (reference)
                    (value ? referenceKept : referenceDropped) = true;
                if (!value)
                    continue;
                const QString name = attribute.qualifiedName().toString();
                kept.append(name, *value);
                const bool embedded = reference && value->startsWith(u"data:", Qt::CaseInsensitive);
                keptForSizing.append(name, embedded ? standInUri() : *value);
            }
            // Nothing inside a style sheet is an element; an image or a use that has lost its
            // reference would draw nothing and only be warned about.
            if (inStyle || (referenceDropped && !referenceKept && isReferenceElement(element))) {
                reader.skipCurrentElement();
                break;
            }
            writer.writeStartElement(element.toString());
            writer.writeAttributes(kept);
            sizing.writeStartElement(element.toString());
            sizing.writeAttributes(keptForSizing);
            inStyle = localName(element).compare(u"style", Qt::CaseInsensitive) == 0;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (inStyle && !styleText.isEmpty()) {
                // The renderer decodes no url() of a style sheet, so both texts keep the same.
                const QString css = sanitizedCss(styleText, budget, depth);
                writer.writeCharacters(css);
                sizing.writeCharacters(css);
            }
            inStyle = false;
            styleText.clear();
            writer.writeEndElement();
            sizing.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (inStyle) {
                styleText += reader.text();
            } else if (reader.isCDATA()) {
                writer.writeCDATA(reader.text().toString());
                sizing.writeCDATA(reader.text().toString());
            } else {
                writer.writeCharacters(reader.text().toString());
                sizing.writeCharacters(reader.text().toString());
            }
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            sizing.writeEndDocument();
            break;
        default:
            // Processing instructions (xml-stylesheet reads a file), comments, and references to
            // outside entities, which the reader leaves unresolved.
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    out.embeddedPixels = pixelsBefore - budget.pixels;
    return out;
}

} // namespace

std::optional<Rewritten> rewritten(const QByteArray& document)
{
    Budget budget;
    return rewrittenAt(document, budget, 0);
}

std::optional<QByteArray> sanitized(const QByteArray& document)
{
    std::optional<Rewritten> done = rewritten(document);
    if (!done)
        return std::nullopt;
    return std::move(done->text);
}

QSize drawnSize(const QByteArray& sizingText)
{
    QBuffer buffer;
    buffer.setData(sizingText);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "svg");
    return reader.size();
}

bool isSvgFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

bool mayBeSvg(QByteArrayView leadingBytes)
{
    if (leadingBytes.startsWith("\x1f\x8b"))
        return true;
    QByteArrayView text = leadingBytes;
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    while (!text.isEmpty()
        && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text = text.sliced(1);
    return text.startsWith('<');
}

} // namespace mosaro::SvgSanitizer
