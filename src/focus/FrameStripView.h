#pragma once

#include "board/AnimatedImage.h"
#include "platform/View.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace mosaro {

// The strip of frame thumbnails beside the playback bar's buttons: every frame of one animation
// with its 1-based number, the current frame outlined, the frame under the pointer highlighted,
// a tooltip per frame with its number and delay, and a click on a frame reported through onScrub.
// The bar sets its animation, its current frame and its size.
//
// Cells follow from the frame count and size alone, so nothing is kept per frame: a pass draws,
// and asks the animation for the thumbnails of, only the cells that are dirty and in view, and an
// animation of any length stays within the widest size a widget can have (its cells move closer
// together when they would not fit).
class FrameStripView : public View
{
    Q_OBJECT
public:
    explicit FrameStripView(QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    static constexpr double thumbnailHeight = 38;
    static constexpr double cellHeight = 52;
    static constexpr double spacing = 6;
    static constexpr double minThumbnailWidth = 22;
    static constexpr double maxThumbnailWidth = 96;
    static constexpr double flatThumbnailWidth = 44;
    static constexpr double thumbnailPixels = 76;
    // The toolkit's widest widget.
    static constexpr double maxWidth = QWIDGETSIZE_MAX;

    AnimationRef animation;
    qint64 currentFrame = 0;
    std::function<void(qint64)> onScrub;

    // The width of each frame's thumbnail for an animation's pixel size.
    static double thumbnailWidth(QSize pixelSize);
    double preferredWidth() const;
    // One cell per frame of the animation (none without one), in frame order.
    qint64 cellCount() const;
    QRectF cellRect(qint64 index) const;
    std::optional<qint64> hoverIndex() const { return m_hoverIndex; }

    void layout() override;
    void rebuildToolTips();
    void refresh();
    // Scrolls the current frame's cell, 12 points wider each side, into the enclosing scroll view.
    void scrollToCurrentFrame();
    // The tooltip text for 1-based user data k: "Frame k" and its delay, or empty.
    QString toolTipText(qint64 k) const;
    // The tooltip rectangle under a point with its 1-based frame number; none while tooltips are
    // off or between cells.
    std::optional<std::pair<QRectF, qint64>> toolTipAt(QPointF point) const;

    void mouseMoved(const PointerEvent& event) override;
    void mouseExited(const PointerEvent& event) override;
    void mouseDown(const PointerEvent& event) override;

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;
    bool event(QEvent* event) override;

private:
    // Distance from one cell's left edge to the next.
    double cellPitch() const;
    double cellWidth() const;
    std::optional<qint64> cellAt(QPointF point) const;
    void drawCell(QPainter& painter, qint64 index, const QColor& accent);

    std::optional<qint64> m_hoverIndex;
    bool m_showsToolTips = false;
};

} // namespace mosaro
