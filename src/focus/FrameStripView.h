#pragma once

#include "board/AnimatedImage.h"
#include "platform/View.h"

#include <functional>
#include <optional>
#include <vector>

namespace mosaro {

// The strip of frame thumbnails beside the playback bar's buttons: every frame of one animation
// with its 1-based number, the current frame outlined, the frame under the pointer highlighted,
// a tooltip per frame with its number and delay, and a click on a frame reported through onScrub.
// The bar sets its animation, its current frame and its size.
class FrameStripView : public View {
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

    AnimationRef animation;
    qint64 currentFrame = 0;
    std::function<void(qint64)> onScrub;

    // The width of each frame's thumbnail for an animation's pixel size.
    static double thumbnailWidth(QSize pixelSize);
    double preferredWidth() const;
    const std::vector<QRectF>& cellRects() const { return m_cellRects; }
    std::optional<qint64> hoverIndex() const { return m_hoverIndex; }

    void layout() override;
    void rebuildCellRects();
    void rebuildToolTips();
    void refresh();
    // Scrolls the current frame's cell, 12 points wider each side, into the enclosing scroll view.
    void scrollToCurrentFrame();
    // The tooltip text for 1-based user data k: "Frame k" and its delay, or empty.
    QString toolTipText(qint64 k) const;
    // The rectangles that carry tooltips, with their 1-based frame numbers.
    const std::vector<std::pair<QRectF, qint64>>& toolTipRects() const { return m_toolTipRects; }

    void mouseMoved(const PointerEvent& event) override;
    void mouseExited(const PointerEvent& event) override;
    void mouseDown(const PointerEvent& event) override;

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;
    bool event(QEvent* event) override;

private:
    std::optional<qint64> cellAt(QPointF point) const;

    std::vector<QRectF> m_cellRects;
    std::optional<qint64> m_hoverIndex;
    std::vector<std::pair<QRectF, qint64>> m_toolTipRects;
};

} // namespace mosaro
