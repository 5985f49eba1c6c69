/*
 * Switches the window into its fullscreen presentation and back, checking how the header and the
 * content areas are laid out in both. The content bounds are measured once before the first switch
 * and serve as the yardstick for both layouts. The checks read live header state, so their place
 * between the two switches matters.
 */
#include "interaction_checks/InteractionContext.h"

#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "focus/HeaderBar.h"
#include "focus/SegmentedControl.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <cmath>

namespace mosaro::InteractionGroups {

void windowHeader(InteractionContext& context)
{
    BoardController& controller = context.controller;
    HeaderBar* header = controller.header();
    BoardView* board = controller.board();
    FocusView* focus = controller.focusView();

    context.check([&] { return header->titleTextForTesting() == QStringLiteral("Untitled*"); },
        QStringLiteral("header marks an unsaved scene"));

    const View* content = controller.window()->contentView();
    // Without a content view the bounds stay empty, and the geometry checks then compare against
    // zero instead of reading through null.
    const QRectF contentBounds = content ? content->bounds() : QRectF();

    controller.setFullScreenPresentationForTesting(true);
    // Copied while the compact header is showing; the size and corner checks use this copy, not
    // the later windowed frame.
    const QRectF pill = header->frame();

    context.check(
        [&] { return header->isFloatingForTesting(); }, QStringLiteral("fullscreen uses the compact header"));
    context.check([&] { return header->pinIsHiddenForTesting(); },
        QStringLiteral("fullscreen hides the always-on-top pin"));
    context.check([&] { return header->titleIsHiddenForTesting(); },
        QStringLiteral("fullscreen hides the header title"));
    context.check([&] { return !header->modeControl()->isHidden(); },
        QStringLiteral("fullscreen keeps the mode switch"));
    context.check([&] { return pill.width() <= 100 && pill.height() <= 40; },
        QStringLiteral("fullscreen header is a small pill"));
    // Frames are y-up: the top edge is the maximum y.
    context.check(
        [&] {
            // In QRectF bottom() is y plus height, so with y-up it is the visual top. For bounds
            // 800 high starting at 0, it must be 800 minus the margin, within 0.5.
            return std::abs(pill.right() - (contentBounds.right() - HeaderBar::floatingMargin)) < 0.5
                && std::abs(pill.bottom() - (contentBounds.bottom() - HeaderBar::floatingMargin)) < 0.5;
        },
        QStringLiteral("fullscreen pill hugs the top-right corner"));
    context.check(
        [&] {
            return std::abs(board->frame().height() - contentBounds.height()) < 0.5
                && std::abs(focus->frame().height() - contentBounds.height()) < 0.5;
        },
        QStringLiteral("fullscreen content uses the whole window"));

    controller.setFullScreenPresentationForTesting(false);

    context.check([&] { return !header->isFloatingForTesting(); }, QStringLiteral("windowed header returns"));
    context.check(
        [&] {
            // Reuses the bounds from before the switch, so the content view must have kept its
            // size.
            return std::abs(board->frame().height() - (contentBounds.height() - HeaderBar::height)) < 0.5;
        },
        QStringLiteral("windowed content leaves the header strip"));
    context.check([&] { return !header->pinIsHiddenForTesting() && !header->titleIsHiddenForTesting(); },
        QStringLiteral("windowed header restores pin and title"));
}

} // namespace mosaro::InteractionGroups
