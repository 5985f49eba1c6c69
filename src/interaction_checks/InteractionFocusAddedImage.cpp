/*
 * Adds a sample image through the controller, checks that Focus switches to it, then undoes the
 * addition and checks that the item count is back at its starting value. Nothing is checked when
 * the sample cannot be loaded or decoded.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "focus/FocusView.h"
#include "platform/Pasteboard.h"
#include "selfcheck/UITest.h"
#include "shell/BoardController.h"

namespace mosaro::InteractionGroups {

void focusAddedImage(InteractionContext& context)
{
    BoardController& controller = context.controller;
    // Looked up at each use, so no Scene reference is held across the add and the undo.
    const auto scene = [&]() -> Scene& { return context.scene(); };

    const auto png = UITest::sampleImage(0);
    const ImageRef image = png ? Pasteboard::decodeImage(*png) : nullptr;
    if (!image)
        return;
    const size_t count = scene().items.size();
    controller.add({image});
    if (!scene().items.empty() && scene().items.size() == count + 1) {
        // Reading the last item is valid because the test above has shown the list to be non-empty
        // and exactly one longer.
        const ItemID added = scene().items.back()->id();
        context.check([&] { return controller.focusView()->currentID() == added; },
            QStringLiteral("Focus switches to a newly added image"));
    } else {
        context.fail(QStringLiteral("Focus did not add an image"));
    }
    controller.execute(QStringLiteral("undo"));
    context.check(
        [&] { return scene().items.size() == count; }, QStringLiteral("Focus added image is undoable"));
}

} // namespace mosaro::InteractionGroups
