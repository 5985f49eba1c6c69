/*
 * Edits a note in place: an editor widget lies over the card, typing goes into the note at once,
 * and closing keeps, restores or removes the note. beginNoteEditing saves the note's original
 * values and opens an edit at the host, unless the caller already has; commitNoteEditing compares
 * against those values and ends that edit. m_noteEditor and m_editingNoteID are set and cleared as
 * a pair. Any change to the note's size, centre or the camera has to be followed by
 * layoutNoteEditor, or the editor no longer covers the card.
 */
#include "canvas/BoardView.h"

#include "board/FiniteValues.h"
#include "board/NoteStyle.h"
#include "canvas/HandleScaling.h"
#include "canvas/NoteEditorView.h"
#include "canvas/NoteFormatBar.h"
#include "canvas/NoteTextView.h"

#include <QTextCursor>
#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

// Differences in size, position or font size up to this much count as rounding: a width of
// 200.0004 against 200 is no change.
constexpr double geometryEpsilon = 0.001;

// The note's height for a width: its text wrapped there, at least one line plus the margins.
double noteHeight(const BoardItem& note, double width)
{
    const double scale = NoteStyle::noteScale(note.fontSize());
    const double h = NoteStyle::fittedSize(
        NoteStyle::attributedText(note), width, scale, NoteStyle::font(note.fontSize()))
                         .height();
    // The largest of three heights wins. The two floors are multiplied by the note's scale, so at
    // scale 2 both are twice as tall.
    return std::max({h, NoteStyle::minHeight * scale, (4 + 2 * NoteStyle::margin) * scale});
}

} // namespace

bool BoardView::noteEditingActive() const
{
    return m_noteEditor != nullptr;
}

// Null while no note is edited. The view keeps control of the editor's lifetime, so the pointer
// must not be held past the end of the edit, where removeNoteEditor schedules its deletion.
NoteEditorView* BoardView::noteEditor() const
{
    return m_noteEditor.data();
}

bool BoardView::noteEditorHasSelection() const
{
    return m_noteEditor && m_noteEditor->hasSelection();
}

// Looks the note up by ID on every call instead of keeping a pointer, so a note that leaves the
// scene during the edit gives null. Callers have to test for that.
BoardItemPtr BoardView::editedNote() const
{
    if (!m_editingNoteID || !scene)
        return nullptr;
    BoardItemPtr item = scene->item(*m_editingNoteID);
    return item && item->kind() == ItemKind::note ? item : nullptr;
}

std::vector<BoardItemPtr> BoardView::selectedNotes() const
{
    // The stacking order stands in for the selection's own order, which nothing defines.
    std::vector<BoardItemPtr> notes;
    for (const BoardItemPtr& item : scene->sortedSelection())
        if (item->kind() == ItemKind::note)
            notes.push_back(item);
    return notes;
}

// isNew lets the commit remove the note if it is still empty. undoStarted says that the caller has
// already opened the host's edit, so no second one is opened here; commitNoteEditing ends it in
// either case.
void BoardView::beginNoteEditing(const ItemID& itemID, bool isNew, bool undoStarted)
{
    if (m_boardLocked || !scene)
        return;
    BoardItemPtr note = scene->item(itemID);
    if (!note || note->kind() != ItemKind::note)
        return;
    // Closes the earlier edit before the beginEdit below, so the two notes do not share one open
    // edit.
    if (m_noteEditor)
        commitNoteEditing();
    // The commit may have removed an empty new note; this one must still be there.
    note = scene->item(itemID);
    if (!note)
        return;
    if (!undoStarted && m_host)
        m_host->beginEdit();

    scene->selection = {itemID};
    m_editingNoteID = itemID;
    m_editingNoteIsNew = isNew;
    // These values are what commitNoteEditing compares with and writes back. They must be taken
    // before fitNoteEditorCard runs further down, since fitting can already change size and
    // centre.
    m_editingNoteOriginalText = note->text();
    m_editingNoteOriginalFontSize = note->fontSize();
    m_editingNoteOriginalAlignment = note->noteAlignment();
    m_editingNoteOriginalSize = note->size();
    m_editingNoteOriginalCenter = note->center();
    // Tells a resize or move made by the user apart from the automatic fitting, which leaves this
    // flag alone.
    m_editingNoteLayoutUserChanged = false;
    hideHoverControls();

    auto* editor = new NoteEditorView(*note, scene->camera.zoom, this);
    // The callbacks hold a guarded pointer, so a call that comes after the view is gone does
    // nothing.
    editor->onTextChange = [view = QPointer<BoardView>(this)](const NoteText& text) {
        if (view)
            view->noteTextDidChange(text);
    };
    editor->onSelectionChange = [view = QPointer<BoardView>(this)] {
        if (view)
            view->updateNoteFormatBar();
    };
    // Has to be set before the fitting below: layoutNoteEditor returns at once while there is no
    // editor.
    m_noteEditor = editor;
    editor->show();
    // The format bar stays above the card when the two overlap.
    m_noteFormatBar->raise();
    fitNoteEditorCard();
    layoutNoteEditor();

    editor->focus();
    editor->textView()->selectWholeNote();

    updateNoteFormatBar();
    if (m_host)
        m_host->selectionDidChange();
    update();
}

// Lays the editor over the card as an upright rectangle around the card's centre, with the
// rotation given separately. A note of 200 by 100 at zoom 1.5, centred in the view at (400, 300),
// gets a frame of 300 by 150 starting at (250, 225).
void BoardView::layoutNoteEditor()
{
    const BoardItemPtr note = editedNote();
    if (!m_noteEditor || !note)
        return;
    // The floors on zoom and size keep the frame from collapsing to nothing.
    const double z = std::max(scene->camera.zoom, 0.01);
    const QPointF c = viewPoint(note->center());
    const QSizeF size(std::max(note->size().width(), 1.0) * z, std::max(note->size().height(), 1.0) * z);
    // The editor is never mirrored, but on a flipped board its outline turns the other way, as the
    // mirrored card does, so the two stay one on top of the other.
    const double degrees = note->cardRotation() * 180 / M_PI;
    m_noteEditor->setDisplayZoom(z);
    m_noteEditor->setFrameCenterRotation(scene->boardFlipped ? -degrees : degrees);
    m_noteEditor->setFrame(
        QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height()));
    m_noteEditor->setAlphaValue(note->opacity());
    m_noteEditor->syncTextContainerWidth();
}

void BoardView::noteTextDidChange(const NoteText& text)
{
    if (!m_editingNoteID)
        return;
    const BoardItemPtr note = scene->item(*m_editingNoteID);
    if (!note)
        return;
    const double zoom = m_noteEditor ? m_noteEditor->zoom() : 1;
    // The editor holds its text at display zoom, so the zoom is taken out first. Only the plain
    // string goes into the note; fitNoteEditorCard then measures the note and not the editor,
    // which is why the text is stored before fitting.
    note->setText(NoteStyle::unscaled(text, zoom).string);
    fitNoteEditorCard();
    updateNoteFormatBar();
    update();
}

// Keeps the width it finds, wraps the text to it and takes the resulting size. When an unrotated
// card of 200 by 100 grows to 200 by 140, half is (0, 20): the centre moves down by 20 and the top
// edge stays in place.
void BoardView::fitNoteEditorCard()
{
    const BoardItemPtr note = editedNote();
    if (!note)
        return;
    const QSizeF old = note->size();
    const QSizeF fitted = NoteStyle::fittedSize(NoteStyle::attributedText(*note), old.width(),
        NoteStyle::noteScale(note->fontSize()), NoteStyle::font(note->fontSize()));
    // The card's own top-left corner stays where it is: it grows to the right and downward in
    // its rotated frame.
    const QPointF half((fitted.width() - old.width()) / 2, (fitted.height() - old.height()) / 2);
    note->setCenter(note->center() + HandleScaling::rotated(half, note->cardRotation()));
    note->setSize(fitted);
    layoutNoteEditor();
}

// The note and the editor both receive the clamped size, so they stay in step. commitNoteEditing
// later finds the change by comparing font sizes, so no flag is set here.
void BoardView::applyNoteFontSize(double size)
{
    const BoardItemPtr note = editedNote();
    if (!note)
        return;
    const double clamped = std::clamp(size, noteMinimumFontSize, noteMaximumFontSize);
    note->setFontSize(clamped);
    if (m_noteEditor)
        m_noteEditor->setFontSize(clamped);
    fitNoteEditorCard();
    updateNoteFormatBar();
    update();
}

// With no note open, an editor is first opened on the front entry of selectedNotes, so the change
// falls inside an edit that can be undone. Other selected notes are not changed.
void BoardView::handleNoteFormatAction(const NoteFormatAction& action)
{
    if (!editedNote()) {
        const auto notes = selectedNotes();
        if (notes.empty())
            return;
        beginNoteEditing(notes.front()->id(), false, false);
        // A locked board opens no editor, and the action is dropped.
        if (!editedNote() || !m_noteEditor)
            return;
    }
    const BoardItemPtr note = editedNote();
    if (action.kind == NoteFormatAction::Kind::alignment) {
        note->setNoteAlignment(action.alignment);
        if (m_noteEditor)
            m_noteEditor->setAlignment(action.alignment);
        fitNoteEditorCard();
        update();
    } else {
        applyNoteFontSize(action.fontSize);
    }
    updateNoteFormatBar();
}

// Clears the widget and the edit state but does not end the host's edit; commitNoteEditing does
// that right after.
void BoardView::removeNoteEditor(bool restoreFocus)
{
    if (NoteEditorView* editor = m_noteEditor.data()) {
        // Cut before hide(), so nothing the editor reports on its way out can reach this view.
        editor->onTextChange = nullptr;
        editor->onSelectionChange = nullptr;
        editor->hide();
        // Off the canvas at once, so nothing finds it among the subviews; deleted once the event
        // that ended the edit has finished with it.
        editor->setParent(nullptr);
        editor->deleteLater();
    }
    // Cleared now rather than at the deferred deletion, so noteEditingActive() is false as soon as
    // this returns.
    m_noteEditor = nullptr;
    m_editingNoteID.reset();
    m_editingNoteIsNew = false;
    m_editingNoteLayoutUserChanged = false;
    // Focus returns to the canvas only if the editor had it; otherwise it would be pulled from
    // whatever holds it now.
    if (restoreFocus)
        setFocus(Qt::OtherFocusReason);
}

// Ends in one of four ways: the note is gone, it is new and blank and gets removed, it is
// unchanged and gets restored, or it is kept with its changes. Each way ends the host's edit once.
void BoardView::commitNoteEditing()
{
    if (!m_noteEditor)
        return;
    const BoardItemPtr note = editedNote();
    // Focus and text are read up front, because removeNoteEditor lets go of the editor.
    const bool hadFocus = m_noteEditor->textHasFocus();
    const NoteText finalText = NoteStyle::unscaled(
        NoteStyle::trimmingTrailingNewlines(m_noteEditor->attributedText()), m_noteEditor->zoom());

    if (!note) {
        removeNoteEditor(hadFocus);
        if (m_host)
            m_host->endEdit(false);
        updateNoteFormatBar();
        update();
        return;
    }

    note->setText(finalText.string);
    if (m_editingNoteIsNew && finalText.string.trimmed().isEmpty()) {
        // A new note nobody wrote in was never really added: no note and no undo step.
        const ItemID id = note->id();
        removeNoteEditor(hadFocus);
        scene->items.eraseIf([&id](const BoardItemPtr& item) { return item->id() == id; });
        scene->selection.remove(id);
        if (m_host) {
            m_host->endEdit(false);
            m_host->selectionDidChange();
        }
        updateNoteFormatBar();
        update();
        return;
    }

    const bool styleChanged = std::abs(note->fontSize() - m_editingNoteOriginalFontSize) > geometryEpsilon
        || note->noteAlignment() != m_editingNoteOriginalAlignment;
    const bool geometryChanged
        = std::abs(note->size().width() - m_editingNoteOriginalSize.width()) > geometryEpsilon
        || std::abs(note->size().height() - m_editingNoteOriginalSize.height()) > geometryEpsilon
        || std::abs(note->center().x() - m_editingNoteOriginalCenter.x()) > geometryEpsilon
        || std::abs(note->center().y() - m_editingNoteOriginalCenter.y()) > geometryEpsilon;
    // Changed geometry counts only if the user caused it. If fitting alone took the height from
    // 100 to 104 on opening, the note is still unchanged and gets its 100 back. A new note that
    // has text is never unchanged.
    const bool unchanged = !m_editingNoteIsNew && note->text() == m_editingNoteOriginalText && !styleChanged
        && (!geometryChanged || !m_editingNoteLayoutUserChanged);
    if (unchanged) {
        // Opening and closing a note leaves it exactly as it was, fitting included.
        note->setText(m_editingNoteOriginalText);
        note->setFontSize(m_editingNoteOriginalFontSize);
        note->setNoteAlignment(m_editingNoteOriginalAlignment);
        note->setSize(m_editingNoteOriginalSize);
        note->setCenter(m_editingNoteOriginalCenter);
    } else {
        // Trailing newlines were trimmed above, so the card is fitted once more to the final text.
        fitNoteEditorCard();
    }
    // The editor goes first: the controller closes the edit's undo group only when no edit is open.
    removeNoteEditor(hadFocus);
    if (m_host) {
        m_host->endEdit(!unchanged);
        if (!unchanged)
            m_host->sceneDidChange();
    }
    updateNoteFormatBar();
    update();
}

void BoardView::focusNoteEditor()
{
    if (m_noteEditor)
        m_noteEditor->focus();
}

// False means that nothing was done here, either because no note is open or because the command is
// not one of these.
bool BoardView::performNoteEditorCommand(const QString& id)
{
    if (!m_noteEditor)
        return false;
    NoteTextView* text = m_noteEditor->textView();
    if (id == QLatin1String("copy")) {
        text->copySelection();
    } else if (id == QLatin1String("paste")) {
        text->paste();
    } else if (id == QLatin1String("delete")) {
        text->deleteBackward();
    } else if (id == QLatin1String("selectAll")) {
        text->selectWholeNote();
    } else if (id == QLatin1String("undo")) {
        text->undoEdit();
    } else if (id == QLatin1String("redo")) {
        text->redoEdit();
    } else {
        return false;
    }
    return true;
}

void BoardView::updateNoteFormatBar()
{
    const BoardItemPtr note = editedNote();
    const bool show = !m_boardLocked && !m_frameResizeItemID && m_noteEditor && note;
    if (!show) {
        m_noteFormatBar->setHidden(true);
        return;
    }
    // Must come before placeNoteFormatBar, which skips a hidden bar.
    m_noteFormatBar->setHidden(false);
    m_noteFormatBar->update(note.get());
    m_noteFormatBar->setNeedsLayout();
    placeNoteFormatBar();
}

// Centres the bar across the canvas: 1000 wide with a bar of 300 puts its left edge at 350.
void BoardView::placeNoteFormatBar()
{
    if (m_noteFormatBar->isHidden())
        return;
    const QSizeF size = m_noteFormatBar->fittingSize();
    m_noteFormatBar->setFrame(
        QRectF((bounds().width() - size.width()) / 2, formatBarTopInset, size.width(), size.height()));
    m_noteFormatBar->layoutIfNeeded();
}

bool BoardView::noteFormatBarVisibleForTesting() const
{
    return !m_noteFormatBar->isHidden();
}

bool BoardView::noteEditingResizeHit(QPointF view) const
{
    const BoardItemPtr note = editedNote();
    if (!m_noteEditor || !note || scene->selection != ItemIDSet{note->id()})
        return false;
    const auto frame = selectionFrame();
    if (!frame || !selectionGizmoIsUsable(*frame))
        return false;
    // The side handles, which are all an edited note shows.
    for (const int index : handleIndices(*frame)) {
        const QPointF handle = handleViewPoint(*frame, index);
        if (std::hypot(view.x() - handle.x(), view.y() - handle.y()) < noteHandleHitRadius)
            return true;
    }
    return false;
}

bool BoardView::noteEditingPanHit(QPointF view) const
{
    if (!m_noteEditor || !m_editingNoteID)
        return false;
    const auto frame = selectionFrame();
    if (!frame || !selectionGizmoIsUsable(*frame))
        return false;
    // The band's width is given in view points and divided by the zoom to get board units: a band
    // of 10 at zoom 2 is 5 on the board.
    return frame->bandContains(
        frame->toLocal(boardPoint(view)), noteBandWidth / std::max(scene->camera.zoom, 0.01));
}

// True where the canvas should take the press instead of the editor lying over it. mouseDown makes
// the same two tests to keep the edit open.
bool BoardView::shouldDeferNoteEditorHit(QPointF view) const
{
    return noteEditingResizeHit(view) || noteEditingPanHit(view);
}

// Every step is worked out from the values saved at the press, so rounding does not build up
// during a drag. False means that nothing was changed, and mouseDragged then records no edit.
bool BoardView::dragNoteWidth(const NoteWidthDrag& drag, QPointF board)
{
    const BoardItemPtr note = scene ? scene->item(drag.itemID) : nullptr;
    if (!note || note->kind() != ItemKind::note)
        return false;
    const double theta = note->cardRotation();
    const QPointF d = board - drag.startBoard;
    // The part of the drag that runs along the card's own horizontal axis. For a card turned by 90
    // degrees, 30 down the board gives 30 along the card.
    const double along = std::cos(theta) * d.x() + std::sin(theta) * d.y();
    const double scale = NoteStyle::noteScale(note->fontSize());
    const bool right = drag.side == NoteWidthDrag::rightHandle;
    // On the left handle, outward is the negative direction, so the sign is turned. The lower
    // bound grows with the font scale.
    const double w = std::max(drag.startSize.width() + (right ? along : -along), NoteStyle::minWidth * scale);
    const double h = noteHeight(*note, w);
    // Half the change goes to the centre, which holds the opposite edge still: 200 widened to 260
    // by the right handle moves the centre 30 to the right. The height is treated the same way, so
    // the top edge stays too.
    const double hx = (w - drag.startSize.width()) / 2;
    const QPointF shift(right ? hx : -hx, (h - drag.startSize.height()) / 2);
    const QPointF center = drag.startCenter + HandleScaling::rotated(shift, theta);
    // A tall note far out whose height collapses to its text can move past the largest numbers.
    if (!FiniteValues::all(w, h, center))
        return false;
    note->setSize(QSizeF(w, h));
    note->setCenter(center);
    // Without this, commitNoteEditing would take the new width for automatic fitting and put the
    // old one back if the text is unchanged.
    m_editingNoteLayoutUserChanged = true;
    if (m_noteEditor && m_editingNoteID == note->id())
        layoutNoteEditor();
    update();
    return true;
}

std::optional<QString> BoardView::noteEditorTextForTesting() const
{
    if (!m_noteEditor)
        return std::nullopt;
    return m_noteEditor->plainText();
}

void BoardView::typeNoteTextForTesting(const QString& text)
{
    if (!m_noteEditor)
        return;
    // As typing goes, so the change is announced and can be undone.
    m_noteEditor->textView()->insertText(text, true);
}

} // namespace mosaro
