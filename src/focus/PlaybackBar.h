#pragma once

#include "board/BoardItem.h"
#include "platform/View.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace mosaro {

class FrameStripView;
class HoverButton;
class PlaybackBarHost;
class PlaybackEngine;
class ScrollView;

// The controls of animated images: a column of five buttons (speed, previous frame, play/pause,
// next frame, frames toggle) and, when opened, the strip of frame thumbnails beside it. It keeps
// the playback items it acts for and whether the strip is open; playback itself is the host's,
// which fills the bar, refreshes it and places it. The bar reads the engine only to show whether
// its items play.
class PlaybackBar : public View
{
    Q_OBJECT
public:
    // Without an engine the bar keeps what it shows on refresh; without a host it sends nothing.
    explicit PlaybackBar(PlaybackBarHost* host = nullptr, const PlaybackEngine* engine = nullptr);

    static constexpr double barWidth = 40;
    static constexpr double columnHeight = 150;
    static constexpr double barHeight = 176;
    static constexpr double expandedHeight = barHeight;
    static constexpr double stripContentHeight = 64;
    static constexpr double scrollerAllowance = 16;
    static constexpr double gap = 6;
    static constexpr double maxStripWidth = 420;
    // The speeds the speed button and the speed commands step through, in order.
    static constexpr std::array<double, 5> speedPresets{0.25, 0.5, 1, 2, 4};
    // "x2", "x0.50": whole numbers without decimals, others with two.
    static QString speedText(double speed);

    // Forgets the host and the engine (their owner is going).
    void detach();

    // The widest the frame strip may be in the window; the host sets it before each layout.
    double maxStripWidthInWindow = maxStripWidth;

    bool isShowingStrip() const { return m_stripVisible; }
    // The button column alone, or the column, the gap and the strip within its limits.
    double preferredWidth() const;

    // Takes the playback items, the first being the one whose frames the strip shows.
    void updateItems(const std::vector<BoardItemPtr>& items);
    void refresh();
    void toggleStrip();
    void scrollToCurrentFrame();
    void layout() override;

    const std::vector<BoardItemPtr>& items() const { return m_items; }
    HoverButton* speedButton() const { return m_speedButton; }
    HoverButton* previousButton() const { return m_previousButton; }
    HoverButton* playButton() const { return m_playButton; }
    HoverButton* nextButton() const { return m_nextButton; }
    HoverButton* timelineButton() const { return m_timelineButton; }
    FrameStripView* strip() const { return m_strip; }

    struct LayoutInfo
    {
        std::optional<QRectF> strip;
        QRectF column;
        bool controlsOnTop = false;
    };
    LayoutInfo layoutForTesting() const;
    QRectF timelineFrameForTesting() const;
    double stripContentWidthForTesting() const;
    double stripClipWidthForTesting() const;
    double stripHeightForTesting() const { return stripHeight(); }

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;

private:
    QRectF columnRect() const;
    bool stripOverflows() const;
    double stripHeight() const;
    std::optional<QRectF> stripFrame() const;
    void speedPressed();

    PlaybackBarHost* m_host = nullptr;
    const PlaybackEngine* m_engine = nullptr;
    HoverButton* m_speedButton = nullptr;
    HoverButton* m_previousButton = nullptr;
    HoverButton* m_playButton = nullptr;
    HoverButton* m_nextButton = nullptr;
    HoverButton* m_timelineButton = nullptr;
    ScrollView* m_scroll = nullptr;
    FrameStripView* m_strip = nullptr;
    View* m_stripBackdrop = nullptr;
    std::vector<BoardItemPtr> m_items;
    BoardItemPtr m_primary;
    bool m_stripVisible = false;
    bool m_controlsOnTop = false;
};

} // namespace mosaro
