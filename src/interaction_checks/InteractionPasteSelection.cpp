/*
 * Checks pasting, marquee selection, Shift-clicking and dragging, all on the sample scene. The
 * pictures are first placed so that the marquee and the clicks hit known targets. Three drags
 * follow: a selected picture with Shift, an unselected one with Shift, and a group of two. An undo
 * after each drag returns the pictures to where they were. The distances are compared directly
 * between screen and board, so the camera zoom has to be 1.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Pasteboard.h"
#include "selfcheck/UITest.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"

#include <cmath>

namespace mosaro::InteractionGroups {

void pasteAndSelection(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const auto scene = [&]() -> Scene& { return context.scene(); };
    const ItemID firstID = *context.state.firstImageID;
    // Converts at the moment of the call, so positions follow the current camera and the pictures'
    // latest centres.
    const auto at = [&](QPointF boardPoint) { return board.viewPoint(boardPoint); };
    const auto shift = [&](UITestInput::Mouse type, QPointF view) {
        context.input.mouse(type, view, 1, Qt::ShiftModifier);
    };

    if (const auto png = UITest::sampleImage(1)) {
        controller.pasteboard()->setContents({{QString::fromLatin1(Pasteboard::pngType), *png}});
        const size_t n = scene().items.size();
        controller.execute(QStringLiteral("paste"));
        context.check(
            [&] { return scene().items.size() == n + 1; }, QStringLiteral("paste image from clipboard"));
        // Takes the pasted picture off the end of the list directly. The size test keeps a failed
        // paste from removing a sample picture instead.
        if (scene().items.size() > n) {
            scene().items.pop_back();
            scene().selection.clear();
        }
    }
    scene().selection.clear();
    // Recorded before the marquee, because selecting pictures must not raise them the way dragging
    // them does.
    const std::vector<ItemID> order = UITestLookups::idsOf(scene().items);
    const QPointF marqueeFrom = at(QPointF(-360, -260));
    const QPointF marqueeTo = at(QPointF(360, 260));
    context.drag(marqueeFrom, marqueeTo);
    context.check([&] { return UITestLookups::idsOf(scene().items) == order; },
        QStringLiteral("marquee keeps stacking order"));

    scene().selection.clear();
    const BoardItemPtr other = UITestLookups::firstItemOutside(scene().items, {firstID});
    if (!other) {
        context.end(QStringLiteral("sample scene missing"));
        return;
    }
    // The centre is 60 units inside the marquee's right edge at 360, so a frame wider than 120 is
    // cut by it. Touching is enough; the frame need not be enclosed.
    other->setCenter(QPointF(300, 0));
    context.drag(at(QPointF(-360, -260)), at(QPointF(360, 260)));
    context.check(
        [&] {
            return scene().selection == ItemIDSet{firstID, other->id()};
        },
        QStringLiteral("marquee selects touched frames"));
    // Moved away again, so the steps that follow have the space beside the first picture free.
    other->setCenter(QPointF(760, 620));
    context.click(at(QPointF(-900, -800)));
    context.check([&] { return scene().selection.isEmpty(); }, QStringLiteral("blank click deselects"));

    BoardItemPtr second;
    for (const BoardItemPtr& item : scene().items) {
        // Prefers a picture whose centre is below y 100; if none qualifies, the second in the list
        // is used.
        if (item->id() != firstID && item->center().y() < 100) {
            second = item;
            break;
        }
    }
    if (!second)
        second = scene().items.at(1);
    const ItemID secondID = second->id();
    // Placed beside the first picture at the same height, so that clicks on either do not meet the
    // other.
    second->setCenter(QPointF(620, 0));
    BoardItemPtr first = context.firstImage();
    context.click(at(first->center()));
    shift(UITestInput::Mouse::leftDown, at(second->center()));
    shift(UITestInput::Mouse::leftUp, at(second->center()));
    context.check(
        [&] {
            return scene().selection == ItemIDSet{firstID, secondID};
        },
        QStringLiteral("shift-click adds to selection"));

    // The starting centre is in board units and the pointer position in view points. Adding the
    // same 20 to both is right only at camera zoom 1.
    QPointF a = first->center();
    QPointF v = at(first->center());
    shift(UITestInput::Mouse::leftDown, v + QPointF(0, 30));
    shift(UITestInput::Mouse::leftDragged, v + QPointF(20, 30));
    shift(UITestInput::Mouse::leftUp, v + QPointF(20, 30));
    context.check(
        [&] {
            return std::abs(first->center().x() - (a.x() + 20)) < 1.5 && scene().selection.contains(firstID);
        },
        QStringLiteral("shift-drag moves a selected image"));

    // Undo puts fresh copies into the scene; both images are needed again.
    const auto undoAndFind = [&] {
        // Both pointers are refreshed here, since the old ones would still refer to objects no
        // longer in the scene. If either picture is gone the run ends, and the caller must return.
        controller.execute(QStringLiteral("undo"));
        first = scene().item(firstID);
        second = scene().item(secondID);
        if (!first || !second)
            context.end(QStringLiteral("first image lost"));
        return first && second;
    };
    if (!undoAndFind())
        return;
    // Leaves the second picture unselected, so the Shift-drag on it has to replace the selection
    // and not extend it.
    scene().selection = ItemIDSet{firstID};
    a = first->center();
    QPointF b = second->center();
    v = at(second->center());
    shift(UITestInput::Mouse::leftDown, v + QPointF(0, 30));
    shift(UITestInput::Mouse::leftDragged, v + QPointF(20, 30));
    shift(UITestInput::Mouse::leftUp, v + QPointF(20, 30));
    context.check(
        [&] {
            // The first picture has a tighter limit of 0.5, because it must not move at all.
            return scene().selection == ItemIDSet{secondID}
            && std::abs(second->center().x() - (b.x() + 20)) < 1.5
                && std::abs(first->center().x() - a.x()) < 0.5;
        },
        QStringLiteral("shift-drag unselected image moves only it"));

    if (!undoAndFind())
        return;
    scene().selection = ItemIDSet{firstID, secondID};
    a = first->center();
    b = second->center();
    v = at(first->center());
    // The pointer travels 25 across and 15 along y, and the check compares just the horizontal
    // part. Dragging the first picture must carry the second by the same amount.
    context.drag(v + QPointF(0, 30), v + QPointF(25, 45));
    context.check(
        [&] {
            return std::abs(first->center().x() - (a.x() + 25)) < 1.5
                && std::abs(second->center().x() - (b.x() + 25)) < 1.5;
        },
        QStringLiteral("dragging selection moves group"));
    context.check(
        [&] {
            const auto& items = scene().items;
            ItemIDSet top;
            // Later items are in front, so the last two form the top: with five items, indexes 3
            // and 4. The size test stops the unsigned subtraction from wrapping, and comparing
            // sets ignores the order within the pair.
            for (size_t i = items.size() >= 2 ? items.size() - 2 : 0; i < items.size(); ++i)
                top.insert(items[i]->id());
            return top == scene().selection;
        },
        QStringLiteral("dragged group comes to front"));
    // Takes back the group drag, so its move does not carry over into what runs next.
    controller.execute(QStringLiteral("undo"));
}

} // namespace mosaro::InteractionGroups
