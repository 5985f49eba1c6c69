/*
 * Drives the note feature of a live board through commands, typed text and mouse events, and
 * compares the resulting scene with expected values. One object carries a run: its steps go in a
 * fixed order, share the ids of two notes and two reference measurements, and add failures to one
 * log. The main note is made early, then typed into, committed, undone, copied, edited, formatted
 * and resized by later steps, so each step starts from the state the one before it left. Three
 * steps can end the run early, because what follows needs the note they establish. Side notes are
 * left empty and committed, which is expected to remove them again.
 */
#include "selfcheck/UITestNotes.h"

#include "board/BoardExport.h"
#include "board/BoardItem.h"
#include "board/NoteStyle.h"
#include "board/NoteTextLayout.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/NoteEditorView.h"
#include "canvas/NoteFormatAction.h"
#include "canvas/NoteTextView.h"
#include "selfcheck/SelfTestLog.h"
#include "selfcheck/UITestInput.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "stores/Commands.h"

#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <functional>
#include <optional>

namespace mosaro::UITest {

namespace {

// The sentence with its trailing space has 26 characters, so this is 364 characters without a line
// break; extra rows can only come from wrapping. The text ends in a space, which the commit check
// expects to survive.
const QString longText = QStringLiteral("A long line of note text. ").repeated(14);

// One run of the note checks. Each step reads the controller's scene afresh: undo puts new copies
// of the items into it, so an item is always found again by its id.
class NoteChecks
{
public:
    explicit NoteChecks(BoardController& controller)
        : m_controller(controller)
        , m_input(controller)
    {
    }

    // The order matters: createMainNote sets the id that later steps dereference without a test,
    // and documentAndExport dereferences the note that undoAndRedoCreation has just confirmed.
    // Each early return hands back the failures gathered so far.
    QStringList run()
    {
        m_controller.setMode(1);
        // The sizes below are those of a note made near zoom 1; the sequence may leave any zoom.
        scene().camera.zoom = 1;
        checkNoDefaultShortcut();
        independentNote();
        zoomedOutNote();
        offscreenNote();
        if (!createMainNote())
            return m_log.failures();
        sizeWhileTyping();
        commitMainNote();
        if (!undoAndRedoCreation())
            return m_log.failures();
        documentAndExport();
        emptyNoteIsDiscarded();
        copyPasteAndDelete();
        editExistingNote();
        formatBar();
        commitFormat();
        fitBoard();
        if (!noResizeOutsideEditing())
            return m_log.failures();
        resizeWhileEditing();
        noteAtHighZoom();
        return m_log.failures();
    }

private:
    Scene& scene() const { return *m_controller.scene(); }
    BoardView& board() const { return *m_controller.board(); }
    // An id that was never set gives null, the same as an id no longer in the scene, so callers
    // need one test for both.
    BoardItemPtr item(const std::optional<ItemID>& id) const { return id ? scene().item(*id) : nullptr; }
    BoardItemPtr mainNote() const { return item(m_mainID); }
    size_t itemCount() const { return scene().items.size(); }
    BoardItemPtr lastItem() const { return scene().items.empty() ? nullptr : scene().items.back(); }
    static bool isNote(const BoardItemPtr& item) { return item && item->kind() == ItemKind::note; }
    // Looks only at the end of the item list, where a newly added note is expected. It therefore
    // has to be called right after the note is made, before anything else is added.
    BoardItemPtr lastNote() const
    {
        BoardItemPtr last = lastItem();
        return isNote(last) ? last : nullptr;
    }
    bool hasItem(const std::optional<ItemID>& id) const { return item(id) != nullptr; }

    // The condition is passed on as a function, not as a result, so it reads the scene when the
    // log calls it. Many conditions capture locals of their step by reference and must therefore
    // be called before that step returns.
    void check(const std::function<bool()>& condition, const QString& message)
    {
        m_log.checkLive(condition, message);
    }
    void record(const QString& message) { m_log.record(message); }

    void select(const ItemIDSet& ids) { scene().selection = ids; }
    void type(const QString& text) { board().typeNoteTextForTesting(text); }
    void commit() { board().commitNoteEditingForTesting(); }
    void beginEditing(const ItemID& id) { board().beginNoteEditing(id, false, false); }
    void display() { m_controller.window()->display(); }
    // A missing main note measures 0, so a size can be read without a null test at each call.
    double width() const { return mainNote() ? mainNote()->size().width() : 0; }
    double height() const { return mainNote() ? mainNote()->size().height() : 0; }
    bool widthIsWritingWidth() const { return std::abs(width() - m_writingWidth) < 1; }

    // The view point in the middle of the note's right edge.
    QPointF rightEdgeMiddle(const BoardItem& note) const
    {
        // The edge is computed in board coordinates and then converted to view coordinates, which
        // is what the mouse events take. Set the camera before calling this, or the point will
        // miss the edge.
        const QRectF bounds = note.bounds();
        return board().viewPoint(QPointF(bounds.right(), bounds.center().y()));
    }
    void dragHorizontally(QPointF from, double dx)
    {
        // The distance is in view points, so it equals the change in board units only at zoom 1.
        // The drag is a single move, with the release at the same place.
        const QPointF to = from + QPointF(dx, 0);
        m_input.mouse(UITestInput::Mouse::leftDown, from);
        m_input.mouse(UITestInput::Mouse::leftDragged, to);
        m_input.mouse(UITestInput::Mouse::leftUp, to);
        display();
    }
    static double fittedHeight(const BoardItem& note)
    {
        // Lays the text out afresh at the note's present width, with scale and font taken from its
        // font size. The stored height is not used, so the result can be compared against it.
        const double size = note.fontSize();
        return NoteStyle::fittedSize(NoteStyle::attributedText(note), note.size().width(),
            NoteStyle::noteScale(size), NoteStyle::font(size))
            .height();
    }

    void checkNoDefaultShortcut()
    {
        check(
            [] {
                const auto spec = Commands::spec(QStringLiteral("addNote"));
                // A missing command, a missing key and an empty key all count as having no
                // shortcut.
                return !spec || !spec->key || spec->key->isEmpty();
            },
            QStringLiteral("Add Note has no default shortcut"));
    }

    void independentNote()
    {
        // A board without images skips this step without recording a failure, and the independent
        // note's id then stays unset.
        const BoardItemPtr image = UITestLookups::firstImage(scene().items);
        if (!image)
            return;
        const ItemID imageID = image->id();
        select({imageID});
        m_controller.execute(QStringLiteral("addNote"));
        const BoardItemPtr note = lastNote();
        if (!note) {
            record(QStringLiteral("note created while an image is selected"));
            return;
        }
        // The note needs some text to outlive the commit, since empty notes are expected to be
        // discarded.
        type(QStringLiteral("Independent note"));
        commit();
        m_independentID = note->id();
        // A new note is expected to take over the selection, so the image is selected again;
        // otherwise the delete command would be aimed at the note.
        select({imageID});
        m_controller.execute(QStringLiteral("delete"));
        check([&] { return hasItem(m_independentID); },
            QStringLiteral("deleting an image leaves notes independent"));
        // Takes the deletion back so that later steps have the image on the board again.
        m_controller.execute(QStringLiteral("undo"));
    }

    void zoomedOutNote()
    {
        // The whole camera is copied, not just its zoom, so that it can be put back at the end of
        // the step if adding the note moves it.
        const Camera camera = scene().camera;
        const size_t count = itemCount();
        scene().camera.zoom = 0.5;
        m_controller.execute(QStringLiteral("addNote"));
        if (const BoardItemPtr note = lastNote()) {
            check([&] { return std::abs(note->fontSize() - NoteStyle::newNoteFontSize(0.5)) < 0.001; },
                QStringLiteral("new note font compensates for board zoom"));
            check([&] { return note->size().width() >= 95; },
                QStringLiteral("zoomed-out note scales up its writing area"));
            check(
                [&] {
                    // At zoom 0.5 half the board height is the height on screen. The allowed 30 to
                    // 40 view points therefore mean 60 to 80 board units; a note 70 units tall
                    // gives 35 and passes.
                    const double half = note->size().height() / 2;
                    return half >= 30 && half <= 40;
                },
                QStringLiteral("zoomed-out empty note is exactly one writing line tall"));
        } else {
            record(QStringLiteral("zoomed-out Add Note creates a note"));
        }
        // Nothing was typed, so the commit should remove the note and bring the count back to the
        // one taken before the command.
        commit();
        check([&] { return itemCount() == count; }, QStringLiteral("empty zoomed-out note is discarded"));
        scene().camera = camera;
        select({});
    }

    void offscreenNote()
    {
        // The point lies 2000 view points beyond the top left corner, so the note can pass only if
        // it is moved into view. It goes through addNote directly because the command takes no
        // position.
        m_controller.addNote(board().boardPoint(QPointF(-2000, -2000)));
        if (const BoardItemPtr note = lastNote()) {
            check(
                [&] {
                    // The visible area is shrunk by 10 view points on each side, so a note that
                    // touches the border fails.
                    const QRectF visible = board().bounds().adjusted(10, 10, -10, -10);
                    return visible.contains(board().viewRect(note->bounds()));
                },
                QStringLiteral("new note is kept inside the visible board"));
        } else {
            record(QStringLiteral("offscreen Add Note creates a note"));
        }
        // Closes the editor; the note is empty and should go, so that it is not counted among the
        // other notes when pasting is checked.
        commit();
    }

    bool createMainNote()
    {
        const size_t count = itemCount();
        m_controller.execute(QStringLiteral("addNote"));
        check([&] { return itemCount() == count + 1; }, QStringLiteral("Add Note inserts one item"));
        const BoardItemPtr note = lastNote();
        if (!note) {
            record(QStringLiteral("Add Note creates a note"));
            // Ends the run, since the main note's id is still unset.
            return false;
        }
        m_mainID = note->id();
        // Compares the whole set, so a selection that also kept an earlier item fails.
        check([&] { return scene().selection == ItemIDSet{*m_mainID}; },
            QStringLiteral("new note is selected"));
        check(
            [&] {
                return std::abs(mainNote()->fontSize() - NoteStyle::newNoteFontSize(scene().camera.zoom))
                    < 0.001;
            },
            QStringLiteral("new note font follows the board zoom"));
        // Derived from the font size rather than read from the note, so the check that follows
        // tests the note's real width against an independent value. The later typing checks use it
        // too.
        m_writingWidth = NoteStyle::noteScale(note->fontSize()) * NoteStyle::defaultWidth;
        check([&] { return widthIsWritingWidth(); },
            QStringLiteral("new note starts at the default writing width"));
        check([&] { return height() >= 30 && height() < 45; },
            QStringLiteral("new note card starts exactly one line tall"));
        check([&] { return board().noteEditingActive(); }, QStringLiteral("new note starts inline editing"));
        return true;
    }

    void sizeWhileTyping()
    {
        // Height of the still empty note; the first character may change it by less than 3 units.
        double before = height();
        type(QStringLiteral("A"));
        check([&] { return std::abs(height() - before) < 3; },
            QStringLiteral("typing the first character does not jump the note height"));

        const QString twoLines = QStringLiteral("First line\nSecond line");
        // The step counts on each call to type replacing the whole text; if text were added to the
        // "A" typed before, the equality check would fail.
        type(twoLines);
        check([&] { return mainNote() && mainNote()->text() == twoLines; },
            QStringLiteral("note text updates live"));
        check([&] { return widthIsWritingWidth() && height() < 120; },
            QStringLiteral("short text wraps inside the fixed note width"));

        // Two explicit lines are the baseline here, so the long text, which has no line breaks,
        // must wrap to more than two rows to be taller.
        before = height();
        type(longText);
        check([&] { return widthIsWritingWidth(); },
            QStringLiteral("long note text keeps the fixed wrap width"));
        check([&] { return height() > before; }, QStringLiteral("long wrapped note grows downward"));
        // A width of 100000 leaves a single letter no reason to wrap, which gives the height of
        // one row at the note's font size. The commit step compares against it as well.
        m_oneLineHeight
            = NoteStyle::fittedHeight(QStringLiteral("X"), mainNote() ? mainNote()->fontSize() : 0, 100000);
        check([&] { return height() > m_oneLineHeight + 1; },
            QStringLiteral("wrapped note text occupies multiple rows"));

        // Size of the wrapped long text, kept for comparison after the text has been shortened and
        // then typed again.
        const double longWidth = width();
        const double longHeight = height();
        type(QStringLiteral("Short"));
        check([&] { return std::abs(width() - longWidth) < 1 && height() < 100; },
            QStringLiteral("deleting text keeps the width and shrinks the height"));

        type(QStringLiteral("One\nTwo\nThree\nFour\nFive"));
        const double multiLineHeight = height();
        type(QStringLiteral("Short"));
        // With row height r and padding p, one line is r + p and five are 5r + p. One is less than
        // half of five as long as p is below 3r, so the factor leaves room for padding.
        check([&] { return height() < multiLineHeight * 0.5; },
            QStringLiteral("deleting multi-line text shrinks the note height"));

        type(longText);
        check([&] { return std::abs(width() - longWidth) < 1 && height() > longHeight - 1; },
            QStringLiteral("long text keeps the fixed width and wraps again"));
    }

    void commitMainNote()
    {
        // The board is already edited by now; clear the mark so the commit has to set it.
        m_controller.document().setDirty(false);
        // The two added line breaks are what the commit has to strip; the stored text must then
        // equal the long text exactly, including its final space.
        type(longText + QStringLiteral("\n\n"));
        commit();
        check([&] { return !board().noteEditingActive(); }, QStringLiteral("commit ends inline editing"));
        check([&] { return mainNote() && mainNote()->text() == longText; },
            QStringLiteral("commit drops trailing blank lines"));
        check(
            [&] {
                const BoardItemPtr note = mainNote();
                // Only a lower bound, with one unit of slack: the note may be taller than its text
                // needs but must not cut it off.
                return note
                    && height()
                    >= NoteStyle::fittedHeight(note->text(), note->fontSize(), note->size().width()) - 1;
            },
            QStringLiteral("committed note height fits the full rendered text"));
        check([&] { return height() > m_oneLineHeight + 1; },
            QStringLiteral("committed wrapped note keeps its full text height"));
        check([&] { return m_controller.document().isDirty(); },
            QStringLiteral("committing a note marks the board dirty"));
        check([&] { return mainNote() && mainNote()->text().contains(QStringLiteral("A long line")); },
            QStringLiteral("note text is stored in the scene"));
    }

    bool undoAndRedoCreation()
    {
        // A single undo must remove the note altogether, so its creation, all the typing and the
        // commit have to form one undo step.
        m_controller.execute(QStringLiteral("undo"));
        check([&] { return !hasItem(m_mainID); }, QStringLiteral("undo removes the created note"));
        m_controller.execute(QStringLiteral("redo"));
        // The note must come back under its old id, since that is how it is looked up here and in
        // later steps.
        check([&] { return hasItem(m_mainID); }, QStringLiteral("redo restores the note"));
        if (!mainNote()) {
            record(QStringLiteral("redo restores the note item"));
            // Ends the run, because the export step uses the note without testing it.
            return false;
        }
        return true;
    }

    void documentAndExport()
    {
        const BoardItemPtr note = mainNote();
        // The round trip goes through a document in memory and into a separate scene, so the live
        // board is not replaced.
        const Scene loaded = Scene::load(scene().document());
        // Tells whether at least one loaded note satisfies the test. Notes are matched by content,
        // so the checks do not depend on ids surviving the round trip.
        const auto loadedNotes = [&](const std::function<bool(const BoardItem&)>& matches) {
            for (const BoardItemPtr& candidate : loaded.items) {
                if (isNote(candidate) && matches(*candidate))
                    return true;
            }
            return false;
        };
        check(
            [&] { return loadedNotes([&](const BoardItem& other) { return other.text() == note->text(); }); },
            QStringLiteral("notes survive a .mosaro round trip"));
        check(
            [&] {
                // Width and height must match in the same loaded note; two notes that each match
                // one of them do not count.
                return loadedNotes([&](const BoardItem& other) {
                    return std::abs(other.size().width() - note->size().width()) < 0.001
                        && std::abs(other.size().height() - note->size().height()) < 0.001;
                });
            },
            QStringLiteral("committed note size survives a round trip"));
        // Only the success of rendering the note's own bounds is tested, not the pixels.
        check([&] { return BoardExport::render({note}, note->bounds(), RGBA::black, 1).ok(); },
            QStringLiteral("notes render in board export"));
    }

    void emptyNoteIsDiscarded()
    {
        const size_t count = itemCount();
        m_controller.execute(QStringLiteral("addNote"));
        commit();
        check([&] { return itemCount() == count; }, QStringLiteral("empty new notes are discarded"));
    }

    // The notes made neither as the main note nor as the independent one, in stacking order.
    std::vector<BoardItemPtr> otherNotes() const
    {
        std::vector<BoardItemPtr> notes;
        for (const BoardItemPtr& candidate : scene().items) {
            // An id compared with an unset optional always differs, so when no independent note
            // was made, nothing is excluded on its account. The paste check expects exactly one
            // result and so relies on the board holding no further notes.
            if (isNote(candidate) && candidate->id() != m_mainID && candidate->id() != m_independentID)
                notes.push_back(candidate);
        }
        return notes;
    }

    void copyPasteAndDelete()
    {
        // The text is read before the commands run, so the pasted copy is compared with a value
        // that they cannot change.
        const QString mainText = mainNote() ? mainNote()->text() : QString();
        select({*m_mainID});
        m_controller.execute(QStringLiteral("copy"));
        check([&] { return m_controller.toastMessageForTesting() == QStringLiteral("Copied 1 item"); },
            QStringLiteral("copy note toast uses item"));
        m_controller.execute(QStringLiteral("paste"));
        const std::vector<BoardItemPtr> pasted = otherNotes();
        check([&] { return pasted.size() == 1; }, QStringLiteral("pasting a note creates a copy"));
        check([&] { return !pasted.empty() && pasted.front()->text() == mainText; },
            QStringLiteral("pasted note keeps its text"));

        // The main note and its one copy make two ids, which is the count the toast has to name.
        // If the paste made another number of copies, the toast check fails as well.
        ItemIDSet doomed{*m_mainID};
        for (const BoardItemPtr& note : pasted)
            doomed.insert(note->id());
        select(doomed);
        m_controller.execute(QStringLiteral("delete"));
        check([&] { return m_controller.toastMessageForTesting() == QStringLiteral("Deleted 2 items"); },
            QStringLiteral("delete note toast uses items"));
        check([&] { return !hasItem(m_mainID); }, QStringLiteral("selected notes are deleted"));
        m_controller.execute(QStringLiteral("undo"));
        check([&] { return hasItem(m_mainID); }, QStringLiteral("note deletion is undoable"));
    }

    void editExistingNote()
    {
        // Kept as a string because the edit changes the item; the undo check needs the old text.
        const QString previous = mainNote() ? mainNote()->text() : QString();
        const QString edited = QStringLiteral("Edited note text");
        beginEditing(*m_mainID);
        type(edited);
        commit();
        check([&] { return mainNote() && mainNote()->text() == edited; },
            QStringLiteral("editing an existing note updates its text"));
        m_controller.execute(QStringLiteral("undo"));
        check([&] { return mainNote() && mainNote()->text() == previous; },
            QStringLiteral("undo restores the previous note text"));
        // Leaves the note with the edited text, which the formatting and resizing steps go on to
        // use.
        m_controller.execute(QStringLiteral("redo"));
        check([&] { return mainNote() && mainNote()->text() == edited; },
            QStringLiteral("redo restores the edited note text"));
    }

    NoteEditorView* editorView() const
    {
        // Only direct children of the board view are looked at. Without an open editor there may
        // be none, so callers must handle null.
        for (QObject* child : board().children()) {
            if (auto* editor = qobject_cast<NoteEditorView*>(child))
                return editor;
        }
        return nullptr;
    }

    // The size the editor shows its first character at, in view points: it lays text out at a
    // fixed reference size and scales it for display. 0 without text.
    static double shownFirstCharacterSize(const NoteEditorView& editor)
    {
        QTextDocument* document = editor.textView()->document();
        if (document->isEmpty())
            return 0;
        QTextCursor cursor(document);
        // A cursor reports the format of the character before it, so position 1 reads the first
        // character. The empty document is ruled out above, as it has no such position.
        cursor.setPosition(1);
        // The character format may set only some font properties; resolving fills the rest from
        // the document's default font.
        const QFont font = cursor.charFormat().font().resolve(document->defaultFont());
        return NoteTextLayout::boardSize(font) * editor.textScale();
    }

    static bool showsCentred(const NoteEditorView& editor)
    {
        const Qt::Alignment alignment = editor.textView()->document()->defaultTextOption().alignment();
        // The option can also carry vertical flags, so only the horizontal part is compared.
        return (alignment & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter;
    }

    void formatBar()
    {
        beginEditing(*m_mainID);
        check([&] { return board().noteFormatBarVisibleForTesting(); },
            QStringLiteral("note toolbar is visible while editing"));
        NoteEditorView* editor = editorView();
        // Leaves the rest of the step out but keeps editing open; commitFormat closes it next.
        if (!editor)
            return;
        board().applyNoteFormatForTesting(NoteFormatAction::size(24));
        check([&] { return mainNote() && std::abs(mainNote()->fontSize() - 24) < 0.001; },
            QStringLiteral("note font size applies to the whole note"));
        const double shown = shownFirstCharacterSize(*editor);
        // The font size is in board units and the preview in view points, so the zoom enters the
        // expected value: at zoom 0.5 a size of 24 must show as 12.
        check([&] { return std::abs(shown - editor->zoom() * 24) < 0.01; },
            QStringLiteral("editor previews the whole-note font size"));
        board().applyNoteFormatForTesting(NoteFormatAction::align(NoteAlignment::center));
        check([&] { return mainNote() && mainNote()->noteAlignment() == NoteAlignment::center; },
            QStringLiteral("note alignment applies to the whole note"));
        const bool centred = showsCentred(*editor);
        check([&] { return centred; }, QStringLiteral("editor previews the whole-note alignment"));
    }

    // Closes the editing session that formatBar leaves open, so the two steps must stay in this
    // order.
    void commitFormat()
    {
        commit();
        check([&] { return !board().noteEditingActive(); }, QStringLiteral("committing ends note editing"));
        check([&] { return !board().noteFormatBarVisibleForTesting(); },
            QStringLiteral("committing hides the note toolbar"));
    }

    void fitBoard()
    {
        m_controller.setMode(1);
        select({*m_mainID});
        m_controller.execute(QStringLiteral("fitBoard"));
        check(
            [&] {
                const BoardItemPtr note = mainNote();
                if (!note)
                    return false;
                // A hair of slack for rounding in the view transform.
                const QRectF canvas = board().bounds().adjusted(-0.5, -0.5, 0.5, 0.5);
                return scene().camera.zoom > 0 && canvas.contains(board().viewRect(note->bounds()));
            },
            QStringLiteral("Fit Board includes notes"));
    }

    bool noResizeOutsideEditing()
    {
        const BoardItemPtr note = mainNote();
        if (!note)
            return false;
        // Fit Board may have left any zoom. Centring on the note at zoom 1 aims to bring its right
        // edge into view and makes view distances equal to board distances.
        scene().camera.center = note->center();
        scene().camera.zoom = 1;
        select({note->id()});
        // The camera and selection were written straight into the scene, so a redraw is requested
        // here.
        board().setNeedsDisplay();
        const double before = note->size().width();
        dragHorizontally(rightEdgeMiddle(*note), 120);
        check([&] { return std::abs(width() - before) < 1; },
            QStringLiteral("notes do not resize outside edit mode"));
        // Undo can replace the items, so the pointer held here must not be used afterwards; the
        // next step looks the note up again.
        m_controller.execute(QStringLiteral("undo"));
        return true;
    }

    void resizeWhileEditing()
    {
        const BoardItemPtr note = mainNote();
        if (!note)
            return;
        select({note->id()});
        beginEditing(note->id());
        display();
        check([&] { return board().noteEditingActive(); },
            QStringLiteral("editing is active before the side-handle drag"));
        const BoardItemPtr current = mainNote();
        // The drag may change this item in place, so its measures are copied into plain numbers
        // first.
        const double w1 = current->size().width();
        const double h1 = current->size().height();
        const double fontSize = current->fontSize();
        const double left = current->bounds().left();
        // Pulls the right edge 140 view points to the left. At zoom 1 a note 300 units wide would
        // end near 160, well under the 250 that the first check allows.
        dragHorizontally(rightEdgeMiddle(*current), -140);
        check([&] { return width() < w1 - 50; },
            QStringLiteral("editing note side handle changes the wrap width"));
        check([&] { return mainNote() && std::abs(mainNote()->bounds().left() - left) < 1; },
            QStringLiteral("editing note resize keeps the opposite edge fixed"));
        check([&] { return height() > h1 + 1; },
            QStringLiteral("editing note height grows when narrowing wraps the text"));
        // Compares with a fresh layout at the new width, so a height left over from the old
        // wrapping fails.
        check([&] { return mainNote() && std::abs(height() - fittedHeight(*mainNote())) < 1; },
            QStringLiteral("editing note height fits the reflowed text"));
        check([&] { return mainNote() && std::abs(mainNote()->fontSize() - fontSize) < 0.001; },
            QStringLiteral("editing note resize never changes its font size"));
        check([&] { return board().noteEditingActive(); },
            QStringLiteral("resizing keeps the note in edit mode"));
        commit();
    }

    void noteAtHighZoom()
    {
        // Zoom 4 gives the note a font size chosen for that zoom. Editing it later at zoom 1 would
        // show up as a changed size if the editor derived the font from the current zoom.
        scene().camera.zoom = 4;
        m_controller.execute(QStringLiteral("addNote"));
        const BoardItemPtr created = lastNote();
        if (!created) {
            record(QStringLiteral("zoom test creates a note"));
            return;
        }
        const ItemID id = created->id();
        type(QStringLiteral("Zoom stable"));
        commit();
        // Looked up again after the commit. If the note is gone the two measures stay 0, and the
        // checks fail on their own null test.
        const BoardItemPtr note = item(id);
        const double fontSize = note ? note->fontSize() : 0;
        const double noteWidth = note ? note->size().width() : 0;
        scene().camera.zoom = 1;
        select({id});
        beginEditing(id);
        check([&] { return item(id) && std::abs(item(id)->fontSize() - fontSize) < 0.001; },
            QStringLiteral("editing does not rebase the note font"));
        check([&] { return item(id) && std::abs(item(id)->size().width() - noteWidth) < 1; },
            QStringLiteral("editing does not rebase the note width"));
        commit();
    }

    BoardController& m_controller;
    UITestInput m_input;
    SelfTestLog m_log;
    // Stays unset when the board has no image to start from.
    std::optional<ItemID> m_independentID;
    // Set once by createMainNote and dereferenced without a test by the steps after it.
    std::optional<ItemID> m_mainID;
    // The main note's width when it was made: the default width at its scale.
    double m_writingWidth = 0;
    // The height of one line of the main note's text, unwrapped.
    double m_oneLineHeight = 0;
};

} // namespace

QStringList noteTests(BoardController& controller)
{
    // A new object for each call, so ids, measurements and failures do not carry over between
    // runs.
    return NoteChecks(controller).run();
}

} // namespace mosaro::UITest
