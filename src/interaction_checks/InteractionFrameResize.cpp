/*
 * Drives the board's frame-resize mode from start to finish on the first image and checks what the
 * board and the Focus view make of it. The image is first put into a known frame, then a resize is
 * confirmed and undone, a second is cancelled after two drags, and a third is confirmed and reset.
 * Every stage compares against that starting frame, so the order matters: a stage that failed to
 * return to it would upset the next. A scene save and load is checked last, then the image's own
 * values are put back.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/FocusGeometry.h"
#include "focus/FocusView.h"
#include "platform/Image.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"

#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

// The frame the group gives the first image.
constexpr QSizeF testSize{240, 160};

bool near(double a, double b, double tolerance)
{
    // The bound is exclusive: with a tolerance of 0.5, a width of 240.4 matches 240 and a width of
    // 240.5 does not.
    return std::abs(a - b) < tolerance;
}

// Holds what the group overwrites on the image, so that the closing lines can write it back.
struct SavedFrame
{
    QPointF center;
    QSizeF size;
    QSizeF contentScale;
    QPointF contentOffset;
    double contentZoom;
    double cardRotation;
};

} // namespace

// The caller must have set firstImageID and the scene must still hold that image, because both are
// dereferenced before any check runs.
void frameResize(InteractionContext& context)
{
    BoardController& controller = context.controller;
    BoardView& board = context.board();
    const ItemID firstID = *context.state.firstImageID;
    BoardItemPtr first = context.firstImage();
    // Looks the image up again after a command that may have replaced the item object. If the
    // lookup finds nothing the old pointer stays, so the lines that follow still have an object to
    // read.
    const auto refresh = [&] {
        if (BoardItemPtr now = context.firstImage())
            first = now;
    };
    const auto key = [&](Qt::Key code, QChar character) { context.input.key(code, QString(character)); };

    // The values are matched to the fields by position. Size and content scale share a type, as do
    // center and content offset, so a swapped pair would compile and restore the wrong values.
    const SavedFrame saved{first->center(), first->size(), first->contentScale(), first->contentOffset(),
        first->contentZoom(), first->cardRotation()};
    // These setters give the later checks their fixed numbers: a frame of 240 by 160 with content
    // scale 1, zoom 1 and no rotation or offset.
    first->setCenter(QPointF(0, 0));
    first->setSize(testSize);
    first->setCardRotation(0);
    first->setContentZoom(1);
    first->setContentScale(QSizeF(1, 1));
    first->setContentOffset(QPointF(0, 0));

    auto item = MenuItem::make(QStringLiteral("Resize Frame"));
    item->setCommandID(QStringLiteral("resizeFrame"));
    context.check([&] { return controller.validateMenuItem(*item); },
        QStringLiteral("Resize Frame is enabled for a single image"));
    // Needs a second item on the board. With the first image alone, the multiple-selection check
    // is skipped.
    if (const BoardItemPtr other = UITestLookups::firstItemOutside(context.scene().items, {firstID})) {
        context.scene().selection = ItemIDSet{firstID, other->id()};
        context.check([&] { return !controller.validateMenuItem(*item); },
            QStringLiteral("Resize Frame is disabled for multiple images"));
        // The selection goes back to the one image before frame mode starts, since the command has
        // just been required to be disabled for two.
        context.scene().selection = ItemIDSet{firstID};
    }

    board.beginFrameResize();
    context.check(
        [&] { return board.frameResizeActiveForTesting(); }, QStringLiteral("Resize Frame arms frame mode"));
    // The zoom control's rectangle is asked for while frame mode is on. A click there must leave
    // the zoom as it was and also end frame mode.
    if (const auto zoomRect = board.controlRectForTesting(ItemControl::zoom, *first)) {
        const double cz = first->contentZoom();
        context.click(zoomRect->center());
        context.check(
            [&] { return near(first->contentZoom(), cz, 0.001) && !board.frameResizeActiveForTesting(); },
            QStringLiteral("hidden image controls are not clickable in frame mode"));
    }

    // The click above is expected to have ended frame mode, so it is started again before a handle
    // is looked up.
    board.beginFrameResize();
    if (const auto handle = board.frameResizeHandlePointForTesting(3, *first)) {
        // Size and content scale are read before the drag, because the check on the content
        // compares their products before and after it.
        const QSizeF s1 = first->size();
        const QSizeF k1 = first->contentScale();
        // The drag is purely horizontal, so the width is what must grow. Releasing it must leave
        // the resize pending instead of applying it.
        context.drag(*handle, *handle + QPointF(60, 0));
        context.check([&] { return board.frameResizePendingForTesting(); },
            QStringLiteral("frame resize waits for confirmation"));
        context.check([&] { return board.frameConfirmBarRectForTesting().has_value(); },
            QStringLiteral("frame resize shows a floating confirm bar"));
        context.check(
            [&] { return first->size().width() > testSize.width() && first->contentScale().width() < 1; },
            QStringLiteral("frame grows while image content compensates"));
        context.check(
            [&] {
                // Frame size times content scale has to stay constant on both axes. If the drag
                // widens the frame from 240 to 300, the content scale must drop from 1 to 0.8, as
                // 300 * 0.8 is 240 again.
                return near(s1.width() * k1.width(), first->size().width() * first->contentScale().width(),
                           0.5)
                    && near(s1.height() * k1.height(),
                        first->size().height() * first->contentScale().height(), 0.5);
            },
            QStringLiteral("frame resize keeps the image content scale"));
        // Confirming ends frame mode but keeps the new size, which the Focus checks below rely on.
        key(Qt::Key_Return, QChar(13));
        context.check([&] { return !board.frameResizeActiveForTesting(); },
            QStringLiteral("Return confirms the frame resize"));

        FocusView* focus = controller.focusView();
        focus->select(firstID);
        // The floor of 1 on the height keeps the division defined for a flat frame. A frame of 300
        // by 160 gives 1.875.
        const double aspect = first->size().width() / std::max(1.0, first->size().height());
        const ImageRef source = first->focusSourceImage(std::nullopt);
        context.check(
            [&] {
                // The source is tested before its width and height are read, so a missing image
                // fails the check instead of being dereferenced. The ratio must be that of the
                // widened frame, within 0.02.
                return near(first->focusZoom(), 1, 0.001) && source
                    && near(double(source->width()) / double(source->size().height()), aspect, 0.02);
            },
            QStringLiteral("Focus uses the rendered board frame as its image"));
        // Scale and source image are both taken before the Focus reset, which must change neither:
        // it acts on the Focus state and leaves the board's frame alone.
        const QSizeF k2 = first->contentScale();
        const ImageRef i2 = first->focusSourceImage(std::nullopt);
        focus->resetCurrentImage();
        const ImageRef i3 = first->focusSourceImage(std::nullopt);
        context.check([&] { return first->contentScale() == k2 && i3 == i2; },
            QStringLiteral("Focus reset keeps the board frame image"));

        // One undo has to bring back both the width of 240 and the content scale of 1. If the drag
        // and its confirmation were recorded apart, or the Focus reset had added a step of its
        // own, a single undo would not get there.
        controller.execute(QStringLiteral("undo"));
        refresh();
        context.check(
            [&] {
                return near(first->size().width(), testSize.width(), 0.5)
                    && near(first->contentScale().width(), 1, 0.001);
            },
            QStringLiteral("frame resize is one undo step"));
    } else {
        // A missing handle is reported here. The two later stages use the same lookup and skip
        // their checks quietly.
        context.fail(QStringLiteral("frame resize handle not found"));
    }

    // Focus zoom and pan are read before the second resize starts, as the values that cancelling
    // must bring back.
    const double fz = first->focusZoom();
    const QPointF fp = first->focusPan();
    board.beginFrameResize();
    if (const auto handle = board.frameResizeHandlePointForTesting(4, *first)) {
        context.drag(*handle, *handle + QPointF(30, 20));
        context.check([&] { return board.frameResizePendingForTesting(); },
            QStringLiteral("second frame resize is pending"));
        // The handle's position is asked for after the first drag, because that drag has already
        // moved the frame's edges.
        if (const auto other = board.frameResizeHandlePointForTesting(0, *first)) {
            context.drag(*other, *other + QPointF(20, 10));
            context.check(
                [&] { return board.frameResizeActiveForTesting() && board.frameResizePendingForTesting(); },
                QStringLiteral("another frame handle continues frame mode"));
        }
        // One Escape must drop both drags together and return to the frame from before the first
        // of them, not to the state between the two.
        key(Qt::Key_Escape, QChar(27));
        context.check(
            [&] {
                return !board.frameResizeActiveForTesting()
                    && near(first->size().width(), testSize.width(), 0.5)
                    && near(first->contentScale().width(), 1, 0.001) && near(first->focusZoom(), fz, 0.001)
                    && first->focusPan() == fp;
            },
            QStringLiteral("Escape cancels the whole frame resize and restores Focus state"));
    }

    board.beginFrameResize();
    if (const auto handle = board.frameResizeHandlePointForTesting(4, *first)) {
        // This drag moves on both axes, which is why the reset below is checked for height as well
        // as width.
        context.drag(*handle, *handle + QPointF(40, 25));
        key(Qt::Key_Return, QChar(13));
        // The resize is already confirmed, so this is no cancel: the reset must itself find the
        // way back to 240 by 160 and content scale 1.
        controller.execute(QStringLiteral("resetImage"));
        refresh();
        context.check(
            [&] {
                return near(first->size().width(), testSize.width(), 0.5)
                    && near(first->size().height(), testSize.height(), 0.5)
                    && near(first->contentScale().width(), 1, 0.001)
                    && near(first->contentScale().height(), 1, 0.001);
            },
            QStringLiteral("Reset Image undoes frame resizing"));
        FocusView* focus = controller.focusView();
        // Decodes are settled before the drawn extent is measured, since the check requires a
        // picture with a width and height above zero.
        context.settleDecodes();
        context.check(
            [&] {
                // The picture is drawn inside the image area less its margins on every side.
                const QRectF area = focus->imageAreaForTesting().adjusted(FocusGeometry::imageAreaInset,
                    FocusGeometry::imageAreaInset, -FocusGeometry::imageAreaInset,
                    -FocusGeometry::imageAreaInset);
                const QSizeF extent = focus->drawnImageExtentForTesting();
                // The reset must also clear zoom, pan, rotation and flip in Focus, and the picture
                // must fit the inset area with half a unit of slack for rounding.
                return near(first->focusZoom(), 1, 0.001) && first->focusPan() == QPointF(0, 0)
                    && std::abs(first->focusRotation()) < 0.001 && !first->focusFlipX() && extent.width() > 0
                    && extent.height() > 0 && extent.width() <= area.width() + 0.5
                    && extent.height() <= area.height() + 0.5;
            },
            QStringLiteral("frame-resize reset mirrors to Focus"));
    }

    // The two factors differ from each other and from 1, so a load that swapped the axes or fell
    // back to a scale of 1 would be noticed.
    first->setContentScale(QSizeF(1.5, 1.2));
    const auto index = std::find(context.scene().items.begin(), context.scene().items.end(), first);
    // The scene is written to a document and read back in memory. The reloaded items are separate
    // objects, so the counterpart is found by its position in the list, not by pointer.
    const Scene reloaded = Scene::load(context.scene().document());
    if (index != context.scene().items.end()) {
        // The end iterator has been ruled out, so the difference is not negative and the cast
        // keeps its value.
        const size_t position = size_t(index - context.scene().items.begin());
        if (position < reloaded.items.size()) {
            const BoardItemPtr counterpart = reloaded.items[position];
            context.check(
                [&] {
                    return near(counterpart->contentScale().width(), 1.5, 0.001)
                        && near(counterpart->contentScale().height(), 1.2, 0.001);
                },
                QStringLiteral("frame resize scale survives a scene round trip"));
        }
    }

    // The values go straight back through the setters, without an undo command. They reach the
    // item now on the board because the pointer was refreshed after each undo and reset above.
    first->setCenter(saved.center);
    first->setSize(saved.size);
    first->setContentScale(saved.contentScale);
    first->setContentOffset(saved.contentOffset);
    first->setContentZoom(saved.contentZoom);
    first->setCardRotation(saved.cardRotation);
    controller.selectionDidChange();
}

} // namespace mosaro::InteractionGroups
