/*
 * Feeds pointer events straight to a single button, then builds the bar of four such buttons and
 * checks it as created and after each applied board state. A button keeps its own text, highlight
 * and on/off state, and the bar sets texts, states, icons and tints from the state it is given.
 * The tooltip setting is shared between buttons, so each test starts by switching to a private
 * store.
 */
#include "canvas/HoverButton.h"
#include "canvas/BottomControls.h"
#include "platform/SettingsStore.h"
#include "stores/AppSettings.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

class HoverButtonTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsStore::shared().usePrivateStore(); }
    void setTooltips(bool on) { AppSettings::shared().setShowTooltips(on); }
};

PointerEvent at(PointerEventType type, const View& view, QPointF point)
{
    return PointerEvent::make(type, view, point, type == PointerEventType::leftMouseDown ? 1 : 0);
}

} // namespace

// The text set on a button and the text it shows are kept apart. The first also becomes the
// accessible name and description, while the second follows the setting and is brought up to date
// by refreshTooltipSetting.
TEST_F(HoverButtonTest, TooltipReadsBackWhateverTheSetting)
{
    setTooltips(false);
    HoverButton button;
    button.setToolTip(QStringLiteral("Fit board to window"));
    EXPECT_EQ(button.toolTip(), "Fit board to window");
    EXPECT_EQ(button.shownToolTip(), "");
    EXPECT_EQ(button.accessibleName(), "Fit board to window");
    EXPECT_EQ(button.accessibleDescription(), "Fit board to window");

    // Turning the setting on shows it without setting it again.
    setTooltips(true);
    button.refreshTooltipSetting();
    EXPECT_EQ(button.shownToolTip(), "Fit board to window");

    // None clears the tooltip but leaves the accessibility texts.
    button.setToolTip(std::nullopt);
    EXPECT_FALSE(button.toolTip());
    EXPECT_EQ(button.shownToolTip(), "");
    EXPECT_EQ(button.accessibleName(), "Fit board to window");
}

TEST_F(HoverButtonTest, HighlightOnlyWhileEnabledAndPointedAt)
{
    HoverButton button(QRectF(0, 0, 26, 26));
    // With this policy Qt gives the button keyboard focus neither by click nor by Tab, so key
    // presses keep going to whatever had it.
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    button.mouseEntered(at(PointerEventType::mouseEntered, button, {5, 5}));
    EXPECT_TRUE(button.isHighlightedForTesting());
    button.mouseExited(at(PointerEventType::mouseExited, button, {50, 5}));
    EXPECT_FALSE(button.isHighlightedForTesting());

    button.setEnabled(false);
    button.mouseEntered(at(PointerEventType::mouseEntered, button, {5, 5}));
    EXPECT_FALSE(button.isHighlightedForTesting());

    // Disabled while highlighted: leaving still clears it.
    button.setEnabled(true);
    button.mouseEntered(at(PointerEventType::mouseEntered, button, {5, 5}));
    button.setEnabled(false);
    button.mouseExited(at(PointerEventType::mouseExited, button, {50, 5}));
    EXPECT_FALSE(button.isHighlightedForTesting());
}

// A click is a press and a release both inside the button, and each one flips the state and runs
// the action once. The state is on after the first click, unchanged by the release at x 40 beyond
// the 26 wide button, and off again after the accessible press.
TEST_F(HoverButtonTest, ClicksToggleOnOffButtonsAndRunTheAction)
{
    HoverButton button(QRectF(0, 0, 26, 26));
    int runs = 0;
    button.setAction([&] { ++runs; });
    button.setButtonType(HoverButton::ButtonType::onOff);

    button.mouseDown(at(PointerEventType::leftMouseDown, button, {10, 10}));
    button.mouseUp(at(PointerEventType::leftMouseUp, button, {12, 12}));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(button.state());

    // A release outside the button is no click.
    button.mouseDown(at(PointerEventType::leftMouseDown, button, {10, 10}));
    button.mouseDragged(at(PointerEventType::leftMouseDragged, button, {40, 10}));
    button.mouseUp(at(PointerEventType::leftMouseUp, button, {40, 10}));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(button.state());

    button.setEnabled(false);
    button.performClick();
    EXPECT_EQ(runs, 1);

    // Assistive clients see a button they can press.
    button.setEnabled(true);
    // Qt keeps this interface in its own cache, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    ASSERT_TRUE(accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(button.state());
}

TEST_F(HoverButtonTest, BottomControlsCreationStateAndLayout)
{
    BottomControls bar;
    bar.setFrame(QRectF(0, 0, BottomControls::preferredWidth, BottomControls::height));
    HoverButton* buttons[4] = {bar.flipButton(), bar.fitButton(), bar.optimizeButton(), bar.lockButton()};
    // A margin of 5, then steps of 28: a button of 26 and a gap of 2.
    const double xs[4] = {5, 33, 61, 89};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i]->frame(), QRectF(xs[i], 5, 26, 26));
        EXPECT_TRUE(buttons[i]->isEnabled());
        EXPECT_EQ(buttons[i]->contentTintColor(), QColor::fromRgbF(1, 1, 1, 0.95));
        EXPECT_TRUE(buttons[i]->image());
    }
    EXPECT_EQ(bar.flipButton()->toolTip(), "Flip board");
    EXPECT_EQ(bar.fitButton()->toolTip(), "Fit board to window");
    EXPECT_EQ(
        bar.optimizeButton()->toolTip(), QString::fromUtf8("Optimize board — repack and fill the window"));
    EXPECT_EQ(bar.lockButton()->toolTip(), QString::fromUtf8("Lock board — prevents image editing"));
    EXPECT_EQ(bar.flipButton()->buttonType(), HoverButton::ButtonType::onOff);
    EXPECT_EQ(bar.fitButton()->buttonType(), HoverButton::ButtonType::momentary);
    // Compares addresses, so an icon's image has to be shared between calls; one drawn afresh each
    // time would fail even if it looked the same.
    EXPECT_EQ(bar.lockButton()->image().get(), RoundedToolbarIcon(RoundedToolbarIcon::unlock).image().get());
    EXPECT_EQ(bar.alphaValue(), 1.0);
}

// The three states go to the same bar in turn, so each apply has to replace what the one before it
// set.
TEST_F(HoverButtonTest, BottomControlsShowTheBoardState)
{
    BottomControls bar;
    bar.apply(BottomControlsState::of(false, false, false));
    EXPECT_EQ(bar.alphaValue(), 0.35);
    for (HoverButton* b : {bar.flipButton(), bar.fitButton(), bar.optimizeButton(), bar.lockButton()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(bar.optimizeButton()->toolTip(), "Optimize board / selected images");

    bar.apply(BottomControlsState::of(true, true, true));
    EXPECT_EQ(bar.alphaValue(), 1.0);
    EXPECT_TRUE(bar.flipButton()->state());
    EXPECT_TRUE(bar.lockButton()->state());
    EXPECT_EQ(bar.lockButton()->image().get(), RoundedToolbarIcon(RoundedToolbarIcon::lock).image().get());
    EXPECT_NE(bar.lockButton()->contentTintColor(), QColor::fromRgbF(1, 1, 1, 0.88));
    // With all three flags on, optimize is disabled while the lock button stays enabled, so the
    // board can still be unlocked from the bar.
    EXPECT_FALSE(bar.optimizeButton()->isEnabled());
    EXPECT_TRUE(bar.lockButton()->isEnabled());

    bar.apply(BottomControlsState::of(false, false, true));
    EXPECT_FALSE(bar.flipButton()->state());
    // Once a state is applied, flip and lock use white at 0.88 while off, not the 0.95 they are
    // created with.
    EXPECT_EQ(bar.flipButton()->contentTintColor(), QColor::fromRgbF(1, 1, 1, 0.88));
    EXPECT_EQ(bar.lockButton()->contentTintColor(), QColor::fromRgbF(1, 1, 1, 0.88));
}
