#include "focus/FocusView.h"

#include "board/Scene.h"

namespace mosaro {

FocusView::FocusView(std::shared_ptr<Scene> scene) : scene(std::move(scene))
{
    setFocusPolicy(Qt::StrongFocus);
}

} // namespace mosaro
