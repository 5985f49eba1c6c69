/*
 * Drives a BoardController through its command ids, menu actions and key events, and checks the
 * result on the scene, the undo history, the toasts and the menus. Items are pushed straight into
 * the scene, which records no undo step, so the undo depth counts only what the commands did.
 * After such a push the controller has to be told through sceneDidChange where menu states depend
 * on the items. Those states are refreshed when a menu is about to show, so the tests emit that
 * signal themselves, while the Board menu's own entry in the bar follows a change of mode at once.
 */
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "platform/ApplicationMenu.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEvent.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

class CommandsTest : public ::testing::Test
{
protected:
    // Runs before a test body builds its controller, so the controller starts from private
    // settings and not from a user's shortcuts or options.
    void SetUp() override { SettingsStore::shared().usePrivateStore(); }

    // Appends to the scene directly, with no undo step and no selection. Items keep the order of
    // the calls, which is why the tests can speak of items[0] and items[1].
    static BoardItemPtr addItem(BoardController& controller, ItemKind kind, QPointF center)
    {
        auto item = BoardItem::make(kind);
        item->setCenter(center);
        controller.scene()->items.push_back(item);
        return item;
    }

    // An action's text is its title and, after a tab, its key. Cutting at the tab turns
    // "Open…\tCtrl+O" into "Open…". Separators become "-", so an expected list also fixes where
    // they stand.
    static QStringList titles(const QMenu* menu)
    {
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text().section('\t', 0, 0));
        return out;
    }

    // Finds a menu by its exact title and returns nullptr when none matches. Entries of the bar
    // that have no menu are passed over.
    static QMenu* topMenu(BoardController& controller, const QString& title)
    {
        for (QAction* action : controller.window()->menuBarWidget()->actions())
            if (action->menu() && action->menu()->title() == title)
                return action->menu();
        return nullptr;
    }

    // Compares the title without its key, so a changed shortcut does not break the lookup. Callers
    // use the result without a check, so the title must match exactly, down to the "…" character.
    static QAction* action(QMenu* menu, const QString& title)
    {
        for (QAction* a : menu->actions())
            if (a->text().section('\t', 0, 0) == title)
                return a;
        return nullptr;
    }

    // The character is 0xF700 whatever the direction, so a test picks the direction through the
    // key code alone.
    static KeyEvent arrow(std::uint16_t code, bool repeat = false, ModifierFlags flags = {})
    {
        return KeyEvent::keyDown(QString(QChar(0xF700)), code, flags, repeat);
    }
};

} // namespace

TEST_F(CommandsTest, MenuBarShowsEveryMenu)
{
    BoardController controller;
    QMenuBar* bar = controller.window()->menuBarWidget();
    ASSERT_TRUE(bar);
    QStringList top;
    for (QAction* a : bar->actions())
        top << a->menu()->title();
    // The application menu shows the application's name.
    EXPECT_EQ(top,
        (QStringList{QGuiApplication::applicationDisplayName(), "File", "Edit", "Images", "Board", "Playback",
            "Window", "Help"}));

    // The lists are compared whole and in order, so an item that is added, renamed or moved has to
    // be changed here as well.
    struct Expected
    {
        QString menu;
        QStringList items;
    };
    const Expected menus[] = {
        {QGuiApplication::applicationDisplayName(),
            {"About Mosaro", "Check for Updates…", "-", "Settings…", "-", "Hide Mosaro", "Quit Mosaro"}},
        {"File",
            {"Open…", "Add Images…", "Save", "Save As…", "Export Board…", "Export Images…", "New Window"}},
        {"Edit", {"Undo", "Redo", "Copy", "Paste", "Delete", "Select All", "Clear Selection"}},
        {"Images",
            {"Flip Image", "Rotate Left", "Rotate Right", "Zoom In", "Zoom Out", "Reset Image",
                "Resize Frame"}},
        {"Board",
            {"Optimize", "Grayscale Images", "Flip Board", "Fit Board to Window", "Lock Board", "Add Note",
                "Grid"}},
        {"Playback",
            {"Toggle Playback", "Next Frame", "Previous Frame", "Playback Speed Up", "Playback Speed Down",
                "Copy Current Frame", "Extract Current Frame"}},
        {"Window",
            {"Always on Top", "Ignore Mouse", "Increase Opacity", "Decrease Opacity", "Toggle Fullscreen",
                "Grid"}},
        {"Help", {"Send Feedback…"}},
    };
    for (const auto& expected : menus) {
        QMenu* menu = topMenu(controller, expected.menu);
        ASSERT_TRUE(menu) << expected.menu.toStdString();
        EXPECT_EQ(titles(menu), expected.items) << expected.menu.toStdString();
    }
    // Grid is not a command but a submenu: its action carries a menu of its own, whose items are
    // checked separately.
    QMenu* grid = action(topMenu(controller, "Board"), "Grid")->menu();
    ASSERT_TRUE(grid);
    EXPECT_EQ(titles(grid), (QStringList{"Show Grid", "Line Grid", "Dot Grid", "Snap to Grid"}));

    // Key equivalents with Linux key names, and the command id on each command's action.
    QAction* open = action(topMenu(controller, "File"), "Open…");
    EXPECT_EQ(open->text(), QStringLiteral("Open…\tCtrl+O"));
    EXPECT_EQ(open->data().toString(), "open");
    EXPECT_EQ(action(topMenu(controller, "Window"), "Ignore Mouse")->text(),
        QStringLiteral("Ignore Mouse\tMeta+Alt+I"));
    // A command without a key has no tab part, so its whole text is the title.
    EXPECT_EQ(action(topMenu(controller, "Board"), "Optimize")->text(), QStringLiteral("Optimize"));
}

TEST_F(CommandsTest, ControlAGoesThroughTheMenuAndBareKeysReachTheCanvas)
{
    BoardController controller;
    auto a = addItem(controller, ItemKind::image, {0, 0});
    auto b = addItem(controller, ItemKind::note, {300, 0});

    // Control+A carries the control character 1 as its text, so the event has the shape of a real
    // key press and holds no printable letter.
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(controller.board(), &ctrlA);
    // Select All takes the note as well as the image.
    EXPECT_EQ(controller.scene()->selection, (ItemIDSet{a->id(), b->id()}));

    // A bare Escape is no menu key: the canvas takes it and clears the selection.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(controller.board(), &esc);
    EXPECT_TRUE(controller.scene()->selection.isEmpty());
}

TEST_F(CommandsTest, HeldArrowIsOneUndoStep)
{
    BoardController controller;
    auto item = addItem(controller, ItemKind::image, {10, 10});
    controller.scene()->selection = {item->id()};

    // The press moves the item by 1 to (11, 10), the repeat to (12, 10), and the repeat with Shift
    // by 10 downwards to (12, 20). Neither the new direction nor Shift splits the run, since both
    // later events are repeats, so one undo step covers all three.
    EXPECT_TRUE(controller.handleKey(arrow(KeyCodes::rightArrow)));
    EXPECT_TRUE(controller.handleKey(arrow(KeyCodes::rightArrow, true)));
    EXPECT_TRUE(controller.handleKey(arrow(KeyCodes::downArrow, true, ModifierFlag::shift)));
    EXPECT_EQ(controller.scene()->items[0]->center(), QPointF(12, 20));
    EXPECT_EQ(controller.document().undoDepth(), size_t(1));
    EXPECT_TRUE(controller.document().isDirty());

    // A release ends the run: the next press is a step of its own.
    controller.endNudge();
    controller.handleKey(arrow(KeyCodes::upArrow));
    EXPECT_EQ(controller.document().undoDepth(), size_t(2));

    // The first undo takes back the single upward step, from (12, 19) to (12, 20); the second
    // takes back the whole held run, to (10, 10).
    controller.execute("undo");
    controller.execute("undo");
    EXPECT_EQ(controller.scene()->items[0]->center(), QPointF(10, 10));
    EXPECT_EQ(controller.scene()->selection, ItemIDSet{item->id()});

    // Nothing selected: nothing moves and no step is recorded.
    controller.scene()->selection.clear();
    const auto steps = controller.document().undoDepth();
    controller.handleKey(arrow(KeyCodes::leftArrow));
    EXPECT_EQ(controller.document().undoDepth(), steps);
}

TEST_F(CommandsTest, UndoAndRedoRestoreBoardAndSelection)
{
    BoardController controller;
    auto a = addItem(controller, ItemKind::image, {0, 0});
    auto b = addItem(controller, ItemKind::image, {200, 0});
    controller.scene()->selection = {a->id()};
    controller.execute("flipH");
    ASSERT_TRUE(controller.scene()->items[0]->flipX());
    controller.execute("selectAll");
    controller.execute("flipH");

    // Three commands ran, but selectAll is no step of its own, so there are two steps. The first
    // undo takes back the second flip and leaves both items selected, as they were when it ran.
    // The second returns to the first flip's start, with just the first item selected.
    controller.execute("undo");
    EXPECT_TRUE(controller.scene()->items[0]->flipX());
    EXPECT_FALSE(controller.scene()->items[1]->flipX());
    EXPECT_EQ(controller.scene()->selection, (ItemIDSet{a->id(), b->id()}));
    controller.execute("undo");
    EXPECT_FALSE(controller.scene()->items[0]->flipX());
    EXPECT_EQ(controller.scene()->selection, ItemIDSet{a->id()});
    EXPECT_FALSE(controller.isEnabled("undo"));

    controller.execute("redo");
    controller.execute("redo");
    // The second flip turned both: the first image back, the second over.
    EXPECT_FALSE(controller.scene()->items[0]->flipX());
    EXPECT_TRUE(controller.scene()->items[1]->flipX());
    EXPECT_FALSE(controller.isEnabled("redo"));
    // Selections hold ids, so an item has to keep its id through undo and redo, or a restored
    // selection would match nothing.
    EXPECT_EQ(controller.scene()->items[1]->id(), b->id());
    EXPECT_TRUE(controller.document().isDirty());
}

TEST_F(CommandsTest, LockedBoardRefusesItsList)
{
    BoardController controller;
    auto a = addItem(controller, ItemKind::image, {0, 0});
    controller.scene()->selection = {a->id()};
    controller.setBoardLockedForTesting(true);

    for (const char* id : {"delete", "addNote", "optimizeBoard", "selectAll", "flipH", "copy", "paste"}) {
        // Clears the last message, so each command has to raise the refusal itself and cannot pass
        // on the toast of the one before.
        controller.toast("");
        controller.execute(id);
        EXPECT_EQ(controller.toastMessageForTesting(), QStringLiteral("Board is locked")) << id;
    }
    // The count shows that delete, addNote and paste did nothing, whatever the toast said.
    EXPECT_EQ(controller.scene()->items.size(), size_t(1));
    EXPECT_FALSE(controller.scene()->items[0]->flipX());
    EXPECT_TRUE(!controller.document().canUndo());

    // Not in the list: they run.
    controller.toast("");
    controller.execute("toggleGrid");
    controller.execute("clearSelection");
    EXPECT_FALSE(controller.scene()->grid.visible);
    EXPECT_TRUE(controller.scene()->selection.isEmpty());
    EXPECT_NE(controller.toastMessageForTesting(), QStringLiteral("Board is locked"));
}

TEST_F(CommandsTest, MenusGreyOutWithTheBoard)
{
    BoardController controller;
    QMenu* board = topMenu(controller, "Board");
    QMenu* edit = topMenu(controller, "Edit");
    // Enabled states are brought up to date when a menu is about to open, so the signal stands in
    // for a click on the bar.
    emit board->aboutToShow();
    emit edit->aboutToShow();
    // On an empty board there is nothing to fit, lock or select, while a note can still be added
    // and Paste is offered.
    EXPECT_FALSE(action(board, "Fit Board to Window")->isEnabled());
    EXPECT_FALSE(action(board, "Lock Board")->isEnabled());
    EXPECT_TRUE(action(board, "Add Note")->isEnabled());
    EXPECT_TRUE(action(board, "Grid")->isEnabled());
    EXPECT_TRUE(action(edit, "Paste")->isEnabled());
    EXPECT_FALSE(action(edit, "Select All")->isEnabled());

    addItem(controller, ItemKind::image, {0, 0});
    // The item was added behind the controller's back, so it must be told before the menus are
    // asked again.
    controller.sceneDidChange();
    controller.setBoardLockedForTesting(true);
    emit board->aboutToShow();
    emit edit->aboutToShow();
    EXPECT_TRUE(action(board, "Lock Board")->isEnabled());
    EXPECT_TRUE(action(board, "Lock Board")->isChecked());
    EXPECT_FALSE(action(board, "Add Note")->isEnabled());
    EXPECT_FALSE(action(edit, "Paste")->isEnabled());

    // Focus mode on a board without images: the Board menu itself greys out.
    controller.setBoardLockedForTesting(false);
    controller.scene()->items.clear();
    controller.sceneDidChange();
    controller.setMode(2);
    // What greys out is the bar's own action for the menu, found here by its menu pointer. It
    // follows setMode directly: no aboutToShow is emitted between the calls and the checks.
    QAction* boardMenu = nullptr;
    for (QAction* a : controller.window()->menuBarWidget()->actions())
        if (a->menu() == board)
            boardMenu = a;
    ASSERT_TRUE(boardMenu);
    EXPECT_FALSE(boardMenu->isEnabled());
    controller.setMode(1);
    EXPECT_TRUE(boardMenu->isEnabled());
}

TEST_F(CommandsTest, MenuKeysFollowTheKeyWindow)
{
    BoardController first;
    auto a = addItem(first, ItemKind::image, {0, 0});
    BoardController second;
    auto b = addItem(second, ItemKind::image, {0, 0});
    second.window()->makeKeyAndOrderFront();
    // Called directly, so the test does not wait for the window system to report the change of
    // focus.
    second.windowDidBecomeKey();

    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(second.board(), &ctrlA);
    // Both windows are open and both bars hold a Select All, so the key must reach the key
    // window's command and leave the other board alone.
    EXPECT_EQ(second.scene()->selection, ItemIDSet{b->id()});
    EXPECT_TRUE(first.scene()->selection.isEmpty());

    // Each window's own bar targets its own board.
    QMenu* edit = topMenu(first, "Edit");
    action(edit, "Select All")->trigger();
    EXPECT_EQ(first.scene()->selection, ItemIDSet{a->id()});
}
