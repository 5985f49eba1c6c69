#pragma once

#include "platform/View.h"

namespace mosaro {

// The rounded backdrop of the Focus view's button bars and of the grid toolbar. Left clicks,
// drags and wheel turns on it stop here, so the view or grid beneath never pans, scrolls or zooms
// through a bar; the other buttons pass on (the context menu still opens).
class BottomBarView : public View
{
    Q_OBJECT
public:
    explicit BottomBarView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace mosaro
