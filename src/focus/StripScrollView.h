#pragma once

#include "platform/View.h"

#include <QPointer>

class QScrollBar;

namespace mosaro {

// A horizontal scroll view around one document view (the frame strip): it clips the document,
// keeps a horizontal offset, turns wheel turns into horizontal scrolling and shows a scroller
// along its bottom edge while asked to.
class StripScrollView : public View {
    Q_OBJECT
public:
    explicit StripScrollView(QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    static constexpr double scrollerHeight = 12;

    View* documentView() const { return m_document; }
    void setDocumentView(View* view);
    bool hasHorizontalScroller() const { return m_hasScroller; }
    void setHasHorizontalScroller(bool on);

    double offset() const { return m_offset; }
    void setOffset(double offset);
    // Scrolls as little as needed to show a rectangle of the document's coordinates.
    void scrollRectToVisible(const QRectF& rect);
    // Re-reads the document's size after it changed.
    void tile();

    void layout() override { tile(); }
    void scrollWheel(const ScrollEvent& event) override;

private:
    double maxOffset() const;

    QPointer<View> m_document;
    QScrollBar* m_scroller = nullptr;
    bool m_hasScroller = false;
    double m_offset = 0;
};

} // namespace mosaro
