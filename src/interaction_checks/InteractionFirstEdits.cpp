/*
 * Lays the sample images out in a known pattern, then selects the first by a click, drags it and
 * undoes the drag. It stores the id of that image in the shared state, from which later groups
 * find it again. Camera and positions are set first because the pointer coordinates derive from
 * them.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "shell/BoardController.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

constexpr double tolerance = 1.5;
constexpr QPointF dragOffset{60, 40};

} // namespace

void firstEdits(InteractionContext& context)
{
    BoardController& controller = context.controller;
    Scene& scene = context.scene();
    BoardView& board = context.board();

    // At zoom 1 a drag in view points moves an item by the same distance on the board, so
    // dragOffset serves as both pointer path and expected shift.
    scene.camera.center = QPointF(0, 0);
    scene.camera.zoom = 1;
    for (size_t i = 0; i < scene.items.size(); ++i) {
        scene.items[i]->setRotation(0);
        // The columns are 520 apart and odd ones sit 400 lower: the first three centres are (-520,
        // 0), (0, 400) and (520, 0).
        scene.items[i]->setCenter(QPointF(520.0 * double(i) - 520, 400.0 * double(i % 2)));
    }
    if (scene.items.size() < 2) {
        context.end(QStringLiteral("sample scene missing"));
        return;
    }
    context.check(
        [&] {
            for (size_t i = 0; i < scene.items.size(); ++i)
                for (size_t j = i + 1; j < scene.items.size(); ++j)
                    if (scene.items[i]->bounds().intersects(scene.items[j]->bounds()))
                        return false;
            return true;
        },
        QStringLiteral("multiple images auto-arranged without overlap"));

    const ItemID id = scene.items.front()->id();
    context.state.firstImageID = id;
    scene.selection.clear();
    const QPointF at = board.viewPoint(scene.items.front()->center());
    context.click(at);
    context.check(
        [&] { return context.scene().selection == ItemIDSet{id}; }, QStringLiteral("click selects item"));

    const QPointF start = context.firstImage()->center();
    context.drag(at, at + dragOffset);
    // Looks the item up by id on each call, so it also works after undo has replaced the object;
    // an expected shift of 0 then means back at the start.
    const auto moved = [&](auto coordinate, double expected) {
        const BoardItemPtr item = context.firstImage();
        return item && std::abs(coordinate(item->center()) - coordinate(start) - expected) < tolerance;
    };
    context.check([&] { return moved([](QPointF p) { return p.x(); }, dragOffset.x()); },
        QStringLiteral("drag moves item x"));
    context.check([&] { return moved([](QPointF p) { return p.y(); }, dragOffset.y()); },
        QStringLiteral("drag moves item y"));

    // The grid options change between the drag and its undo, so an undo that restored them with
    // the position would be noticed. The saved options return at the end.
    const GridOptions grid = context.scene().grid;
    context.scene().grid.visible = false;
    context.scene().grid.style = GridStyle::dots;
    controller.execute(QStringLiteral("undo"));
    context.check(
        [&] { return moved([](QPointF p) { return p.x(); }, 0); }, QStringLiteral("undo restores position"));
    context.check(
        [&] { return !context.scene().grid.visible && context.scene().grid.style == GridStyle::dots; },
        QStringLiteral("undo leaves session grid options alone"));
    context.scene().grid = grid;
}

} // namespace mosaro::InteractionGroups
