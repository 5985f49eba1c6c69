#include "focus/PlaybackBar.h"

#include "shell/BoardController.h"

#include <algorithm>
#include <cmath>

namespace mosaro {

PlaybackBar::PlaybackBar(BoardController* controller) : controller(controller) {}

double PlaybackBar::preferredWidth() const
{
    if (!m_showingStrip)
        return barWidth;
    const double limit = std::clamp(maxStripWidthInWindow, 1.0, maxStripWidth);
    return barWidth + gap + std::min(std::max(1.0, m_stripPreferredWidth), limit);
}

QString PlaybackBar::speedText(double speed)
{
    const double rounded = std::round(speed * 100) / 100;
    if (std::abs(rounded - std::round(rounded)) <= 0.001)
        return QLatin1Char('x') + QString::number(std::llround(rounded));
    return QLatin1Char('x') + QString::number(rounded, 'f', 2);
}

} // namespace mosaro
