/*
 * Builds real board windows and checks where the controller puts the header, canvas, toolbars,
 * labels and toast, and how it treats window size, pointer, title and settings. Frames are
 * measured from the bottom left with y growing upward, while a widget's geometry() starts at the
 * top. Resizing the window lays everything out again by itself, but a test that changes the
 * content view or the scene directly has to call layoutContent() or updateStatusForTesting()
 * before it looks. Stored settings are read while a controller is built, so they are set first.
 */
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/BottomControls.h"
#include "focus/FocusView.h"
#include "focus/HeaderBar.h"
#include "focus/PlaybackBar.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/BoardWindowSize.h"
#include "shell/MosaroWindow.h"
#include "shell/PassthroughLabel.h"
#include "shell/PassthroughView.h"
#include "stores/AppSettings.h"

#include <QElapsedTimer>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Every controller test runs against a private settings file, so stored window sizes neither come
// from nor reach the user's settings.
class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsStore::shared().usePrivateStore(); }

    // Compares with a tiny tolerance because centring and right alignment divide and subtract in
    // floating point. The label tells which of several rectangles was wrong.
    static void expectRect(const QRectF& actual, const QRectF& expected, const char* what)
    {
        EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
        EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
        EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
        EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
    }
};

} // namespace

TEST_F(ControllerTest, NewWindowStartsEmptyAndDocked)
{
    BoardController controller;
    ASSERT_TRUE(controller.window());
    EXPECT_EQ(controller.window()->contentSize(), QSizeF(900, 600));
    EXPECT_EQ(controller.window()->title(), QStringLiteral("Mosaro"));
    EXPECT_EQ(controller.statusTextForTesting(), QStringLiteral("100%"));
    EXPECT_EQ(controller.itemCountTextForTesting(), QStringLiteral("0 items"));
    EXPECT_TRUE(controller.focusView()->isHidden());
    EXPECT_FALSE(controller.playbackBarIsVisible());
    EXPECT_TRUE(controller.window()->isKeyWindow());
    EXPECT_EQ(controller.scene()->background, Scene::defaultBackground);

    // The docked layout of a 900 x 600 content area, y growing upward.
    const double h = HeaderBar::height;
    expectRect(controller.header()->frame(), QRectF(0, 600 - h, 900, h), "header");
    expectRect(controller.board()->frame(), QRectF(0, 0, 900, 600 - h), "canvas");
    expectRect(controller.focusView()->frame(), QRectF(0, 0, 900, 600 - h), "focus view");
    // Centred by halving the width left over, with its lower edge 30 points above the bottom of
    // the window.
    expectRect(controller.bottomBar()->frame(),
        QRectF((900 - BottomControls::preferredWidth) / 2, 30, BottomControls::preferredWidth,
            BottomControls::height),
        "bottom toolbar");
    const QRectF status = controller.statusLabelFrameForTesting();
    const QRectF count = controller.itemCountLabelFrameForTesting();
    EXPECT_EQ(status.topLeft(), QPointF(14, 8));
    EXPECT_NEAR(count.x() + count.width(), 900 - 14, 1e-9);
    EXPECT_EQ(count.y(), 8);

    // The header sits on top of the window on screen: its widget is at the top edge.
    EXPECT_EQ(controller.header()->geometry().top(), 0);
    EXPECT_EQ(controller.board()->geometry().top(), int(h));
}

TEST_F(ControllerTest, FullScreenFloatsTheHeaderAndGivesTheBoardEverything)
{
    BoardController controller;
    const QRectF content = controller.window()->contentView()->bounds();
    // Switches the layout without changing the window's real state, so the content size taken
    // above stays valid for all the checks that follow.
    controller.setFullScreenPresentationForTesting(true);
    EXPECT_TRUE(controller.header()->isFloatingForTesting());
    const QRectF header = controller.header()->frame();
    EXPECT_EQ(header.size(), HeaderBar::floatingSize);
    // The maximum y is the top edge.
    EXPECT_NEAR(header.x() + header.width(), content.width() - HeaderBar::floatingMargin, 1e-9);
    EXPECT_NEAR(header.y() + header.height(), content.height() - HeaderBar::floatingMargin, 1e-9);
    // A floating header lies over the canvas and takes no height from it; once docked again, it
    // takes its height back from the top.
    EXPECT_EQ(controller.board()->frame().height(), content.height());
    EXPECT_EQ(controller.focusView()->frame().height(), content.height());
    EXPECT_EQ(controller.statusLabelFrameForTesting().topLeft(), QPointF(14, 8))
        << "labels stay at the bottom";

    controller.setFullScreenPresentationForTesting(false);
    EXPECT_FALSE(controller.header()->isFloatingForTesting());
    EXPECT_EQ(controller.board()->frame().height(), content.height() - HeaderBar::height);
}

TEST_F(ControllerTest, TinyContentStillGivesTheBoardAHeight)
{
    BoardController controller;
    // Below the window's minimum on purpose: the content view alone is squeezed.
    controller.window()->contentView()->setFrame(QRectF(0, 0, 300, 20));
    controller.layoutContent();
    // Taking the header's height from 20 points would leave nothing usable, so the canvas is held
    // at a height of 1.
    EXPECT_EQ(controller.board()->frame(), QRectF(0, 0, 300, 1));
    // A narrow content area keeps the floating header inside its left edge.
    controller.window()->contentView()->setFrame(QRectF(0, 0, 50, 200));
    controller.setFullScreenPresentationForTesting(true);
    // Aligning the header to the right edge of a 50 point area would give it a negative x, so x is
    // held at 0.
    EXPECT_EQ(controller.header()->frame().x(), 0);
}

TEST_F(ControllerTest, StatusTexts)
{
    BoardController controller;
    auto& scene = *controller.scene();
    struct Case
    {
        int items;
        int selected;
        double zoom;
        const char* status;
        const char* count;
    };
    const Case cases[] = {
        {0, 0, 1.0, "100%", "0 items"}, {1, 0, 1.0, "100%", "1 item"}, {2, 0, 0.8, "80%", "2 items"},
        {3, 3, 1.0, "100% \u00B7 3 selected", "3 items"},
        {3, 1, 0.125, "13% \u00B7 1 selected", "3 items"}, // 12.5 rounds away from zero
        {1, 0, 0.005, "1%", "1 item"}, // 0.5 rounds up as well
    };
    for (const auto& c : cases) {
        // The scene is emptied for each case so that counts do not add up from one case to the
        // next. It is changed behind the controller's back, which is why the status is updated by
        // hand.
        scene.items.clear();
        scene.selection.clear();
        for (int i = 0; i < c.items; ++i) {
            auto item = std::make_shared<BoardItem>(ItemKind::note);
            scene.items.push_back(item);
            if (i < c.selected)
                scene.selection.insert(item->id());
        }
        scene.camera.zoom = c.zoom;
        controller.updateStatusForTesting();
        EXPECT_EQ(controller.statusTextForTesting(), QString::fromUtf8(c.status));
        EXPECT_EQ(controller.itemCountTextForTesting(), QString::fromUtf8(c.count));
        EXPECT_EQ(controller.zoomDisplay(), QString::fromUtf8(c.status).section(QLatin1Char(' '), 0, 0));
    }
    // The item-count label stays right-aligned as its text grows.
    const QRectF count = controller.itemCountLabelFrameForTesting();
    EXPECT_NEAR(count.x() + count.width(), 900 - 14, 1e-9);
}

TEST_F(ControllerTest, PlaybackBarCentresOnTheBoardAndPushesTheToolbarUp)
{
    BoardController controller;
    PlaybackBar* bar = controller.playbackBarForTesting();
    // The bar starts hidden, so it is shown before it is laid out; the canvas is told of its
    // rectangle in the same step.
    bar->setHidden(false);
    controller.layoutPlaybackBar();
    const double canvasHeight = 600 - HeaderBar::height;
    // Half the canvas height less half the bar's height. The canvas starts at y = 0 in the window,
    // so no offset is needed.
    const double y = canvasHeight / 2 - PlaybackBar::expandedHeight / 2;
    EXPECT_EQ(bar->frame(), QRectF(8, y, PlaybackBar::barWidth, PlaybackBar::expandedHeight));
    // The width left for the strip is the window's 900 less 8 points at either side, the bar
    // itself and the gap beside it.
    EXPECT_EQ(bar->maxStripWidthInWindow, 900 - 16 - PlaybackBar::barWidth - PlaybackBar::gap);
    // The canvas sees the bar in its own flipped coordinates.
    ASSERT_TRUE(controller.board()->hoverOverlayRect().has_value());
    // Turning the direction round measures from the canvas's top to the bar's top: the canvas
    // height less the bar's y and its height.
    EXPECT_EQ(*controller.board()->hoverOverlayRect(),
        QRectF(8, canvasHeight - y - PlaybackBar::expandedHeight, PlaybackBar::barWidth,
            PlaybackBar::expandedHeight));
    EXPECT_EQ(controller.bottomBar()->frame().y(), 30) << "no overlap, no move";

    // A narrow, short content area: the toolbar would sit on the bar, so it moves up, but never
    // closer than 8 points to the header.
    controller.window()->contentView()->setFrame(QRectF(0, 0, 200, 240));
    controller.layoutContent();
    const QRectF barFrame = bar->frame();
    EXPECT_EQ(barFrame.y(), 14) << "centred, 8 points inside the canvas at least";
    // The highest y at which the toolbar still ends 8 points below the header. The lower of this
    // and 8 points above the bar wins, so the distance to the header is kept even if the toolbar
    // then overlaps the bar.
    const double cap = 240 - HeaderBar::height - BottomControls::height - 8;
    EXPECT_EQ(controller.bottomBar()->frame().y(), std::min(barFrame.y() + barFrame.height() + 8, cap));

    // A canvas shorter than the bar keeps the bar 8 points above the canvas's bottom.
    controller.window()->contentView()->setFrame(QRectF(0, 0, 400, 120));
    controller.layoutContent();
    EXPECT_EQ(bar->frame().y(), 8);
}

TEST_F(ControllerTest, TitleCarriesTheEditedMark)
{
    BoardController controller;
    // A new window is titled with the application's name; the first change of the edited state
    // brings in the document's name, which stays when the mark is cleared.
    controller.document().setDirty(true);
    EXPECT_EQ(controller.window()->title(), QStringLiteral("Untitled \u2014 Edited"));
    EXPECT_TRUE(controller.window()->isDocumentEdited());
    controller.document().setDirty(false);
    EXPECT_EQ(controller.window()->title(), QStringLiteral("Untitled"));
    EXPECT_FALSE(controller.window()->isDocumentEdited());
}

TEST_F(ControllerTest, ToastReplacesTextAndRestartsItsTime)
{
    BoardController controller;
    controller.toast(QStringLiteral("Saved"));
    EXPECT_EQ(controller.toastMessageForTesting(), QStringLiteral("Saved"));
    EXPECT_EQ(controller.toastLabelForTesting()->alphaValue(), 1);
    EXPECT_EQ(controller.toastBackgroundForTesting()->alphaValue(), 1);
    // The plate hugs the label and its top edge is 24 points below the header.
    const QRectF plate = controller.toastBackgroundForTesting()->frame();
    const QRectF label = controller.toastLabelForTesting()->frame();
    // The plate adds 12 points on the left and right and 6 above and below, which is why the label
    // starts 6 points above the plate's lower edge.
    EXPECT_NEAR(plate.width(), label.width() + 24, 1e-9);
    EXPECT_NEAR(plate.height(), label.height() + 12, 1e-9);
    EXPECT_NEAR(plate.y() + plate.height(), 600 - HeaderBar::height - 24, 1e-9);
    EXPECT_NEAR(plate.center().x(), 450, 1e-9);
    EXPECT_NEAR(label.y(), plate.y() + 6, 1e-9);

    // The second toast has its own 2.2 s: it fades no sooner than that after it came, although
    // the first one's time ends 1.2 s after it. Only that bound holds on a loaded machine.
    QTest::qWait(1000);
    QElapsedTimer sinceSecond;
    // Started before the toast is shown, so the measured time is never shorter than the toast's
    // age. That keeps both later comparisons fair, however slowly the machine runs.
    sinceSecond.start();
    controller.toast(QStringLiteral("Board locked"));
    EXPECT_EQ(controller.toastMessageForTesting(), QStringLiteral("Board locked"));
    QTest::qWait(1700); // 2.7 s after the first toast, 1.7 s after the second
    const double durationMs = BoardController::toastDuration * 1000;
    // A slow machine can overrun the wait. The toast may then have faded rightly, so it is only
    // expected to be visible while its time is still running.
    if (sinceSecond.elapsed() < durationMs) {
        EXPECT_EQ(controller.toastLabelForTesting()->alphaValue(), 1);
        EXPECT_TRUE(controller.toastTimerIsActiveForTesting());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.toastLabelForTesting()->alphaValue() == 0; }, 10000));
    EXPECT_GE(sinceSecond.elapsed(), durationMs);
    EXPECT_EQ(controller.toastBackgroundForTesting()->alphaValue(), 0);
}

TEST_F(ControllerTest, PointerLeavingHidesTheToolbarAndComingBackShowsIt)
{
    BoardController controller;
    EXPECT_TRUE(controller.pointerInsideWindowForTesting());
    EXPECT_TRUE(controller.bottomBarIsVisible());
    controller.setPointerInWindowForTesting(false);
    EXPECT_FALSE(controller.pointerInsideWindowForTesting());
    EXPECT_FALSE(controller.bottomBarIsVisible());
    controller.setPointerInWindowForTesting(true);
    EXPECT_TRUE(controller.bottomBarIsVisible());
}

TEST_F(ControllerTest, PointerTickFollowsTheRealPointer)
{
    BoardController controller;
    ASSERT_TRUE(controller.pointerTimerIsActiveForTesting());
    const QRect frame = controller.window()->frameGeometry();
    // Moves the real pointer and lets the controller's timer notice it. The waits end as soon as
    // that happens, and the 10 seconds are only the limit for a slow machine.
    QCursor::setPos(frame.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.pointerInsideWindowForTesting(); }, 10000));
    EXPECT_TRUE(controller.bottomBarIsVisible());
    QCursor::setPos(frame.bottomRight() + QPoint(40, 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.pointerInsideWindowForTesting(); }, 10000));
    EXPECT_FALSE(controller.bottomBarIsVisible());
    QCursor::setPos(frame.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.bottomBarIsVisible(); }, 10000));
}

TEST_F(ControllerTest, ClosingStopsThePointerTimerAndStoresTheSize)
{
    BoardController controller;
    controller.window()->setContentSize(QSizeF(1000, 700));
    controller.window()->performClose();
    EXPECT_TRUE(controller.window()->isClosed());
    // The timer has to stop on closing, or it would go on acting on a window that is gone.
    EXPECT_FALSE(controller.pointerTimerIsActiveForTesting());
    EXPECT_EQ(BoardWindowSize::stored(), std::optional<QSizeF>(QSizeF(1000, 700)));
}

TEST_F(ControllerTest, StoredWindowSizeRules)
{
    struct Case
    {
        const char* stored; // nullptr: nothing stored
        // A default QSizeF is -1 x -1, which isEmpty() accepts, so {} can mark the cases whose
        // size depends on the screen.
        QSizeF expected; // empty: the whole available area but the frame and the menu bar
    };
    // Each side is judged on its own. With 300 x 800 or 1200 x 200 one side is too small, and the
    // whole size is dropped for 900 x 600 instead of raising that side. One side too large for the
    // screen gives the full available area in both directions.
    const Case cases[] = {
        {"{1200, 800}", {1200, 800}},
        {"{100000, 100000}", {}},
        {"{1e300, 1e300}", {}},
        {"{1920, 1300}", {}},
        {"{360, 280}", {360, 280}},
        {"{300, 800}", {900, 600}},
        {"{1200, 200}", {900, 600}},
        {"not a size", {900, 600}},
        {nullptr, {900, 600}},
    };
    for (const auto& c : cases) {
        const char* name = c.stored ? c.stored : "nothing stored";
        if (c.stored)
            SettingsStore::shared().setString(BoardWindowSize::key, QString::fromUtf8(c.stored));
        else
            SettingsStore::shared().remove(BoardWindowSize::key);
        // Built inside the loop because the stored size is read when the window is created.
        BoardController controller;
        const QRect area = controller.window()->screen()->availableGeometry();
        const QMenuBar* bar = controller.window()->menuBarWidget();
        ASSERT_TRUE(bar);
        // A size larger than the screen is never restored: the whole window, menu bar included,
        // lies inside the area windows may take.
        const QMargins frame = controller.window()->windowHandle()->frameMargins();
        const QSizeF expected = c.expected.isEmpty() ? QSizeF(area.width() - frame.left() - frame.right(),
                                    area.height() - frame.top() - frame.bottom() - bar->sizeHint().height())
                                                     : c.expected;
        EXPECT_EQ(controller.window()->contentSize(), expected) << name;
        EXPECT_TRUE(area.contains(controller.window()->frameGeometry())) << name;
    }
}

TEST_F(ControllerTest, WindowResizesDownToItsMinimumAndRelaysOut)
{
    BoardController controller;
    controller.window()->resize(100, 100);
    EXPECT_EQ(controller.window()->contentSize(), BoardController::minimumContentSize);
    // No call to layoutContent() comes before this: the resize itself, cut back to the minimum of
    // 320 x 240, has to lay out the canvas and the labels.
    EXPECT_EQ(controller.board()->frame().size(), QSizeF(320, 240 - HeaderBar::height));
    EXPECT_NEAR(controller.itemCountLabelFrameForTesting().right(), 320 - 14, 1e-9);
}

TEST_F(ControllerTest, FullScreenDoesNotStoreItsSize)
{
    SettingsStore::shared().remove(BoardWindowSize::key);
    BoardController controller;
    controller.setFullScreenPresentationForTesting(true);
    // Saving is ignored in full screen, so the size to return to is not replaced by that of the
    // screen. The same call after leaving it stores 900 x 600.
    controller.saveWindowSize();
    EXPECT_FALSE(BoardWindowSize::stored().has_value());
    controller.setFullScreenPresentationForTesting(false);
    controller.saveWindowSize();
    EXPECT_EQ(BoardWindowSize::stored(), std::optional<QSizeF>(QSizeF(900, 600)));
}

TEST_F(ControllerTest, ApplySettingsSetsOpacityLevelAndTheFixedBackground)
{
    struct Case
    {
        double stored;
        double applied;
    };
    // Values outside the range the settings writers keep would hide the window; they are held
    // to the range when applied, and the stored value is left as it is.
    const Case cases[] = {{0.5, 0.5}, {1.0, 1.0}, {0.0, 0.2}, {-3, 0.2}, {7, 1.0}};
    for (const auto& c : cases) {
        AppSettings::shared().setWindowOpacity(c.stored);
        // Only the 0.5 case floats above other windows, so the cases after it also check that the
        // level goes back to normal.
        AppSettings::shared().setAlwaysOnTop(c.stored == 0.5);
        BoardController controller;
        EXPECT_EQ(controller.window()->alphaValue(), c.applied) << c.stored;
        EXPECT_EQ(
            controller.window()->level(), c.stored == 0.5 ? Window::Level::floating : Window::Level::normal);
        EXPECT_EQ(AppSettings::shared().windowOpacity(), c.stored);
    }
    // Clears the last opacity of the loop, so the controller below starts from default settings.
    AppSettings::shared().resetToDefaults();

    BoardController controller;
    controller.scene()->background = RGBA(1, 0, 0, 1); // as a document with its own background
    controller.applySettings();
    // Applying settings replaces the background even where the scene already had one of its own,
    // so a caller must not count on that colour surviving.
    EXPECT_EQ(controller.scene()->background, RGBA(0.11, 0.11, 0.12, 1));
}
