#pragma once

#include "platform/View.h"

#include <QPointer>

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

    QPointer<BoardController> controller;

    // The widest the frame strip may be in the window; the controller sets it before each layout.
    double maxStripWidthInWindow = 400;

    bool isShowingStrip() const { return m_showingStrip; }
    // The button column alone, or the column, the gap and the strip within its limits.
    double preferredWidth() const;

private:
    bool m_showingStrip = false;
    double m_stripPreferredWidth = 1;
};

} // namespace mosaro
