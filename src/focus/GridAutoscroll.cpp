/*
 * Turns the pointer's distance into an edge zone into a step or a speed, keeping no state between
 * calls.
 */
#include "focus/GridAutoscroll.h"

#include <algorithm>
#include <cmath>

namespace mosaro::GridAutoscroll {

namespace {

double zone(const QRectF& visible)
{
    // A third of the height at most, so the two zones leave a middle free: 60 points high gives
    // 20, and 96 or more gives 32.
    return std::clamp(visible.height() / 3, 1.0, edge);
}

} // namespace

double depth(double pointY, const QRectF& visible)
{
    if (visible.height() <= 0)
        return 0;
    const double z = zone(visible);
    if (pointY < visible.top() + z)
        return pointY - (visible.top() + z);
    if (pointY > visible.bottom() - z)
        return pointY - (visible.bottom() - z);
    return 0;
}

double delta(double pointY, const QRectF& visible)
{
    const double d = depth(pointY, visible);
    if (d == 0)
        return 0;
    const double ratio = std::abs(d) / zone(visible);
    const double step = ratio > 1 ? maxStep : std::max(maxStep * ratio, 2.0);
    return std::copysign(step, d);
}

double velocity(double depth, double held)
{
    if (depth == 0)
        return 0;
    const double ramp = held > 0 ? std::clamp(held / rampSeconds, 0.0, 1.0) : 0;
    // Depth 16 gives 940 points per second, or 470 after 0.075 s; the cap is met at 52.5.
    const double speed = std::min(300 + 40 * std::abs(depth), maxVelocity);
    return std::copysign(ramp * speed, depth);
}

} // namespace mosaro::GridAutoscroll
