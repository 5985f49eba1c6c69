#include "board/NoteStyle.h"

#include "board/BoardItem.h"
#include "board/NoteTextLayout.h"

#include <QFontDatabase>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace mosaro {
namespace NoteStyle {

namespace {

bool familyInstalled(const QString& family)
{
    // The font database is consulted once per family; fonts are not installed while we run.
    static QHash<QString, bool> known;
    auto it = known.find(family);
    if (it == known.end())
        it = known.insert(family, QFontDatabase::hasFamily(family));
    return *it;
}

// Line height of a text: that of its font, or of the base font (the system font at 16) for an
// empty text; for a non-empty text at least its height at unlimited width.
double measure(const NoteText& text, const std::optional<QFont>& baseFont)
{
    if (text.isEmpty()) {
        const QFont f = baseFont
            ? *baseFont
            : NoteTextLayout::withBoardSize(QFontDatabase::systemFont(QFontDatabase::GeneralFont), 16);
        return NoteTextLayout::lineHeight(f);
    }
    // Its first line is enough: further lines at unlimited width are lines of the wrapped text too,
    // which the card's height takes in anyway.
    const double line = NoteTextLayout::lineHeight(text.attributes.font);
    return std::max(line, NoteTextLayout(text, NoteTextLayout::unlimitedWidth, line).height());
}

NoteText scaledBy(const NoteText& text, double k)
{
    NoteText copy = text;
    if (copy.isEmpty())
        return copy;
    NoteTextAttributes& a = copy.attributes;
    a.font = NoteTextLayout::withBoardSize(a.font, std::max(0.1, k * NoteTextLayout::boardSize(a.font)));
    NoteParagraphStyle& p = a.paragraph;
    p.lineSpacing *= k;
    p.paragraphSpacing *= k;
    p.firstLineHeadIndent *= k;
    p.headIndent *= k;
    p.tailIndent *= k;
    p.defaultTabInterval *= k;
    return copy;
}

// The UTF-8 bytes of the UTF-16 unit at i, with the units it takes (2 for a surrogate pair).
std::pair<qsizetype, qsizetype> utf8Unit(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < 0x80)
        return {1, 1};
    if (c < 0x800)
        return {2, 1};
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
        return {4, 2};
    // A lone surrogate cannot be written as it is; its stand-in takes at most three bytes.
    return {3, 1};
}

} // namespace

qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [size, units] = utf8Unit(text, i);
        bytes += size;
        i += units;
    }
    return bytes;
}

QString clippedToUtf8Size(const QString& text, qsizetype bytes)
{
    // Three bytes per unit at most: a text this short fits without counting.
    if (text.size() * 3 <= bytes)
        return text;
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto [size, units] = utf8Unit(text, i);
        if (used + size > bytes)
            break;
        used += size;
        i += units;
    }
    return text.left(i);
}

double noteScale(double fontSize)
{
    return std::max(0.01, fontSize / defaultFontSize);
}

double newNoteFontSize(double zoom)
{
    if (!(zoom > 0.01))
        return 1600;
    return std::clamp(16 / zoom, 0.25, 1600.0);
}

QFont font(double size)
{
    return font(size, QString::fromLatin1(defaultFontName));
}

QFont font(double size, const QString& family)
{
    const double s = std::isnan(size) ? 0.25 : std::max(0.25, size);
    QFont f = familyInstalled(family) ? QFont(family) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return NoteTextLayout::withBoardSize(f, s);
}

double fontSize(const QFont& f)
{
    return NoteTextLayout::boardSize(f);
}

Qt::Alignment textAlignment(qint64 alignment)
{
    return NoteTextLayout::textOption(paragraphStyle(alignment), 1).alignment();
}

NoteParagraphStyle paragraphStyle(qint64 alignment, double margin)
{
    NoteParagraphStyle style;
    style.alignment = alignment;
    style.defaultTabInterval = std::max(2 * margin, 24.0);
    return style;
}

NoteTextAttributes typingAttributes(const QFont& f, qint64 alignment)
{
    return NoteTextAttributes{f, defaultTextColor, paragraphStyle(alignment)};
}

NoteText attributedText(const BoardItem& item)
{
    return NoteText{item.text(), typingAttributes(font(item.fontSize()), item.noteAlignment())};
}

QSizeF fittedSize(const NoteText& text, double fixedWidth, double scale, const std::optional<QFont>& baseFont)
{
    const double pad = margin * scale;
    double width = std::isnan(fixedWidth) ? 0 : fixedWidth;
    width = std::max(width, 2 * scale + 2 * pad);
    width = std::max(width, minWidth * scale);
    const double lineHeight = measure(text, baseFont);
    const double h
        = text.isEmpty() ? 2 * pad : NoteTextLayout(text, std::max(1.0, width - 2 * pad)).height() + 2 * pad;
    return QSizeF(width, std::max(h, 2 * pad + lineHeight));
}

QSizeF fittedSize(const QString& text, double size, double width)
{
    const QFont f = font(size);
    const NoteText measured{text.isEmpty() ? QStringLiteral(" ") : text, typingAttributes(f, 0)};
    return fittedSize(measured, width, noteScale(size), f);
}

double fittedHeight(const QString& text, double size, double width)
{
    const double pad = noteScale(size) * margin;
    if (text.isEmpty())
        return 2 * pad;
    const NoteText measured{text, typingAttributes(font(size), 0)};
    return NoteTextLayout(measured, std::max(1.0, width - 2 * pad)).height() + 2 * pad;
}

NoteText scaled(const NoteText& text, double factor)
{
    if (!(factor > 0) || std::abs(factor - 1) <= 0.0001)
        return text;
    return scaledBy(text, factor);
}

NoteText unscaled(const NoteText& text, double factor)
{
    if (!(factor > 0) || std::abs(1 / factor - 1) <= 0.0001)
        return text;
    return scaledBy(text, 1 / factor);
}

NoteText trimmingTrailingNewlines(const NoteText& text)
{
    qsizetype end = text.string.size();
    while (end > 0 && (text.string.at(end - 1) == u'\r' || text.string.at(end - 1) == u'\n'))
        --end;
    if (end == text.string.size())
        return text;
    NoteText copy = text;
    copy.string.truncate(end);
    return copy;
}

} // namespace NoteStyle
} // namespace mosaro
