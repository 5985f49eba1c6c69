#include "canvas/NoteEditorView.h"

#include "board/BoardItem.h"
#include "board/NoteStyle.h"
#include "board/NoteTextLayout.h"
#include "canvas/BoardView.h"
#include "canvas/NoteTextView.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

QPolygonF outlineOf(const QRectF& frame, double degrees, double grow)
{
    const QRectF r = frame.adjusted(-grow, -grow, grow, grow);
    QTransform t;
    t.translate(frame.center().x(), frame.center().y());
    t.rotate(degrees);
    t.translate(-frame.center().x(), -frame.center().y());
    return t.map(QPolygonF(r));
}

} // namespace

NoteEditorView::NoteEditorView(const BoardItem& item, double zoom, QWidget* parent)
    : QGraphicsView(parent)
{
    m_zoom = std::max(zoom, 0.01);
    m_displayZoom = m_zoom;
    m_noteScale = std::max(item.fontSize() * 0.0625, 0.01);
    m_noteFont = NoteStyle::font(item.fontSize());
    m_editorFont = NoteStyle::font(item.fontSize() * m_zoom);
    m_alignment = item.noteAlignment();

    // A window onto the scene with the canvas's own coordinates: no frame, no scrolling, nothing
    // painted but the text.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QGraphicsView::setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(Qt::NoBrush);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    auto* scene = new QGraphicsScene(this);
    scene->setBackgroundBrush(Qt::NoBrush);
    setScene(scene);

    m_textView = new NoteTextView;
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textView->setAutoFillBackground(false);
    m_textView->viewport()->setAutoFillBackground(false);
    m_textView->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = m_textView->palette();
    const QColor white = NoteStyle::defaultTextColor.color();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, white);
    palette.setColor(QPalette::HighlightedText, white);
    palette.setColor(QPalette::Highlight, QColor::fromRgbF(0.25, 0.5, 1.0, 0.45));
    m_textView->setPalette(palette);

    // The text is laid out as the drawn note lays it out, at the layout's reference size.
    const NoteText text = NoteStyle::attributedText(item);
    const double pad = m_noteScale * NoteStyle::margin;
    const QFont reference = NoteTextLayout::referenceFont(m_noteFont);
    // The widget's own font is the document's default font too; keep both the reference font.
    m_textView->setFont(reference);
    const double width = item.size().width() - 2 * pad;
    // The document takes its fonts and width here; the text view shows the note's characters.
    NoteTextLayout::configure(*m_textView->document(), NoteText{QString(), text.attributes}, width);
    applyWholeNoteStyle(m_alignment);
    // Wrapped at the card's width from the start: the widget's own width is not known before it is
    // placed, and at its default width a long text would be laid out a few letters to a line.
    m_textView->setLineWrapColumnOrWidth(
        int(std::lround(std::max(1.0, width / NoteTextLayout::layoutScale(m_noteFont)))));
    m_textView->setNoteText(text.string);

    m_textView->onCommit = [self = QPointer<NoteEditorView>(this)] {
        if (self)
            self->commitRelay();
    };
    connect(m_textView, &NoteTextView::noteTextChanged, this, &NoteEditorView::textDidChange);
    auto selection = [this] {
        if (onSelectionChange)
            onSelectionChange();
    };
    connect(m_textView, &QTextEdit::cursorPositionChanged, this, selection);
    connect(m_textView, &QTextEdit::selectionChanged, this, selection);
    // The card grows to the text, so the text does not scroll inside it; the fractions by which
    // the editor's line heights may exceed the drawn ones must not scroll it either. Only a text
    // longer than a card shows scrolls, so that its caret stays in sight.
    connect(m_textView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar* bar = m_textView->verticalScrollBar();
        const double slack = 2 * NoteTextLayout::lineHeight(m_textView->document()->defaultFont());
        if (value != 0 && bar->maximum() <= slack)
            bar->setValue(0);
    });

    m_proxy = scene->addWidget(m_textView);
    m_proxy->setFlag(QGraphicsItem::ItemIsFocusable);
    m_proxy->setTransformOriginPoint(0, 0);
}

NoteEditorView::~NoteEditorView() = default;

BoardView* NoteEditorView::canvas() const
{
    return qobject_cast<BoardView*>(parentWidget());
}

void NoteEditorView::commitRelay()
{
    // The key that asked for the commit finishes before the editor is taken down. By then another
    // note may be open: the commit belongs to this editor only.
    QPointer<BoardView> board = canvas();
    if (!board)
        return;
    QTimer::singleShot(0, board, [board, editor = QPointer<NoteEditorView>(this)] {
        if (board && editor && board->noteEditor() == editor)
            board->commitNoteEditing();
    });
}

NoteText NoteEditorView::attributedText() const
{
    return NoteText{plainText(), NoteStyle::typingAttributes(m_editorFont, m_alignment)};
}

QString NoteEditorView::plainText() const
{
    return m_textView->noteText();
}

bool NoteEditorView::hasSelection() const
{
    return m_textView->hasNoteSelection();
}

void NoteEditorView::setFontSize(double size)
{
    double scale = 0;
    if (!(size > minimumFontSize)) {
        size = minimumFontSize;
        scale = 0.25;
    } else if (size > maximumFontSize) {
        size = maximumFontSize;
        scale = 50;
    } else {
        scale = std::max(size * 0.0625, 0.01);
    }
    m_noteScale = scale;
    m_noteFont = NoteStyle::font(size);
    m_editorFont = NoteStyle::font(size * m_zoom);
    applyWholeNoteStyle(m_alignment);
    placeTextView();
    updateTextInsets();
}

void NoteEditorView::setAlignment(qint64 alignment)
{
    applyWholeNoteStyle(alignment);
}

void NoteEditorView::applyWholeNoteStyle(qint64 alignment)
{
    m_alignment = alignment;
    // A note has one style throughout. Paste brings plain characters only, so the style lives
    // in the document's defaults and the typing format, where changing it leaves the text's own
    // undo history alone.
    QTextDocument* document = m_textView->document();
    const QFont reference = NoteTextLayout::referenceFont(m_noteFont);
    m_quiet = true;
    QTextOption option = NoteTextLayout::textOption(
        NoteStyle::paragraphStyle(alignment), NoteTextLayout::layoutScale(m_noteFont));
    document->setDefaultTextOption(option);
    document->setDefaultFont(reference);
    QTextCharFormat typing;
    typing.setFont(reference);
    typing.setForeground(NoteStyle::defaultTextColor.color());
    m_textView->setCurrentCharFormat(typing);
    m_quiet = false;
}

void NoteEditorView::focus()
{
    setFocus(Qt::OtherFocusReason);
    if (scene())
        scene()->setFocusItem(m_proxy, Qt::OtherFocusReason);
    m_textView->setFocus(Qt::OtherFocusReason);
}

bool NoteEditorView::textHasFocus() const
{
    const QWidget* focused = QApplication::focusWidget();
    return m_textView->hasFocus() || (focused && (focused == this || focused == viewport()));
}

void NoteEditorView::setFrame(const QRectF& frame)
{
    m_frame = frame;
    placeTextView();
}

void NoteEditorView::setFrameCenterRotation(double degrees)
{
    m_rotationDegrees = degrees;
    placeTextView();
}

void NoteEditorView::setDisplayZoom(double zoom)
{
    m_displayZoom = std::max(zoom, 0.01);
    placeTextView();
}

void NoteEditorView::setAlphaValue(double alpha)
{
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    m_proxy->setOpacity(m_alpha);
}

double NoteEditorView::textScale() const
{
    return NoteTextLayout::layoutScale(m_noteFont) * m_displayZoom;
}

QPolygonF NoteEditorView::cardOutline() const
{
    return outlineOf(m_frame, m_rotationDegrees, 0);
}

QPointF NoteEditorView::textViewPoint(QPointF canvasPoint) const
{
    return m_proxy->sceneTransform().inverted().map(canvasPoint);
}

void NoteEditorView::syncTextContainerWidth()
{
    placeTextView();
}

void NoteEditorView::coverCanvas()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    const QRect area(QPoint(0, 0), host->size());
    if (geometry() != area)
        setGeometry(area);
    if (sceneRect() != QRectF(area))
        setSceneRect(QRectF(area));
}

void NoteEditorView::placeTextView()
{
    coverCanvas();
    const double k = textScale();
    const QSizeF units(std::max(1.0, m_frame.width() / k), std::max(1.0, m_frame.height() / k));
    if (std::abs(units.width() - m_lastSyncedSize.width()) > 0.01
        || std::abs(units.height() - m_lastSyncedSize.height()) > 0.01) {
        m_lastSyncedSize = units;
        m_proxy->resize(units);
        updateTextInsets();
    }
    // The text wraps where the widget's text area ends, once the card is known: at the width of
    // a card not placed yet, a long text would be laid out a letter to a line.
    const QMargins insets = m_textView->textInsets();
    const int wrap = std::max(1, m_textView->width() - insets.left() - insets.right());
    if (!m_frame.isEmpty() && m_textView->lineWrapColumnOrWidth() != wrap)
        m_textView->setLineWrapColumnOrWidth(wrap);
    // The widget's size is whole units; centring it on the card keeps the error below half a unit,
    // which is a fraction of a view point at any zoom.
    const QSizeF actual = m_proxy->size();
    QTransform t;
    t.translate(m_frame.center().x(), m_frame.center().y());
    t.rotate(m_rotationDegrees);
    t.scale(k, k);
    t.translate(-actual.width() / 2, -actual.height() / 2);
    m_proxy->setTransform(t);
    // The caret is drawn in the text view's units: about one and a half view points wide.
    // Only a real change: the canvas lays the editor out on every frame, and the text view repaints
    // its caret whenever it is given a width.
    const int caret = std::max(1, int(std::lround(caretWidth / k)));
    if (m_textView->cursorWidth() != caret)
        m_textView->setCursorWidth(caret);

    // Presses away from the card belong to the canvas, which may end the edit with them; the
    // editor must not hold on to such a press, or its release would not reach the canvas.
    QRegion region(outlineOf(m_frame, m_rotationDegrees, 0).toPolygon());
    if (region.isEmpty())
        region = QRegion(QRect(m_frame.center().toPoint(), QSize(1, 1)));
    if (mask() != region)
        setMask(region);
}

QMarginsF NoteEditorView::textInsets() const
{
    return m_insets;
}

void NoteEditorView::updateTextInsets()
{
    const double h = m_noteScale * NoteStyle::margin * m_displayZoom;
    double v = h;
    if (m_textView->noteText().isEmpty()) {
        // An empty note shows its caret in the middle of the card.
        const double line = NoteTextLayout::lineHeight(m_noteFont) * m_displayZoom;
        v = std::max(h, (m_frame.height() - line) / 2);
    }
    if (std::abs(h - m_insets.left()) <= 0.01 && std::abs(v - m_insets.top()) <= 0.01)
        return;
    m_insets = QMarginsF(h, v, h, h);
    const double k = textScale();
    m_quiet = true;
    m_textView->setTextInsets(QMargins(
        int(std::lround(h / k)), int(std::lround(v / k)), int(std::lround(h / k)), int(std::lround(h / k))));
    m_quiet = false;
}

void NoteEditorView::textDidChange()
{
    if (m_quiet)
        return;
    updateTextInsets();
    if (onTextChange)
        onTextChange(attributedText());
}

bool NoteEditorView::defersPress(QMouseEvent* event) const
{
    if (event->button() != Qt::LeftButton)
        return true;
    const QPointF p = event->position();
    if (!cardOutline().containsPoint(p, Qt::OddEvenFill))
        return true;
    const BoardView* board = canvas();
    return board && board->shouldDeferNoteEditorHit(p);
}

// A press the canvas takes is ignored here, and Qt hands an ignored press, its drags and its
// release on to the parent: the canvas.
void NoteEditorView::mousePressEvent(QMouseEvent* event)
{
    if (!passOnPress(event))
        QGraphicsView::mousePressEvent(event);
}

void NoteEditorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!passOnPress(event))
        QGraphicsView::mouseDoubleClickEvent(event);
}

bool NoteEditorView::passOnPress(QMouseEvent* event)
{
    m_pressDeferred = defersPress(event);
    if (m_pressDeferred)
        event->ignore();
    return m_pressDeferred;
}

void NoteEditorView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressDeferred && event->buttons() != Qt::NoButton) {
        event->ignore();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void NoteEditorView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressDeferred) {
        if (event->buttons() == Qt::NoButton)
            m_pressDeferred = false;
        event->ignore();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void NoteEditorView::wheelEvent(QWheelEvent* event)
{
    // Scrolling and zooming are the board's, and they end the edit there.
    event->ignore();
}

void NoteEditorView::contextMenuEvent(QContextMenuEvent* event)
{
    event->ignore();
}

void NoteEditorView::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

} // namespace mosaro
