#pragma once

#include "platform/DelayedWork.h"

#include <functional>
#include <optional>

namespace mosaro {

// Keeps track of how much image detail the board canvas may ask for in a frame. After a zoom change
// the canvas draws at the detail images already have (no decodes, fast interpolation) until the
// zoom has been still for zoomRefinementDelay; while the view is resized it starts no decodes and
// releases nothing until resizing has been still for detailSettleDelay. Each end asks for one redraw.
// The two delayed items are owned here, so they die with the canvas, and a new arming replaces the
// pending one.
class DrawDetailState
{
public:
    static constexpr double zoomRefinementDelay = 0.08;
    static constexpr double detailSettleDelay = 0.15;

    DrawDetailState() = default;
    DrawDetailState(const DrawDetailState&) = delete;
    DrawDetailState& operator=(const DrawDetailState&) = delete;

    // Called when a delayed item ends and the canvas should draw again at full detail.
    void setRedraw(std::function<void()> redraw) { m_redraw = std::move(redraw); }

    // Once per frame, before the items: a zoom other than the previous frame's arms (or re-arms) the
    // refinement; the very first frame only records its zoom.
    void updateZoomRefinement(double zoom);
    bool zoomRefinementPending() const { return m_zoomRefinement.isPending(); }
    std::optional<double> lastDrawZoom() const { return m_lastDrawZoom; }

    // A resize step: hold detail and (re)start the settle delay.
    void holdDetail();
    // (Re)start the settle delay alone.
    void scheduleDetailSettle();
    bool detailHold() const { return m_detailHold; }
    bool detailSettlePending() const { return m_detailSettle.isPending(); }

private:
    void zoomRefinementDone();
    void detailSettleDone();

    std::function<void()> m_redraw;
    std::optional<double> m_lastDrawZoom;
    DelayedWork m_zoomRefinement;
    bool m_detailHold = false;
    DelayedWork m_detailSettle;
};

} // namespace mosaro
