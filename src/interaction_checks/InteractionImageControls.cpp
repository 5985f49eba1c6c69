/*
 * Checks when a picture owns the image controls, how those controls appear to assistive clients,
 * and when reset is available. imageControls first arranges the scene: the first picture alone at
 * the origin, untransformed, and the others out of its way. It then varies the selection and
 * presses a control through accessibility. resetImage expects that same picture to be selected and
 * unchanged, and compares the control on the board with the menu command as the picture changes.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/DrawnAccessibilityElement.h"
#include "canvas/ItemControl.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"

namespace mosaro::InteractionGroups {

void imageControls(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };

    scene().selection.clear();
    // The corners are board coordinates converted through the current camera. The drag has to
    // start on blank board, or it would move a picture instead of drawing a marquee.
    context.drag(board.viewPoint(QPointF(-1200, -700)), board.viewPoint(QPointF(1200, 900)));
    context.check([&] { return scene().selection.size() == qsizetype(scene().items.size()); },
        QStringLiteral("marquee selects all"));

    scene().camera.center = QPointF(0, 0);
    scene().camera.zoom = 1;
    BoardItemPtr first = context.firstImage();
    const ItemID firstID = first->id();
    // Counts the pictures moved so far, leaving out the first one. They step diagonally away from
    // the origin: (760, 620), then (800, 660), and so on.
    int k = 0;
    for (const BoardItemPtr& item : scene().items) {
        if (item->id() == firstID)
            continue;
        item->setCenter(QPointF(760 + 40 * k, 620 + 40 * k));
        ++k;
    }
    first->setCenter(QPointF(0, 0));
    scene().selection = ItemIDSet{firstID};
    // Besides giving a plain start, these values are what makes the reset control report itself as
    // disabled further down.
    first->setContentZoom(1);
    first->setContentOffset(QPointF(0, 0));
    first->setRotation(0);
    first->setFlipX(false);

    context.check([&] { return board.controlOwnerID() == firstID; },
        QStringLiteral("one selected image owns the image controls"));
    // With a single picture in the scene there is no second one to select, and the check is
    // skipped.
    if (const BoardItemPtr other = UITestLookups::firstItemOutside(scene().items, {firstID})) {
        scene().selection = ItemIDSet{firstID, other->id()};
        context.check([&] { return !board.controlOwnerID(); },
            QStringLiteral("multiple selected images hide the image controls"));
    }
    scene().selection.clear();
    context.check(
        [&] { return !board.controlOwnerID(); }, QStringLiteral("no selection hides the image controls"));

    // The drawn controls as assistive clients see them.
    scene().selection = ItemIDSet{firstID};
    // Fetched after the selection is back, because without one selected picture no item owns the
    // controls.
    const std::vector<DrawnAccessibilityElement*> elements = board.accessibilityImageControls();
    context.check([&] { return elements.size() == 4; },
        QStringLiteral("board image controls expose one accessibility element each"));
    context.check(
        [&] {
            // all_of is true for an empty list, so the count check before this one is what rules
            // that case out.
            return std::all_of(
                elements.begin(), elements.end(), [](const DrawnAccessibilityElement* element) {
                    return element->accessibilityRole() == QAccessible::Button;
                });
        },
        QStringLiteral("board image controls expose button roles"));
    context.check(
        [&] {
            return UITestLookups::elementForControl(elements, ItemControl::zoom)
                && UITestLookups::elementForControl(elements, ItemControl::flip);
        },
        QStringLiteral("board image controls expose descriptive labels"));
    if (DrawnAccessibilityElement* reset
        = UITestLookups::elementForControl(elements, ItemControl::resetImage))
        context.check([&] { return !reset->isEnabled; },
            QStringLiteral("disabled board controls are exposed as disabled"));
    if (DrawnAccessibilityElement* zoom = UITestLookups::elementForControl(elements, ItemControl::zoom)) {
        const double z0 = first->contentZoom();
        // Pressed once outside the check, so evaluating the condition cannot press it again.
        const bool pressed = zoom->accessibilityPerformPress();
        context.check(
            [&] { return pressed; }, QStringLiteral("accessibility press activates a board control"));
        context.check(
            [&] {
                // Asks for the picture again instead of using the held pointer, so the check still
                // works if the edit put another object in its place.
                const BoardItemPtr now = context.firstImage();
                return now && now->contentZoom() > z0;
            },
            QStringLiteral("accessibility zoom press changes the image"));
        // Takes the zoom press back. The selection is then set explicitly, so the end state does
        // not depend on what undo does to it.
        controller.execute(QStringLiteral("undo"));
        scene().selection = ItemIDSet{firstID};
    }
}

// Needs the first picture selected and without image changes, because the opening checks expect
// reset to be unavailable.
void resetImage(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const ItemID firstID = *context.state.firstImageID;
    BoardItemPtr first = context.firstImage();

    auto item = MenuItem::make(QStringLiteral("Reset Image"));
    item->setCommandID(QStringLiteral("resetImage"));
    // The shared state keeps the menu item after this function returns.
    context.state.resetImageItem = item;

    // The icon asks the board and the menu asks the controller. Checking both after every change
    // shows that the two answers agree.
    const auto iconActive = [&] { return board.controlActiveForTesting(ItemControl::resetImage, *first); };
    const auto menuEnabled = [&] { return controller.validateMenuItem(*item); };
    context.check([&] { return !iconActive(); }, QStringLiteral("reset icon is dim with no image changes"));
    context.check(
        [&] { return !menuEnabled(); }, QStringLiteral("Reset Image menu dims with no image changes"));
    // A flip alone must be enough to make reset available; zoom, offset and rotation are
    // untouched.
    first->setFlipX(true);
    context.check(iconActive, QStringLiteral("reset icon enables after an image change"));
    context.check(menuEnabled, QStringLiteral("Reset Image menu enables after an image change"));
    first->resetImageTransform();
    context.check([&] { return !iconActive(); }, QStringLiteral("reset icon dims again after reset"));
    context.check([&] { return !menuEnabled(); }, QStringLiteral("Reset Image menu dims again after reset"));

    const QRectF bar = board.controlBarRectForTesting(*first);
    const auto control = board.controlRectForTesting(ItemControl::resetImage, *first);
    // The clicks below need a position, so a missing control ends the group with a failure.
    if (!control) {
        context.fail(QStringLiteral("image control bar is missing"));
        return;
    }
    const QPointF c0 = first->center();
    // A click that reached blank board would clear the selection, and one that moved the picture
    // would change its centre. Either makes this false.
    const auto unchanged = [&] {
        const BoardItemPtr now = context.firstImage();
        return context.scene().selection == ItemIDSet{firstID} && now && now->center() == c0;
    };
    context.click(control->center());
    context.check(unchanged, QStringLiteral("dimmed control does not fall through to the board"));
    // Two points in from the bar's left edge, at half its height, is meant to hit the bar's
    // padding and not a control.
    context.click(QPointF(bar.left() + 2, bar.center().y()));
    context.check(unchanged, QStringLiteral("control-bar padding does not fall through to the board"));
}

} // namespace mosaro::InteractionGroups
