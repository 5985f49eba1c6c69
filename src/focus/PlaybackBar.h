#pragma once

#include "platform/View.h"

#include <QPointer>
#include <QString>
#include <array>

namespace mosaro {

class BoardController;

// The controls of animated images: a button column and, when opened, the frame strip. The window
// reads its sizes to place it.
class PlaybackBar : public View {
    Q_OBJECT
public:
    explicit PlaybackBar(BoardController* controller);

    static constexpr double barWidth = 40;
    static constexpr double gap = 6;
    static constexpr double expandedHeight = 176;
    static constexpr double maxStripWidth = 420;
    // The speeds the speed button and the speed commands step through, in order.
    static constexpr std::array<double, 5> speedPresets{0.25, 0.5, 1, 2, 4};
    // "x2", "x0.50": whole numbers without decimals, others with two.
    static QString speedText(double speed);

    QPointer<BoardController> controller;

    // The widest the frame strip may be in the window; the controller sets it before each layout.
    double maxStripWidthInWindow = 400;

    bool isShowingStrip() const { return m_showingStrip; }
    // The button column alone, or the column, the gap and the strip within its limits.
    double preferredWidth() const;

    // Hooks the controller calls; each does nothing until the bar's controls exist.
    void refresh() {}
    void scrollToCurrentFrame() {}

private:
    bool m_showingStrip = false;
    double m_stripPreferredWidth = 1;
};

} // namespace mosaro
