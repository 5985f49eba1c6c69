// The Focus view, the playback bar and the header against small recording hosts: the calls and
// their order are what the board controller relies on when it carries out what the views report.

#include "board/AnimatedImage.h"
#include "board/ImageCodec.h"
#include "board/PlaybackEngine.h"
#include "board/Scene.h"
#include "canvas/HoverButton.h"
#include "focus/FocusView.h"
#include "focus/FocusViewHost.h"
#include "focus/FrameStripView.h"
#include "focus/HeaderBar.h"
#include "focus/HeaderBarHost.h"
#include "focus/ImageGridView.h"
#include "focus/PlaybackBar.h"
#include "focus/PlaybackBarHost.h"
#include "focus/SegmentedControl.h"
#include "platform/CommandSink.h"
#include "platform/GifWriter.h"
#include "platform/Image.h"
#include "platform/Menu.h"
#include "platform/MenuItem.h"
#include "platform/ModifierState.h"
#include "platform/SettingsStore.h"

#include <QImage>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace mosaro;

namespace {

using Calls = std::vector<std::string>;

// Makes a new item on each call, with its size equal to the 400 x 300 pixels of its picture, so
// tests can tell items apart by pointer and by id.
BoardItemPtr imageItem(QColor color)
{
    QImage pixels(400, 300, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(color);
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(Image::fromPixels(pixels));
    item->setSize(QSizeF(400, 300));
    return item;
}

// Reports every command as enabled and off, so a control that asks first has no reason to hold
// back its call to execute().
class RecordingCommands : public CommandSink
{
public:
    void execute(const QString& id) override { calls.push_back("execute " + id.toStdString()); }
    bool isEnabled(const QString&) const override { return true; }
    bool state(const QString&) const override { return false; }
    Calls calls;
};

// Keeps one list of call names for the order across all kinds of call, and separate lists for the
// values passed. The questions a view asks, such as boardLocked(), are answered but not listed, so
// an exact comparison with calls does not depend on how often the view asks.
class RecordingFocusHost : public FocusViewHost
{
public:
    bool boardLocked() const override { return locked; }
    bool isFullScreenPresentation() const override { return false; }
    bool takeActivationClick() override { return false; }
    void showInBoard(const BoardItemPtr& item) override
    {
        calls.push_back("showInBoard");
        shown.push_back(item);
    }
    void deleteItems(const ItemIDSet& ids) override
    {
        calls.push_back("deleteItems");
        deleted.push_back(ids);
    }
    void recordGridReorder(std::vector<ItemID> previousOrder) override
    {
        calls.push_back("recordGridReorder");
        recordedOrders.push_back(std::move(previousOrder));
    }
    bool acceptDrop(const Pasteboard&, QPointF) override
    {
        calls.push_back("acceptDrop");
        return false;
    }
    void focusGridDidChange() override { calls.push_back("focusGridDidChange"); }
    void focusSelectionDidChange() override { calls.push_back("focusSelectionDidChange"); }
    void viewStateDidChange() override { calls.push_back("viewStateDidChange"); }
    bool handleShortcut(const KeyEvent&) override { return false; }
    bool handleEscapeKey() override { return false; }
    // Only the id is noted and nothing is put in the menu, so what a test finds there was added by
    // the view itself.
    void addCommand(const QString& id, Menu&) override { calls.push_back("addCommand " + id.toStdString()); }
    void addCategorySubmenu(const QString&, const QString& category, Menu&) override
    {
        calls.push_back("addCategorySubmenu " + category.toStdString());
    }

    // Answers boardLocked() at the time of the call. Set it after rebuild(), which replaces the
    // whole host and so turns it back to false.
    bool locked = false;
    Calls calls;
    std::vector<BoardItemPtr> shown;
    std::vector<ItemIDSet> deleted;
    std::vector<std::vector<ItemID>> recordedOrders;
};

// A Focus view on its own over four images, showing the first, with a recording host.
class FocusHostTest : public ::testing::Test
{
protected:
    // The private store and the empty modifier flags keep saved settings and keys held on the
    // machine from changing what a click does. Both come before rebuild(), so the view is made
    // under them.
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ModifierState::setForTesting(ModifierFlags());
        rebuild();
    }
    // The modifier override is shared state that outlives the fixture, so it is dropped here or it
    // would reach the next test.
    void TearDown() override { ModifierState::setForTesting(std::nullopt); }

    // A new view and a fresh host over four new images.
    void rebuild()
    {
        // The old view goes first, while the host it was given still has its old contents. The
        // host is then overwritten in place, which empties every record.
        view.reset();
        host = RecordingFocusHost();
        images.clear();
        auto scene = std::make_shared<Scene>();
        for (int i = 0; i < 4; ++i) {
            images.push_back(imageItem(QColor::fromHsv(i * 80, 200, 220)));
            scene->items.push_back(images.back());
        }
        view = std::make_unique<FocusView>(scene);
        // The host is set before the view is activated, so anything reported while starting is
        // recorded too. Tests therefore clear calls before the step they measure.
        view->setHost(&host, &commands);
        view->setFrame(QRectF(0, 0, 800, 600));
        view->activate();
        // A failure here leaves only rebuild(). Called from SetUp(), it also keeps the test body
        // from running; called inside a test's loop, it does not stop that test.
        ASSERT_EQ(view->currentItem(), images[0]);
    }

    // Toggles, so the grid must be closed beforehand. The report made by opening it is cleared,
    // and a test starts with an empty list.
    void openGrid()
    {
        view->toggleGrid();
        ASSERT_TRUE(view->isGridVisible());
        host.calls.clear();
    }
    // Indices here and in ids() follow the order in which the images were made, not their place in
    // the grid, so they name the same image after a reorder.
    ItemID id(int i) const { return images[size_t(i)]->id(); }
    std::vector<ItemID> ids(std::initializer_list<int> indices) const
    {
        std::vector<ItemID> result;
        for (int i : indices)
            result.push_back(id(i));
        return result;
    }

    RecordingFocusHost host;
    RecordingCommands commands;
    std::vector<BoardItemPtr> images;
    // Declared last so that it is destroyed first, while the host and commands it points to still
    // exist.
    std::unique_ptr<FocusView> view;
};

} // namespace

TEST_F(FocusHostTest, OpeningAndClosingTheGridReportOneGridChangeEach)
{
    host.calls.clear();
    view->toggleGrid();
    EXPECT_EQ(host.calls, Calls{"focusGridDidChange"});
    host.calls.clear();
    view->toggleGrid();
    EXPECT_EQ(host.calls, Calls{"focusGridDidChange"});
}

TEST_F(FocusHostTest, DraggingATileRecordsTheOrderBeforeItOnceAndShowsTheNewOrder)
{
    openGrid();
    ImageGridView* grid = view->gridView();
    // The second tile, dropped right of the fourth tile's centre.
    const QRectF second = grid->cells().at(1).rect;
    // Both positions are worked out before the press, so the events aim at the layout as it was
    // then, whatever the drag does to the cells.
    const QPointF drop = grid->cells().at(3).rect.center() + QPointF(10, 0);
    grid->mouseDown(PointerEvent::make(PointerEventType::leftMouseDown, *grid, second.center()));
    grid->mouseDragged(
        PointerEvent::make(PointerEventType::leftMouseDragged, *grid, second.center() + QPointF(3, 0)));
    grid->mouseDragged(PointerEvent::make(PointerEventType::leftMouseDragged, *grid, drop));
    EXPECT_TRUE(host.recordedOrders.empty()) << "nothing is recorded before the drop";
    grid->mouseUp(PointerEvent::make(PointerEventType::leftMouseUp, *grid, drop));

    // The dragged tile becomes the current image, then the order it replaces goes to undo.
    EXPECT_EQ(host.calls, (Calls{"focusSelectionDidChange", "recordGridReorder"}));
    ASSERT_EQ(host.recordedOrders.size(), 1u);
    EXPECT_EQ(host.recordedOrders.front(), ids({0, 1, 2, 3}));
    // Taking 1 out of 0, 1, 2, 3 leaves 0, 2, 3; dropping it past the centre of 3 puts it at the
    // end.
    EXPECT_EQ(view->gridOrderForTesting(), ids({0, 2, 3, 1}));
    EXPECT_EQ(view->currentItem(), images[1]);

    // A drop on its own place records nothing.
    host.calls.clear();
    // The cells are read again: the fourth place now holds image 1, and a drop 10 to the right of
    // its own centre leaves it there.
    const QRectF last = grid->cells().at(3).rect;
    grid->mouseDown(PointerEvent::make(PointerEventType::leftMouseDown, *grid, last.center()));
    grid->mouseDragged(
        PointerEvent::make(PointerEventType::leftMouseDragged, *grid, last.center() + QPointF(3, 0)));
    grid->mouseDragged(
        PointerEvent::make(PointerEventType::leftMouseDragged, *grid, last.center() + QPointF(10, 0)));
    grid->mouseUp(PointerEvent::make(PointerEventType::leftMouseUp, *grid, last.center() + QPointF(10, 0)));
    // Only calls was cleared, so the one order is still that of the first drag.
    EXPECT_EQ(host.recordedOrders.size(), 1u);
    EXPECT_EQ(view->gridOrderForTesting(), ids({0, 2, 3, 1}));
}

TEST_F(FocusHostTest, DeletingFromTheGridAsksForExactlyTheSelectedItems)
{
    struct Row
    {
        const char* name;
        bool locked;
        std::vector<int> added; // Cmd-clicked after opening, which selects the current first image
        // No value means deleteItems must not be called at all, which differs from a call with an
        // empty set.
        std::optional<std::vector<int>> deleted;
    };
    const Row rows[] = {
        {"the current image", false, {}, std::vector<int>{0}},
        {"several images", false, {2, 3}, std::vector<int>{0, 2, 3}},
        {"a locked board", true, {2}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rebuild();
        // Set after rebuild(), which would reset it, and before the grid opens, so the grid opens
        // on a board that is already locked.
        host.locked = row.locked;
        openGrid();
        for (int i : row.added)
            view->gridTileClicked(id(i), ModifierFlags(ModifierFlag::cmd));
        EXPECT_EQ(view->gridDeleteButtonEnabledForTesting(), !row.locked);
        host.calls.clear();
        // Called directly even when the button is disabled, so the locked row checks that the view
        // itself refuses and does not rely on the button.
        view->gridDelete();
        // Holds one set or none, so the comparison checks the number of requests as well as their
        // contents: adding 2 and 3 to the selected 0 must give a single request for 0, 2 and 3.
        std::vector<ItemIDSet> expected;
        if (row.deleted) {
            ItemIDSet ids;
            for (int i : *row.deleted)
                ids.insert(id(i));
            expected.push_back(ids);
        }
        EXPECT_EQ(host.deleted, expected);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "deleteItems"), long(expected.size()));
    }
}

TEST_F(FocusHostTest, ShowInBoardSendsTheCurrentImageOnce)
{
    // An image other than the first is chosen, so sending the first image by mistake would fail
    // the last check.
    view->select(id(2));
    host.calls.clear();
    const MenuPtr menu = view->contextMenu();
    // The shared entries come from the host in the menu's order.
    EXPECT_EQ(host.calls,
        (Calls{"addCategorySubmenu File", "addCommand copy", "addCommand paste", "addCommand delete",
            "addCommand undo", "addCommand redo"}));
    const MenuItemPtr show = menu->itemWithTitle(QStringLiteral("Show in Board"));
    ASSERT_TRUE(show);
    ASSERT_TRUE(show->isEnabled());
    host.calls.clear();
    EXPECT_TRUE(show->trigger());
    EXPECT_EQ(host.calls, Calls{"showInBoard"});
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown.front(), images[2]);
}

namespace {

// Writes the argument into the text of each call, so one list shows the call, its value and its
// order.
class RecordingPlaybackHost : public PlaybackBarHost
{
public:
    void togglePlayback() override { calls.push_back("toggle"); }
    void stepPlayback(qint64 delta) override { calls.push_back("step " + std::to_string(delta)); }
    void cyclePlaybackSpeed(bool backwards) override { calls.push_back(backwards ? "speed back" : "speed"); }
    void scrubPlayback(qint64 frame) override { calls.push_back("scrub " + std::to_string(frame)); }
    void playbackBarLayoutDidChange() override { calls.push_back("layout"); }
    Calls calls;
};

// The still picture and the animation are decoded from the same GIF bytes, so they agree. Hues
// advance by 30 degrees and repeat after 12 frames, but neighbouring frames always differ.
BoardItemPtr animatedItem(int frames)
{
    std::vector<QColor> colors;
    for (int i = 0; i < frames; ++i)
        colors.push_back(QColor::fromHsv(i * 30 % 360, 200, 220));
    const auto bytes = GifWriter::solidFrames(QSize(8, 8), colors, 0.1);
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(ImageCodec::decode(*bytes));
    item->setAnimation(AnimatedImage::make(*bytes));
    item->setSize(QSizeF(8, 8));
    return item;
}

} // namespace

TEST(PlaybackBarHost, ButtonsAndTheStripReportToTheHost)
{
    SettingsStore::shared().usePrivateStore();
    RecordingPlaybackHost host;
    // The time function always returns 0, so the test does not depend on real time.
    PlaybackEngine engine([] { return 0.0; });
    PlaybackBar bar(&host, &engine);
    const BoardItemPtr gif = animatedItem(5);
    bar.updateItems({gif});

    struct Row
    {
        const char* name;
        std::function<void()> press;
        Calls expected;
    };
    // The rows share one bar and run in this order. The frames toggle must stay last and be
    // pressed once, because the checks after the loop need the strip it opens.
    const Row rows[] = {
        {"play", [&] { bar.playButton()->performClick(); }, {"toggle"}},
        {"previous frame", [&] { bar.previousButton()->performClick(); }, {"step -1"}},
        {"next frame", [&] { bar.nextButton()->performClick(); }, {"step 1"}},
        {"speed", [&] { bar.speedButton()->performClick(); }, {"speed"}},
        {"shift-speed",
            [&] {
                // performClick() carries no event, so Shift is supplied through the shared
                // modifier state and dropped right after the click, before the next row runs.
                ModifierState::setForTesting(ModifierFlags(ModifierFlag::shift));
                bar.speedButton()->performClick();
                ModifierState::setForTesting(std::nullopt);
            },
            {"speed back"}},
        {"frames toggle", [&] { bar.timelineButton()->performClick(); }, {"layout"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.calls.clear();
        row.press();
        EXPECT_EQ(host.calls, row.expected);
    }

    // The strip is open now: a click on a frame scrubs to it.
    ASSERT_TRUE(bar.isShowingStrip());
    FrameStripView* strip = bar.strip();
    // The strip is given its full preferred width here, so the cell to be clicked lies inside it.
    // Cells count from 0: cell 3 is the fourth of five frames.
    strip->setFrame(QRectF(0, 0, strip->preferredWidth(), PlaybackBar::stripContentHeight));
    host.calls.clear();
    strip->mouseDown(
        PointerEvent::make(PointerEventType::leftMouseDown, *strip, strip->cellRect(3).center()));
    EXPECT_EQ(host.calls, Calls{"scrub 3"});

    // The play button follows the engine it reads.
    EXPECT_EQ(bar.playButton()->toolTip(), "Play Playback");
    // The recording host only notes the toggle and starts nothing, so the engine is started
    // directly and refresh() has the bar read it again.
    engine.play({gif});
    bar.refresh();
    EXPECT_EQ(bar.playButton()->toolTip(), "Pause Playback");
    engine.stopAll();

    // Once detached the bar sends nothing.
    bar.detach();
    // Cleared after detach(), so only the two clicks below count. The strip pointer taken earlier
    // is still used, so the strip must outlive detach().
    host.calls.clear();
    bar.playButton()->performClick();
    strip->mouseDown(
        PointerEvent::make(PointerEventType::leftMouseDown, *strip, strip->cellRect(1).center()));
    EXPECT_TRUE(host.calls.empty());
}

namespace {

class RecordingHeaderHost : public HeaderBarHost
{
public:
    void setMode(int raw) override { modes.push_back(raw); }
    std::vector<int> modes;
};

} // namespace

TEST(HeaderBarHost, ShowsThePushedStateAndSendsModeAndPin)
{
    RecordingHeaderHost host;
    RecordingCommands commands;
    HeaderBar header(&host, &commands);

    HeaderBarState state;
    state.focusMode = true;
    state.alwaysOnTop = true;
    // Two dots in the name show that only the last suffix is dropped: Study.v2.mosaro gives
    // Study.v2, and the edited flag adds the star.
    state.fileURL = QUrl::fromLocalFile(QStringLiteral("/boards/Study.v2.mosaro"));
    state.edited = true;
    header.apply(state);
    EXPECT_EQ(header.modeControl()->selectedSegment(), 1);
    EXPECT_TRUE(header.pinButton()->state());
    EXPECT_EQ(header.pinButton()->image()->name(), "pin.fill");
    EXPECT_EQ(header.titleTextForTesting(), "Study.v2*");

    // The switch sends the mode it chose (2 Focus, 1 Board); the pin runs its command.
    header.modeControl()->performClick(0);
    header.modeControl()->performClick(1);
    // The mode is the segment's index plus one, so clicking segments 0 and 1 sends 1 and 2.
    EXPECT_EQ(host.modes, (std::vector<int>{1, 2}));
    header.pinButton()->performClick();
    EXPECT_EQ(commands.calls, Calls{"execute alwaysOnTop"});

    // A default state must undo everything pushed before: the first segment, the pin off, and a
    // title with neither file name nor star.
    header.apply(HeaderBarState{});
    EXPECT_EQ(header.modeControl()->selectedSegment(), 0);
    EXPECT_FALSE(header.pinButton()->state());
    EXPECT_EQ(header.titleTextForTesting(), "Untitled");

    header.detach();
    header.modeControl()->performClick(1);
    header.pinButton()->performClick();
    // The lists are not cleared after detach(), so the counts must stay at the two modes and one
    // command sent earlier.
    EXPECT_EQ(host.modes.size(), 2u);
    EXPECT_EQ(commands.calls.size(), 1u);
}
