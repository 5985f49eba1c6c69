#pragma once

#include "canvas/Glyph.h"
#include "platform/View.h"

#include <functional>
#include <vector>

namespace mosaro {

// A row of segments of which exactly one is selected, each showing a glyph with a tooltip (the
// header's Board/Focus switch). A click on another segment selects it and runs the action; the
// owner may put the selection back when it refuses the change. It never takes the keyboard focus.
class SegmentedControl : public View
{
    Q_OBJECT
public:
    explicit SegmentedControl(int segmentCount, QWidget* parent = nullptr);

    int segmentCount() const { return int(m_images.size()); }
    int selectedSegment() const { return m_selected; }
    void setSelectedSegment(int segment);
    void setImage(int segment, GlyphRef image);
    void setToolTip(int segment, const QString& tip);
    QString toolTip(int segment) const;
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    // The segment under a point of the control, or -1.
    int segmentAt(QPointF point) const;
    // As a click on a segment would.
    void performClick(int segment);

    void mouseDown(const PointerEvent& event) override;
    void mouseMoved(const PointerEvent& event) override;

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;

private:
    QRectF segmentRect(int segment) const;

    std::vector<GlyphRef> m_images;
    std::vector<QString> m_tips;
    int m_selected = 0;
    std::function<void()> m_action;
};

} // namespace mosaro
