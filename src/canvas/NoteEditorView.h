#pragma once

#include "board/NoteText.h"

#include <QFont>
#include <QGraphicsView>
#include <QMarginsF>
#include <QPolygonF>
#include <QRectF>
#include <functional>

class QGraphicsProxyWidget;

namespace mosaro {

class BoardItem;
class BoardView;
class NoteTextView;

// The in-place editor of one note: its text view laid over the note's card at the board zoom and
// the card's rotation. It keeps the text and its one style while the edit lasts and reports
// changes of the text and of the selection through callbacks; what an edit means for the board is
// the canvas's business.
//
// The text is laid out exactly as the drawn note (NoteTextLayout::configure, at the layout's
// reference size) and shown scaled by the note's layout scale times the zoom, so its lines break
// where the drawn note's do at any zoom. The scaling and the card's rotation need a transform,
// which only a graphics scene gives a text editor: the editor is a transparent graphics view
// spanning the canvas, its scene holds the text view in a proxy, and its mask is the card, so the
// canvas keeps every press that lands elsewhere.
class NoteEditorView : public QGraphicsView
{
    Q_OBJECT
public:
    // For a note item shown at a board zoom (at least 0.01).
    NoteEditorView(const BoardItem& item, double zoom, QWidget* parent = nullptr);
    ~NoteEditorView() override;

    NoteTextView* textView() const { return m_textView; }
    // Called with the whole text, in view scale, after each edit.
    std::function<void(const NoteText&)> onTextChange;
    // Called after each change of the selection or the caret.
    std::function<void()> onSelectionChange;

    // The board zoom when the editor was made; the note's scale (font size ÷ 16); the note's font at
    // the shown size (font size × zoom); the whole note's alignment.
    double zoom() const { return m_zoom; }
    double noteScale() const { return m_noteScale; }
    QFont editorFont() const { return m_editorFont; }
    qint64 alignment() const { return m_alignment; }

    // The whole text in view scale: its characters in the editor font and alignment.
    NoteText attributedText() const;
    QString plainText() const;
    bool hasSelection() const;
    // A note font size in board points, kept within 4 … 800; the whole text takes it.
    void setFontSize(double size);
    void setAlignment(qint64 alignment);
    // Gives the keyboard focus to the text.
    void focus();
    bool textHasFocus() const;

    // Where the card is: its rectangle in the canvas's view points before rotation, its rotation
    // about its centre in degrees, and the zoom it is shown at. The canvas sets all three whenever
    // it places the editor; the text view follows at once.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    double frameCenterRotation() const { return m_rotationDegrees; }
    void setFrameCenterRotation(double degrees);
    double displayZoom() const { return m_displayZoom; }
    void setDisplayZoom(double zoom);
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);

    // Matches the text view to the frame's size when that changed since the last time.
    void syncTextContainerWidth();
    // The text's insets from the card's edges, in view points.
    QMarginsF textInsets() const;
    // View points of the text per unit of the text view's own coordinates.
    double textScale() const;
    // The card's outline in canvas coordinates.
    QPolygonF cardOutline() const;
    // A canvas point in the text view's own coordinates.
    QPointF textViewPoint(QPointF canvasPoint) const;

    static constexpr double minimumFontSize = 4;
    static constexpr double maximumFontSize = 800;
    static constexpr double caretWidth = 1.5;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    BoardView* canvas() const;
    // True when a press at a canvas point is the canvas's: off the card, not the left button, or
    // on the edited card's handles and edge band.
    bool defersPress(QMouseEvent* event) const;
    // Ignores a press the canvas takes and remembers it; true when it did.
    bool passOnPress(QMouseEvent* event);
    void commitRelay();
    void textDidChange();
    void updateTextInsets();
    void applyWholeNoteStyle(qint64 alignment);
    void placeTextView();
    void coverCanvas();

    NoteTextView* m_textView = nullptr;
    QGraphicsProxyWidget* m_proxy = nullptr;
    QFont m_editorFont;
    QFont m_noteFont;
    qint64 m_alignment = 0;
    QSizeF m_lastSyncedSize{-1, -1};
    double m_zoom = 1;
    double m_displayZoom = 1;
    double m_noteScale = 1;
    QRectF m_frame;
    double m_rotationDegrees = 0;
    double m_alpha = 1;
    QMarginsF m_insets;
    // A press the canvas took: its drag and release go there too.
    bool m_pressDeferred = false;
    // Style and inset changes are not typing and announce nothing.
    bool m_quiet = false;
};

} // namespace mosaro
