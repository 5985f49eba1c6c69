#include "canvas/DrawDetailState.h"

namespace mosaro {

void DrawDetailState::updateZoomRefinement(double zoom)
{
    if (m_lastDrawZoom && *m_lastDrawZoom != zoom)
        m_zoomRefinement.schedule(zoomRefinementDelay, [this] { zoomRefinementDone(); });
    m_lastDrawZoom = zoom;
}

void DrawDetailState::holdDetail()
{
    m_detailHold = true;
    scheduleDetailSettle();
}

void DrawDetailState::scheduleDetailSettle()
{
    m_detailSettle.schedule(detailSettleDelay, [this] { detailSettleDone(); });
}

void DrawDetailState::zoomRefinementDone()
{
    if (m_redraw)
        m_redraw();
}

void DrawDetailState::detailSettleDone()
{
    // There is no live-resize phase to wait out here: every resize step re-arms the settle, so the
    // first quiet 0.15 s ends the hold.
    m_detailHold = false;
    if (m_redraw)
        m_redraw();
}

} // namespace mosaro
