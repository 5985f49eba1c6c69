// Edits of cards already near the largest numbers a board can hold: one that would take any value
// (or the camera) out of them is not applied, leaves no undo step and no edited mark, and the
// board stays savable.
// Each edit is made once on ordinary cards too, to show it takes effect there.
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "canvas/BoardView.h"
#include "canvas/FrameResizeGeometry.h"
#include "canvas/FrameResizeOriginal.h"
#include "canvas/NoteWidthDrag.h"
#include "platform/ClickCounter.h"
#include "platform/ModifierState.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "support/BoardFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

using namespace mosaro;

namespace {

// The stored numbers the edits below write.
struct Numbers
{
    QPointF center;
    QSizeF size;
    double cardRotation = 0;
    QSizeF contentScale;
    QPointF contentOffset;
    // Compared field by field. A NaN is unequal even to itself, so a number gone bad fails the
    // comparison even where both sides hold it.
    bool operator==(const Numbers&) const = default;

    static Numbers of(const BoardItem& item)
    {
        return {item.center(), item.size(), item.cardRotation(), item.contentScale(), item.contentOffset()};
    }
};

// The table's rows reach the fixture through a reference, so its helpers are public.
// The numbers of every card and the camera.
struct State
{
    std::vector<Numbers> items;
    Camera camera;
    bool operator==(const State&) const = default;

    static State of(const Scene& scene)
    {
        // Cards are kept in scene order, so one added, removed or moved in that order counts as a
        // change too.
        State state{{}, scene.camera};
        for (const BoardItemPtr& item : scene.items)
            state.items.push_back(Numbers::of(*item));
        return state;
    }
};

// Holds a board window and sends its canvas Qt events. The test calls SetUp for each pass, which
// replaces the controller and the view but lets the event clock run on.
class NonFiniteEditTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ModifierState::setForTesting(ModifierFlags{});
        ClickCounter::shared().reset();
        controller = std::make_unique<BoardController>();
        view = controller->boardView();
    }
    void TearDown() override { ModifierState::setForTesting(std::nullopt); }

    Scene& scene() { return *controller->scene(); }
    void select(std::initializer_list<BoardItemPtr> items)
    {
        fixtures::selectItems(scene(), items);
        controller->selectionDidChange();
    }

    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, p, view->mapToGlobal(p), button, buttons, modifiers);
        // Qt timestamps are in milliseconds, so events lie five seconds apart, far beyond a usual
        // double-click interval.
        clock += 5000;
        event.setTimestamp(ulong(clock));
        QApplication::sendEvent(view, &event);
    }
    void dragFromTo(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        // Quarter steps, so the last move already reaches the end and the release adds no
        // distance. A move names no changed button but lists the left one as held, as Qt itself
        // does.
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void key(QEvent::Type type, Qt::Key key, const QString& text)
    {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(view, &event);
    }
    QPointF at(QPointF board) const { return view->viewPoint(board); }

    std::unique_ptr<BoardController> controller;
    BoardView* view = nullptr;
    double clock = 100000;
};

} // namespace

TEST_F(NonFiniteEditTest, AnEditThatWouldLeaveTheNumbersIsNotApplied)
{
    // The largest double is about 1.8e308, so this value is finite but becomes infinite when
    // doubled.
    constexpr double huge = 1.5e308;
    struct Case
    {
        const char* name;
        // Puts the cards on the board, `extent` being the largest number they hold.
        std::function<void(NonFiniteEditTest&, double extent)> setup;
        std::function<void(NonFiniteEditTest&)> edit;
    };
    const Case cases[] = {
        {"corner scale keeping proportions",
            [](NonFiniteEditTest& t, double extent) {
                // The left edge is in view; tripling the height from the top-left corner triples
                // the width too.
                auto card = fixtures::addItem(t.scene(), ItemKind::image, {extent, 100}, {extent / 2, 0});
                t.select({card});
            },
            [](NonFiniteEditTest& t) {
                // Moves the top-left corner up by 200, taking the height from 100 to 300. Shift
                // keeps the proportions, so the width would become 3 * extent: 300 for the
                // ordinary card, 4.5e308 and so infinite for the huge one.
                t.dragFromTo(t.at({0, -50}), t.at({0, -250}), Qt::ShiftModifier);
            }},
        {"frame shrink growing the picture's scale",
            [](NonFiniteEditTest& t, double extent) {
                fixtures::addItem(t.scene(), ItemKind::image, {100, 100}, {0, 0})
                    ->setContentScale({extent, 1});
            },
            [](NonFiniteEditTest& t) {
                BoardItem& card = *t.scene().items[0];
                // Halving the frame's width doubles the picture's scale across it: 200 for the
                // ordinary card, 3e308 for the huge one.
                FrameResizeGeometry::applyDrag(
                    card, FrameResizeOriginal::of(card), FrameResizeGeometry::anchor(card, 3), 0, {0.5, 1});
            }},
        {"arranging cards wider together than the numbers go",
            [](NonFiniteEditTest& t, double extent) {
                // Side by side the three widths need 3 * extent, which is 4.5e308 for the huge
                // cards.
                for (int i = 0; i < 3; ++i)
                    fixtures::addItem(t.scene(), ItemKind::image, {extent, 100}, {0, 300.0 * i});
            },
            [](NonFiniteEditTest& t) { t.controller->execute(QStringLiteral("optimize")); }},
        {"turning a group whose far card swings past the numbers",
            [](NonFiniteEditTest& t, double extent) {
                // Corners within the numbers; an eighth of a turn carries the far card out.
                const double c = extent;
                // The factor puts the far card at 1.19 * 1.5e308 = 1.785e308, still finite. It
                // lies h * sqrt(2), about 0.27 * extent, from the group's centre, so an eighth of
                // a turn would bring one coordinate to about 1.27 * 1.5e308 = 1.9e308.
                const double h = extent * 0.19;
                auto a = fixtures::addItem(t.scene(), ItemKind::image, {10, 10}, {c - h, c - h});
                auto b = fixtures::addItem(t.scene(), ItemKind::image, {10, 10}, {c + h, c + h});
                t.select({a, b});
                // Replaces the camera set before setup, so that the group's centre is in the
                // middle of the view.
                t.scene().camera = Camera{{c, c}, 1};
            },
            [](NonFiniteEditTest& t) {
                const QPointF c = t.scene().camera.center;
                // The key has to stay down through the whole drag, which is what makes it a turn.
                // The two offsets are both 40 from the centre and 45 degrees apart.
                t.key(QEvent::KeyPress, Qt::Key_R, QStringLiteral("r"));
                t.dragFromTo(t.at(c + QPointF(0, -40)), t.at(c + QPointF(28.28, -28.28)));
                t.key(QEvent::KeyRelease, Qt::Key_R, QStringLiteral("r"));
            }},
        {"widening a tall note far up, whose height falls to its text",
            [](NonFiniteEditTest& t, double extent) {
                auto note = fixtures::addItem(t.scene(), ItemKind::note, {200, extent}, {0, -extent});
                t.select({note});
            },
            [](NonFiniteEditTest& t) {
                const BoardItem& note = *t.scene().items[0];
                const QPointF handle = note.center() + QPointF(note.size().width() / 2, 0);
                // The drag is given to the view directly, with the note's size and centre from
                // before it, so the handle need not lie within the window. The pointer ends 60 to
                // the right.
                t.view->dragNoteWidth(
                    {note.id(), handle, note.size(), note.center(), NoteWidthDrag::rightHandle},
                    handle + QPointF(60, 0));
            }},
        {"fitting the board to cards farther apart than the numbers go",
            [](NonFiniteEditTest& t, double extent) {
                // The cards are 2 * extent apart: 200, or 3e308. Fitting changes the view and not
                // the cards, so the camera shows whether the edit took effect.
                fixtures::addItem(t.scene(), ItemKind::image, {100, 100}, {-extent, 0});
                fixtures::addItem(t.scene(), ItemKind::image, {100, 100}, {extent, 0});
            },
            [](NonFiniteEditTest& t) { t.controller->execute(QStringLiteral("fitBoard")); }},
        {"focusing a turned card whose bounds are wider than the numbers go",
            [](NonFiniteEditTest& t, double extent) {
                // A square turned by 45 degrees has bounds sqrt(2) times as wide: about 141, or
                // 2.1e308.
                fixtures::addItem(t.scene(), ItemKind::image, {extent, extent}, {0, 0}, std::numbers::pi / 4);
            },
            [](NonFiniteEditTest& t) { t.controller->focus(t.scene().items[0]); }},
    };
    for (const Case& c : cases) {
        for (const double extent : {100.0, huge}) {
            SCOPED_TRACE(
                std::string(c.name) + (extent == huge ? ", near the largest numbers" : ", ordinary"));
            SetUp();
            // Set before setup, which may choose another camera, and before the snapshot, so it
            // does not count as a change.
            scene().camera = Camera{{0, 0}, 1};
            c.setup(*this, extent);
            // Taken between setup and edit. Cards added by the fixture leave no undo step or
            // edited mark, so one found afterwards comes from the edit.
            const State before = State::of(scene());
            c.edit(*this);
            const State after = State::of(scene());
            if (extent == huge) {
                EXPECT_EQ(after, before);
                EXPECT_TRUE(!controller->document().canUndo());
                EXPECT_FALSE(controller->document().isDirty());
                EXPECT_TRUE(SceneDocumentCoding::encode(scene().document()).ok());
            } else {
                EXPECT_NE(after, before);
            }
        }
    }
}
