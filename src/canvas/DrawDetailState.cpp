#include "canvas/DrawDetailState.h"

namespace mosaro {

DrawDetailState::DrawDetailState()
{
    m_zoomRefinement.setSingleShot(true);
    m_zoomRefinement.setInterval(zoomRefinementDelayMs);
    QObject::connect(&m_zoomRefinement, &QTimer::timeout, [this] { zoomRefinementDone(); });
    m_detailSettle.setSingleShot(true);
    m_detailSettle.setInterval(detailSettleDelayMs);
    QObject::connect(&m_detailSettle, &QTimer::timeout, [this] { detailSettleDone(); });
}

void DrawDetailState::updateZoomRefinement(double zoom)
{
    if (m_lastDrawZoom && *m_lastDrawZoom != zoom)
        m_zoomRefinement.start(); // restarting a running timer replaces the pending end
    m_lastDrawZoom = zoom;
}

void DrawDetailState::holdDetail()
{
    m_detailHold = true;
    scheduleDetailSettle();
}

void DrawDetailState::scheduleDetailSettle()
{
    m_detailSettle.start();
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
