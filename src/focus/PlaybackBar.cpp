#include "focus/PlaybackBar.h"

#include "shell/BoardController.h"

#include <algorithm>

namespace mosaro {

PlaybackBar::PlaybackBar(BoardController* controller) : controller(controller) {}

double PlaybackBar::preferredWidth() const
{
    if (!m_showingStrip)
        return barWidth;
    const double limit = std::clamp(maxStripWidthInWindow, 1.0, maxStripWidth);
    return barWidth + gap + std::min(std::max(1.0, m_stripPreferredWidth), limit);
}

} // namespace mosaro
