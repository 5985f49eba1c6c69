/*
 * Rotates and scales the selected cards as a group. Starting a gesture stores the cards' original
 * values and the pointer's start in m_interaction; each drag step recomputes the result from
 * those, so steps do not add up errors. Results are checked for the whole group before a card is
 * touched, and a refused step leaves m_didChange as it was.
 */
#include "canvas/BoardView.h"

#include "board/FiniteValues.h"
#include "board/NoteStyle.h"
#include "board/Scene.h"
#include "canvas/EdgeSnapping.h"
#include "canvas/HandleScaling.h"
#include "stores/AppSettings.h"

#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

double angleFrom(QPointF center, QPointF point)
{
    return std::atan2(point.y() - center.y(), point.x() - center.x());
}

QHash<ItemID, Interactions::CardRecord> cardRecords(const std::vector<BoardItemPtr>& items)
{
    QHash<ItemID, Interactions::CardRecord> records;
    for (const BoardItemPtr& item : items)
        records.insert(item->id(), Interactions::CardRecord{item->center(), item->cardRotation()});
    return records;
}

} // namespace

void BoardView::beginRKeyRotation(QPointF b)
{
    // A press over an unselected card selects that card alone; over a selected card or empty board
    // the selection stays, so a group can be turned. The frame is taken after this so that it fits
    // the new selection.
    if (!m_boardLocked)
        if (const auto hit = scene->hitTest(b); hit && !scene->selection.contains(hit->id())) {
            setSelection({hit->id()});
            notifySelectionChanged();
        }
    const auto frame = selectionFrame();
    if (!frame)
        return;
    openUndoGroup();
    Interactions::RotateCards state;
    state.center = frame->center;
    state.startAngle = angleFrom(frame->center, b);
    state.items = cardRecords(scene->sortedSelection());
    state.snap = rotationSnap;
    m_interaction = state;
    update();
}

void BoardView::beginGizmoRotation(const SelectionFrame& frame, QPointF b)
{
    openUndoGroup();
    Interactions::RotateCards state;
    state.center = frame.center;
    state.startAngle = angleFrom(frame.center, b);
    state.items = cardRecords(scene->sortedSelection());
    state.snap = rotationSnap;
    setCursor(rotateCursor());
    m_interaction = state;
    update();
}

void BoardView::dragRotateCards(const Interactions::RotateCards& state, QPointF b, ModifierFlags flags)
{
    setCursor(rotateCursor());
    // Each angle lies between -pi and pi, so the difference can jump by a full turn: from 3.0 to
    // -3.0 gives -6.0, which leaves a card in the same pose as +0.28.
    double d = angleFrom(state.center, b) - state.startAngle;
    const auto selected = scene->sortedSelection();
    if (state.snap && flags.testFlag(ModifierFlag::shift)) {
        // The first card lands on a multiple of the step; the others turn by the same amount.
        double r0 = 0;
        if (!selected.empty())
            if (const auto first = state.items.constFind(selected.front()->id());
                first != state.items.constEnd())
                r0 = first->cardRotation;
        // With a step of 0.25, a first card at 0.1 and a turn of 0.3, 0.4 / 0.25 = 1.6 rounds to
        // 2, so d becomes 0.5 - 0.1 = 0.4.
        d = *state.snap * EdgeSnapping::roundHalfAway((r0 + d) / *state.snap) - r0;
    }
    // Holds the results until the whole group has passed the check. The raw pointers are meant for
    // this call alone, while the selected list holds the items.
    struct Turned
    {
        BoardItem* item;
        double cardRotation;
        QPointF center;
    };
    std::vector<Turned> turned;
    for (const BoardItemPtr& item : selected) {
        const auto record = state.items.constFind(item->id());
        // A card selected after the gesture began has no original to turn from, so it is left
        // alone.
        if (record == state.items.constEnd())
            continue;
        turned.push_back({item.get(), record->cardRotation + d,
            state.center + HandleScaling::rotated(record->center - state.center, d)});
        // Cards far apart can turn out of the numbers; then the group stays as it was.
        if (!FiniteValues::all(turned.back().cardRotation, turned.back().center))
            return;
    }
    m_didChange = true;
    for (const Turned& t : turned) {
        t.item->setCardRotation(t.cardRotation);
        t.item->setCenter(t.center);
    }
    update();
}

void BoardView::startScale(int handle, const SelectionFrame& frame, QPointF b, bool aspect)
{
    QHash<ItemID, ScaleOriginal> items;
    for (const BoardItemPtr& item : scene->sortedSelection())
        items.insert(item->id(), ScaleOriginal{item->center(), item->size(), item->fontSize()});
    // The anchor is stored as a board point taken from the frame at the press, so it stays put
    // while the cards change size.
    m_interaction = Interactions::Scale{
        handle, frame.toBoard(frame.anchorLocal(handle)), frame.rotation, b, items, aspect};
}

void BoardView::dragScale(const Interactions::Scale& state, QPointF b, ModifierFlags flags)
{
    const bool keep = AppSettings::shared().keepAspectRatio() != flags.testFlag(ModifierFlag::shift);
    if (!applyScale(state.handle, state.anchor, state.rotation, state.startBoard, state.items, b, keep))
        return;
    m_didChange = true;
    update();
}

bool BoardView::applyScale(int handle, QPointF anchor, double rotation, QPointF startBoard,
    const QHash<ItemID, ScaleOriginal>& items, QPointF current, bool keepAspect)
{
    const auto f = HandleScaling::factors(handle, anchor, rotation, startBoard, current, keepAspect);
    if (!f)
        return true;
    // A scale that takes any card out of the numbers a board can hold scales none of them.
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        if (!FiniteValues::all(HandleScaling::scaledCenter(it.value().center, anchor, rotation, *f),
                HandleScaling::scaledSize(it.value().size, *f)))
            return false;
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        const auto item = scene->item(it.key());
        // The card may have left the scene since the press.
        if (!item)
            continue;
        const ScaleOriginal& original = it.value();
        const QPointF center = HandleScaling::scaledCenter(original.center, anchor, rotation, *f);
        QSizeF size = HandleScaling::scaledSize(original.size, *f);
        if (item->kind() == ItemKind::note) {
            // A note keeps its font; its width follows the drag (never for the top and bottom
            // handles) and its height always follows its text.
            const double s = NoteStyle::noteScale(item->fontSize());
            const bool widthHandle = SelectionFrame::isCorner(handle) || SelectionFrame::isSide(handle);
            // The lower limit grows with the font scale s. A top or bottom handle keeps the width
            // from the press, whatever the factors say.
            const double width
                = widthHandle ? std::max(size.width(), NoteStyle::minWidth * s) : original.size.width();
            // Needs the final width, because that decides where the text wraps.
            const QSizeF fitted = NoteStyle::fittedSize(
                NoteStyle::attributedText(*item), width, s, NoteStyle::font(item->fontSize()));
            // The tallest of three wins: the wrapped text, the scaled minimum, and two margins
            // plus 4, also scaled; at s = 2 the last is four margins plus 8.
            const double height
                = std::max({fitted.height(), NoteStyle::minHeight * s, 2 * NoteStyle::margin * s + 4 * s});
            size = QSizeF(width, height);
        }
        item->setCenter(center);
        item->setSize(size);
        // Both calls follow the new centre and size so that they work from the card as it now
        // stands.
        item->clampContentOffset();
        item->syncFocusFromBoard();
        if (item->kind() == ItemKind::note && m_editingNoteID && *m_editingNoteID == item->id())
            markEditedNoteLayoutChanged();
    }
    return true;
}

} // namespace mosaro
