#pragma once

#include "platform/View.h"

#include <QPointer>

class QScrollBar;

namespace mosaro {

// A scroll view along one axis around one document view (the frame strip sideways, the image
// grid downward): it clips the document, keeps the offset along its axis, turns wheel turns into
// scrolling and shows a scroller along its far edge, always or only while the document overflows.
class ScrollView : public View
{
    Q_OBJECT
public:
    explicit ScrollView(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    // One wheel line in points.
    static constexpr double lineStep = 40;

    Qt::Orientation orientation() const { return m_orientation; }
    View* documentView() const { return m_document; }
    void setDocumentView(View* view);
    bool hasScroller() const { return m_hasScroller; }
    void setHasScroller(bool on);
    // The scroller's thickness: the toolkit's scroll bar extent.
    double scrollerWidth() const;

    // The visible part of the document in its own coordinates.
    QRectF visibleRect() const;
    double offset() const { return m_offset; }
    double maxOffset() const;
    void setOffset(double offset);
    // Scrolls as little as needed to show a rectangle of the document's coordinates.
    void scrollRectToVisible(const QRectF& rect);
    // Re-reads the document's size after it changed.
    void tile();

    void layout() override { tile(); }
    void scrollWheel(const ScrollEvent& event) override;

protected:
    // The right button is left to the view around: a scroll view has no menu of its own.
    bool passesButtonOn(Qt::MouseButton button) const override { return button == Qt::RightButton; }

private:
    Qt::Orientation m_orientation;
    QPointer<View> m_document;
    QScrollBar* m_scroller = nullptr;
    bool m_hasScroller = false;
    double m_offset = 0;
};

} // namespace mosaro
