#include "board/NoteTextLayout.h"

#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

// Fonts are measured against a 96-dpi device so that a point of the board is one pixel of an
// unscaled bitmap, whatever the screen's own density.
QPaintDevice* referenceDevice()
{
    static QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    return &device;
}

constexpr double pointsPerPixel = 72.0 / 96.0;

Qt::Alignment alignmentFor(qint64 raw)
{
    switch (raw) {
    case 1:
        return Qt::AlignRight;
    case 2:
        return Qt::AlignHCenter;
    case 3:
        return Qt::AlignJustify;
    case 4:
        return Qt::AlignLeading;
    default:
        return Qt::AlignLeft;
    }
}

// The paragraph that starts at `start`: it ends at a line feed, a carriage return, the pair of both
// or a paragraph separator, as in the editor; a line separator only breaks the line. `next` is
// where the following paragraph starts (past the end of the text after the last one).
struct ParagraphRange
{
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

ParagraphRange paragraphAt(QStringView text, qsizetype start, qsizetype scanLimit)
{
    const qsizetype stop = std::min(text.size(), scanLimit);
    for (qsizetype i = start; i < stop; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) {
            const bool pair = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
            return {start, i, i + (pair ? 2 : 1)};
        }
    }
    return {start, stop, text.size() + 1};
}

// A paragraph is looked for no further than this past the longest text a note shows: the lines
// stop before, and a note of megabytes on one line is not read to its end on every layout.
constexpr qsizetype paragraphScanReach = 4 * 16384;

// A window ends this far from its cut at least: the lines that end closer may have been broken,
// shaped or measured differently for not seeing the text after the cut.
constexpr qsizetype windowGuard = 32;
// Windows hold at least this many characters, and about this many lines once the paragraph's
// line length is known: Qt's work per window grows with its length times its lines.
constexpr qsizetype minimumWindow = 512;
constexpr qsizetype linesPerWindow = 8;
// A line that does not end within this many characters (zero-width characters, a run of spaces,
// one enormous cluster) is ended at the window's cut: Qt's work on such a line grows with the
// square of its length.
constexpr qsizetype maximumWindow = 16384;

// The window's cut moved forward to the next grapheme boundary nearby, so that no cluster, pair
// of surrogates or emoji sequence is split; a cluster longer than that is cut where it is, which
// only the discarded lines near the cut see.
qsizetype cutAt(QStringView paragraph, qsizetype cut)
{
    constexpr qsizetype context = 64;
    if (cut <= 0 || cut >= paragraph.size())
        return std::clamp<qsizetype>(cut, 0, paragraph.size());
    const qsizetype from = std::max<qsizetype>(0, cut - context);
    const qsizetype to = std::min(paragraph.size(), cut + context);
    const QStringView nearby = paragraph.mid(from, to - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, nearby.data(), nearby.size());
    finder.setPosition(cut - from);
    if (finder.isAtBoundary())
        return cut;
    const qsizetype next = finder.toNextBoundary();
    if (next > 0 && from + next < to)
        return from + next;
    return QChar::isLowSurrogate(paragraph[cut].unicode()) ? cut + 1 : cut;
}

} // namespace

double NoteTextLayout::boardSize(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() / pointsPerPixel;
}

QFont NoteTextLayout::withBoardSize(const QFont& font, double size)
{
    QFont f(font);
    Fonts::setPx(f, size);
    return f;
}

double NoteTextLayout::layoutScale(const QFont& font)
{
    return boardSize(font) / referencePixelSize;
}

QFont NoteTextLayout::referenceFont(const QFont& font)
{
    // A whole pixel size on purpose: it is exact, and it keeps the layout independent of the
    // density of whatever device the text is later drawn on.
    QFont f(font);
    f.setPixelSize(referencePixelSize);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double NoteTextLayout::lineHeight(const QFont& font)
{
    const QFontMetricsF metrics(referenceFont(font), referenceDevice());
    return (metrics.ascent() + metrics.descent() + std::max(0.0, metrics.leading())) * layoutScale(font);
}

QTextOption NoteTextLayout::textOption(const NoteParagraphStyle& paragraph, double scale)
{
    QTextOption option(alignmentFor(paragraph.alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    if (scale > 0 && paragraph.defaultTabInterval > 0)
        option.setTabStopDistance(paragraph.defaultTabInterval / scale);
    return option;
}

NoteTextLayout::NoteTextLayout(const NoteText& text, double width, double maxHeight)
    : m_scale(layoutScale(text.attributes.font))
    , m_maxHeight(std::isnan(maxHeight) ? unlimitedHeight : maxHeight)
    , m_foreground(text.attributes.foreground)
{
    if (!(m_scale > 0) || !std::isfinite(m_scale))
        m_scale = 1;
    const NoteParagraphStyle& style = text.attributes.paragraph;
    const QFont font = referenceFont(text.attributes.font);
    const QTextOption option = textOption(style, m_scale);
    const double k = 1 / m_scale;
    const double layoutWidth
        = std::isfinite(width) ? std::clamp(width * k, 1e-3, unlimitedWidth) : unlimitedWidth;
    const double bottom = m_maxHeight * k;
    // A tail indent above 0 is measured from the leading edge, one at or below 0 from the trailing.
    auto available = [&](double indent) {
        const double tail = style.tailIndent * k;
        const double w = tail > 0 ? tail - indent : layoutWidth + tail - indent;
        return std::max(1e-3, w);
    };
    // The longest line seen so far sizes the next window; before any, the narrowest letters do.
    const QFontMetricsF metrics(font, referenceDevice());
    const double narrowest
        = std::max(1.0, std::min(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'.')));
    qsizetype lineLength = qsizetype(std::min(layoutWidth / narrowest, double(maxCharacters))) + 1;

    const QStringView string(text.string);
    double y = 0;
    bool stopped = false;
    for (qsizetype start = 0;;) {
        const ParagraphRange range
            = paragraphAt(string, start, NoteTextLayout::maxCharacters + paragraphScanReach);
        if (start > 0)
            y += style.paragraphSpacing * k;
        const QStringView paragraph = string.mid(range.start, range.end - range.start);
        qsizetype position = 0;
        bool firstLine = true;
        qsizetype window = 0;
        while (!stopped) {
            // Enough for the lines still wanted, a few more, and the guard.
            const qsizetype wanted
                = std::max<qsizetype>(1, maxCharacters - (range.start + position) + lineLength);
            window = std::min(maximumWindow,
                std::max(
                    {window, std::min(linesPerWindow * lineLength, wanted) + windowGuard, minimumWindow}));
            const bool forced = window >= maximumWindow;
            const qsizetype remaining = paragraph.size() - position;
            const bool last = remaining <= window;
            const qsizetype cut = last ? paragraph.size() : cutAt(paragraph, position + window);
            const bool final = last || cut >= paragraph.size();
            auto layout = std::make_unique<QTextLayout>(
                paragraph.mid(position, cut - position).toString(), font, referenceDevice());
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            m_laidOutCharacters += cut - position;
            const qsizetype keepBefore = (cut - position) - windowGuard;
            layout->beginLayout();
            int kept = 0;
            qsizetype keptEnd = 0;
            double keptY = y;
            for (;;) {
                // The lines run down to the bottom asked for, and over the longest text shown.
                if (!m_lines.empty()
                    && (keptY >= bottom || range.start + position + keptEnd >= maxCharacters)) {
                    stopped = true;
                    break;
                }
                QTextLine line = layout->createLine();
                if (!line.isValid())
                    break;
                const double indent = (firstLine ? style.firstLineHeadIndent : style.headIndent) * k;
                line.setLeadingIncluded(true);
                line.setLineWidth(available(indent));
                const qsizetype lineEnd = line.textStart() + line.textLength();
                // A line running past the cut is not known yet, unless what follows the cut is not
                // shown anyway, or the window is as long as a line may be: then it ends at the cut.
                if (!final && !forced && lineEnd > keepBefore
                    && range.start + position + keepBefore < maxCharacters)
                    break;
                if (!firstLine)
                    keptY += style.lineSpacing * k;
                line.setPosition(QPointF(indent, keptY));
                m_lines.push_back({range.start + position + line.textStart(), line.textLength(),
                    keptY * m_scale, (indent + line.naturalTextWidth()) * m_scale});
                m_naturalWidth = std::max(m_naturalWidth, m_lines.back().naturalWidth);
                // QTextLine::height() rounds up to whole pixels; the board wants the exact sum.
                keptY += line.ascent() + line.descent() + std::max<qreal>(0, line.leading());
                lineLength = std::max(lineLength, qsizetype(line.textLength()));
                keptEnd = lineEnd;
                firstLine = false;
                ++kept;
            }
            layout->endLayout();
            if (kept == 0 && !stopped && !final && !forced) {
                // Not one whole line fitted before the cut (a line of zero-width characters,
                // spaces or one huge cluster): the window grows until one does.
                window *= 2;
                continue;
            }
            y = keptY;
            if (kept > 0)
                m_windows.push_back({std::move(layout), kept});
            position += keptEnd;
            if (stopped || final)
                break;
        }
        // A paragraph looked for only so far is never taken for whole.
        if (range.next > string.size() && range.end < string.size())
            stopped = true;
        if (stopped) {
            m_end = range.start + position;
            break;
        }
        if (range.next > string.size()) {
            m_end = string.size();
            break;
        }
        start = range.next;
        if (y >= bottom || start >= maxCharacters) {
            stopped = true;
            m_end = start;
            break;
        }
    }
    m_complete = !stopped;
    m_height = y * m_scale;
}

void NoteTextLayout::configure(QTextDocument& document, const NoteText& text, double width)
{
    double scale = layoutScale(text.attributes.font);
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    const QFont font = referenceFont(text.attributes.font);
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setDefaultTextOption(textOption(text.attributes.paragraph, scale));
    document.setPlainText(text.string);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(text.attributes.foreground.color());
    cursor.mergeCharFormat(format);
    const double layoutWidth
        = std::isfinite(width) ? std::clamp(width / scale, 1e-3, unlimitedWidth) : unlimitedWidth;
    document.setTextWidth(layoutWidth);
}

NoteTextLayout::~NoteTextLayout() = default;
NoteTextLayout::NoteTextLayout(NoteTextLayout&&) noexcept = default;
NoteTextLayout& NoteTextLayout::operator=(NoteTextLayout&&) noexcept = default;

void NoteTextLayout::draw(QPainter& painter, QPointF topLeft) const
{
    painter.save();
    painter.translate(topLeft);
    painter.scale(m_scale, m_scale);
    painter.setPen(m_foreground.color());
    // Only the lines the device shows: a tall note in view draws a screenful, not every line.
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    if (const QPaintDevice* device = painter.device()) {
        bool invertible = false;
        const QTransform toLayout = painter.deviceTransform().inverted(&invertible);
        if (invertible) {
            const QRectF shown = toLayout.mapRect(QRectF(0, 0, device->width(), device->height()));
            top = shown.top();
            bottom = shown.bottom();
        }
    }
    for (const Window& window : m_windows) {
        for (int i = 0; i < window.keptLines; ++i) {
            const QTextLine line = window.layout->lineAt(i);
            if (line.y() + line.height() >= top && line.y() <= bottom)
                line.draw(&painter, QPointF(0, 0));
        }
    }
    painter.restore();
}

} // namespace mosaro
