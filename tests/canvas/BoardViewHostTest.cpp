#include "canvas/BoardViewHost.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/ModifierState.h"
#include "platform/PointerEvent.h"
#include "platform/SettingsStore.h"
#include "support/BoardFixtures.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace mosaro;

namespace {

// A host that only writes down what the canvas tells it, in order. It records an undo step by
// nothing: the sequence is what the board controller builds its undo steps and refreshes from.
class RecordingHost : public BoardViewHost
{
public:
    std::vector<std::string> calls;

    void beginEdit() override { calls.push_back("beginEdit"); }
    void endEdit(bool changed) override
    {
        calls.push_back(changed ? "endEdit(changed)" : "endEdit(unchanged)");
    }
    void edit(const BoardItemPtr& item, const std::function<void(BoardItem&)>& change) override
    {
        calls.push_back("edit");
        change(*item);
    }
    void sceneDidChange() override { calls.push_back("sceneDidChange"); }
    void selectionDidChange() override { calls.push_back("selectionDidChange"); }
    void cameraDidChange() override { calls.push_back("cameraDidChange"); }
    void frameResizeDidBegin() override { calls.push_back("frameResizeDidBegin"); }
    void frameItem(const BoardItemPtr&) override { calls.push_back("frameItem"); }
    void addNote(QPointF) override { calls.push_back("addNote"); }
    void addImagesRequested() override { calls.push_back("addImagesRequested"); }
    void showContextMenu(const PointerEvent&) override { calls.push_back("showContextMenu"); }
    bool acceptDrop(const Pasteboard&, QPointF) override
    {
        calls.push_back("acceptDrop");
        return true;
    }
    bool handleKey(const KeyEvent&) override
    {
        calls.push_back("handleKey");
        return true;
    }
    void endNudge() override { calls.push_back("endNudge"); }
};

using Calls = std::vector<std::string>;

// A canvas of 800 × 600 view points without a window or controller, the camera at the origin at
// 100 %, reporting to a recording host.
class BoardViewHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ModifierState::setForTesting(ModifierFlags{});
        scene = std::make_shared<Scene>();
        view = std::make_unique<BoardView>(scene);
        view->setFrame(QRectF(0, 0, 800, 600));
        scene->camera = Camera{{0, 0}, 1};
        host.calls.clear();
        view->setHost(&host);
    }
    void TearDown() override { ModifierState::setForTesting(std::nullopt); }

    BoardItemPtr add(ItemKind kind, QPointF center, QSizeF size = {100, 80})
    {
        return fixtures::addItem(*scene, kind, size, center);
    }
    QPointF at(QPointF board) const { return view->viewPoint(board); }

    PointerEvent event(PointerEventType type, QPointF viewPoint, int clickCount = 1)
    {
        clock += 0.02;
        return PointerEvent::make(type, *view, viewPoint, clickCount, {}, clock);
    }
    // A press at a board point, drags in steps to another and the release there.
    void dragBoard(QPointF from, QPointF to, int steps = 4)
    {
        view->mouseDown(event(PointerEventType::leftMouseDown, at(from)));
        for (int i = 1; i <= steps; ++i)
            view->mouseDragged(
                event(PointerEventType::leftMouseDragged, at(from + (to - from) * (double(i) / steps))));
        view->mouseUp(event(PointerEventType::leftMouseUp, at(to)));
    }

    RecordingHost host;
    std::shared_ptr<Scene> scene;
    std::unique_ptr<BoardView> view;
    double clock = 100;
};

} // namespace

// Every press, drag and release that edits brackets its edit once, in order, and reports the
// changed board only after the bracket closed, so the controller records exactly one undo step.
TEST_F(BoardViewHostTest, PressDragAndReleaseReportOneBracketedEdit)
{
    struct Case
    {
        const char* name;
        std::function<void(Scene&, BoardView&)> setUp;
        QPointF from;
        QPointF to;
        int dragSteps;
        Calls expected;
        QPointF centerAfter;
    };
    const auto selectFirst = [](Scene& s, BoardView&) { fixtures::selectItems(s, {s.items[0]}); };
    const Case cases[] = {
        {"moving an unselected image selects it, then moves it", [](Scene&, BoardView&) {}, {0, 0}, {60, 30},
            4, {"selectionDidChange", "beginEdit", "endEdit(changed)", "sceneDidChange"}, {60, 30}},
        {"moving a selected image", selectFirst, {0, 0}, {-40, 25}, 4,
            {"beginEdit", "endEdit(changed)", "sceneDidChange"}, {-40, 25}},
        {"scaling a selected image by its corner handle", selectFirst, {50, 40}, {100, 80}, 4,
            {"beginEdit", "endEdit(changed)", "sceneDidChange"}, {25, 20}},
        {"a click on a selected image is an edit that changed nothing", selectFirst, {0, 0}, {0, 0}, 0,
            {"beginEdit", "endEdit(unchanged)"}, {0, 0}},
        {"a drag on a locked board pans and edits nothing",
            [](Scene&, BoardView& v) { v.setBoardLocked(true); }, {0, 0}, {60, 30}, 4, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const BoardItemPtr image = add(ItemKind::image, {0, 0});
        c.setUp(*scene, *view);
        dragBoard(c.from, c.to, c.dragSteps);
        EXPECT_EQ(host.calls, c.expected);
        EXPECT_EQ(image->center(), c.centerAfter);
    }
}

TEST_F(BoardViewHostTest, AMarqueeReportsTheSelectionAndNoEdit)
{
    const BoardItemPtr a = add(ItemKind::image, {0, 0});
    const BoardItemPtr b = add(ItemKind::image, {300, 0});
    add(ItemKind::image, {0, 300});
    dragBoard({-150, -150}, {400, 100});

    EXPECT_EQ(scene->selection, (ItemIDSet{a->id(), b->id()}));
    EXPECT_FALSE(view->marqueeRect());
    ASSERT_FALSE(host.calls.empty());
    for (const std::string& call : host.calls)
        EXPECT_EQ(call, "selectionDidChange");
}

// The in-place note edit is one bracket from opening to commit; only a change is reported as one.
TEST_F(BoardViewHostTest, CommittingANoteClosesItsOneEdit)
{
    struct Case
    {
        const char* name;
        std::optional<QString> typed;
        Calls expected;
        QString textAfter;
    };
    const Case cases[] = {
        {"new text", QStringLiteral("after"),
            {"beginEdit", "selectionDidChange", "endEdit(changed)", "sceneDidChange"},
            QStringLiteral("after")},
        {"opened and closed", std::nullopt, {"beginEdit", "selectionDidChange", "endEdit(unchanged)"},
            QStringLiteral("before")},
        {"the same text typed again", QStringLiteral("before"),
            {"beginEdit", "selectionDidChange", "endEdit(unchanged)"}, QStringLiteral("before")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const BoardItemPtr note = add(ItemKind::note, {0, 0}, {240, 60});
        note->setText(QStringLiteral("before"));
        view->beginNoteEditing(note->id(), false, false);
        ASSERT_TRUE(view->noteEditingActive());
        if (c.typed)
            view->typeNoteTextForTesting(*c.typed);
        view->commitNoteEditing();
        EXPECT_FALSE(view->noteEditingActive());
        EXPECT_EQ(host.calls, c.expected);
        EXPECT_EQ(note->text(), c.textAfter);
    }
}

// A note the host made and opened (its edit already begun) that is left empty was never added:
// the bracket closes unchanged and the note is gone.
TEST_F(BoardViewHostTest, ANewNoteLeftEmptyClosesTheHostsEditUnchanged)
{
    const BoardItemPtr note = add(ItemKind::note, {0, 0}, {240, 60});
    view->beginNoteEditing(note->id(), true, true);
    view->commitNoteEditing();

    EXPECT_EQ(host.calls, (Calls{"selectionDidChange", "endEdit(unchanged)", "selectionDidChange"}));
    EXPECT_FALSE(scene->item(note->id()));
}

TEST_F(BoardViewHostTest, DoubleClicksAskTheHost)
{
    const BoardItemPtr image = add(ItemKind::image, {0, 0});
    // On the empty board: a note there, nothing else.
    view->mouseDown(event(PointerEventType::leftMouseDown, at({300, 200}), 2));
    view->mouseUp(event(PointerEventType::leftMouseUp, at({300, 200}), 2));
    EXPECT_EQ(host.calls, (Calls{"addNote"}));

    // On an image: selected at the press and framed at the release, inside the press's own edit,
    // which changed nothing.
    host.calls.clear();
    view->mouseDown(event(PointerEventType::leftMouseDown, at({0, 0}), 2));
    view->mouseUp(event(PointerEventType::leftMouseUp, at({0, 0}), 2));
    EXPECT_EQ(host.calls, (Calls{"selectionDidChange", "beginEdit", "frameItem", "endEdit(unchanged)"}));
    EXPECT_EQ(image->center(), QPointF(0, 0));
}
