#include "canvas/BoardView.h"

#include "board/Scene.h"

#include <QPainter>

namespace mosaro {

BoardView::BoardView(std::shared_ptr<Scene> scene) : scene(std::move(scene))
{
    setFocusPolicy(Qt::StrongFocus);
}

void BoardView::draw(QPainter& painter, const QRectF& dirtyRect)
{
    if (scene)
        painter.fillRect(dirtyRect, scene->background.color());
}

} // namespace mosaro
