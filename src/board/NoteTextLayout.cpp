#include "board/NoteTextLayout.h"

#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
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

// Paragraphs end at a line feed, a carriage return, the pair of both or a paragraph separator,
// as in the editor; a line separator only breaks the line.
QStringList paragraphsOf(const QString& text)
{
    QStringList result;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    result.append(current);
    return result;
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

NoteTextLayout::NoteTextLayout(const NoteText& text, double width)
    : m_scale(layoutScale(text.attributes.font))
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
    // A tail indent above 0 is measured from the leading edge, one at or below 0 from the trailing.
    auto available = [&](double indent) {
        const double tail = style.tailIndent * k;
        const double w = tail > 0 ? tail - indent : layoutWidth + tail - indent;
        return std::max(1e-3, w);
    };

    double y = 0;
    bool firstParagraph = true;
    for (const QString& paragraphText : paragraphsOf(text.string)) {
        if (!firstParagraph)
            y += style.paragraphSpacing * k;
        firstParagraph = false;
        auto layout = std::make_unique<QTextLayout>(paragraphText, font, referenceDevice());
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        bool firstLine = true;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            if (!firstLine)
                y += style.lineSpacing * k;
            const double indent = (firstLine ? style.firstLineHeadIndent : style.headIndent) * k;
            line.setLeadingIncluded(true);
            line.setLineWidth(available(indent));
            line.setPosition(QPointF(indent, y));
            // QTextLine::height() rounds up to whole pixels; the board wants the exact sum.
            y += line.ascent() + line.descent() + std::max<qreal>(0, line.leading());
            m_naturalWidth = std::max(m_naturalWidth, (indent + line.naturalTextWidth()) * m_scale);
            ++m_lineCount;
            firstLine = false;
        }
        layout->endLayout();
        m_paragraphs.push_back({std::move(layout)});
    }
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
    for (const Paragraph& paragraph : m_paragraphs)
        paragraph.layout->draw(&painter, QPointF(0, 0));
    painter.restore();
}

} // namespace mosaro
