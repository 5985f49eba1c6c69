/*
 * Checks that the header bar mirrors the controller: its title follows the document's name and
 * edited mark, and its mode switch and pin button show the controller's state. A click goes from
 * the control to the controller, and the changed state comes back to the control, so the tests
 * read both ends after each click. The layout test uses a header without a controller and compares
 * the docked strip with the floating pill.
 */
#include "FocusFixtures.h"

#include "board/SceneDocumentCoding.h"
#include "canvas/HoverButton.h"
#include "focus/HeaderBar.h"
#include "focus/SegmentedControl.h"
#include "stores/AppViewMode.h"

#include <QTemporaryDir>
#include <QUrl>

using namespace mosaro;

namespace {

class HeaderBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The private store is chosen before the controller is built, so the controller starts
        // with it already in place.
        SettingsStore::shared().usePrivateStore();
        controller = std::make_unique<BoardController>();
        header = controller->header();
    }
    std::unique_ptr<BoardController> controller;
    // Obtained from the controller and not deleted here, so it must not be used once the
    // controller is gone.
    HeaderBar* header = nullptr;
};

} // namespace

TEST_F(HeaderBarTest, TitleFollowsTheDocumentNameAndTheEditedMark)
{
    EXPECT_EQ(header->titleTextForTesting(), "Untitled");
    controller->document().setDirty(true);
    EXPECT_EQ(header->titleTextForTesting(), "Untitled*");

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Study.mosaro"));
    // writeFile returns something that tests true on failure, so a false result means the file was
    // written.
    ASSERT_FALSE(SceneDocumentCoding::writeFile(Scene().document(), path));
    controller->document().setDirty(false);
    ASSERT_TRUE(controller->open(QUrl::fromLocalFile(path)));
    EXPECT_EQ(header->titleTextForTesting(), "Study");
    controller->document().setDirty(true);
    EXPECT_EQ(header->titleTextForTesting(), "Study*");

    // Line breaks and other control characters in a file name keep the title on one line.
    const QString twoLines = folder.filePath(QStringLiteral("Two\nLines\r\tx.mosaro"));
    ASSERT_FALSE(SceneDocumentCoding::writeFile(Scene().document(), twoLines));
    controller->document().setDirty(false);
    ASSERT_TRUE(controller->open(QUrl::fromLocalFile(twoLines)));
    // Each control character turns into one space, so the line feed gives one and the carriage
    // return with the tab gives two. The extension is dropped as for any other name.
    EXPECT_EQ(header->titleTextForTesting(), "Two Lines  x");
}

TEST_F(HeaderBarTest, SwitchAndPinMirrorTheControllerAndSendTheirActions)
{
    SegmentedControl* modes = header->modeControl();
    EXPECT_EQ(modes->selectedSegment(), 0);
    // The argument is the segment's index: 0 for Board, 1 for Focus.
    modes->performClick(1);
    EXPECT_TRUE(isFocus(controller->mode()));
    EXPECT_EQ(modes->selectedSegment(), 1);
    modes->performClick(0);
    EXPECT_TRUE(isBoard(controller->mode()));
    EXPECT_EQ(modes->toolTip(0), "Board");
    EXPECT_EQ(modes->toolTip(1), "Focus");

    HoverButton* pin = header->pinButton();
    pin->performClick();
    EXPECT_TRUE(controller->isAlwaysOnTop());
    EXPECT_TRUE(pin->state());
    // The icon has to change along with the state, since the tooltip names the function and not
    // whether it is on.
    EXPECT_EQ(pin->image()->name(), "pin.fill");
    pin->performClick();
    EXPECT_FALSE(pin->state());
    EXPECT_EQ(pin->image()->name(), "pin");
    EXPECT_EQ(pin->toolTip(), "Always on top");
}

TEST(HeaderBarLayout, DockedStripAndFloatingPill)
{
    HeaderBar header(nullptr, nullptr);
    header.setFrame(QRectF(0, 0, 900, HeaderBar::height));
    // The switch is aligned to the right: 822 + 68 = 890, which leaves 10 points of the 900.
    EXPECT_EQ(header.modeControlFrameForTesting(), QRectF(822, 7, 68, 22));
    EXPECT_EQ(header.pinButton()->frame(), QRectF(88, 7, 26, 22));

    header.setFloating(true);
    header.setFrame(QRectF(QPointF(0, 0), HeaderBar::floatingSize));
    // The pill is laid out explicitly before its frames are read. Pin and title disappear, leaving
    // the switch inset by 8 and 6 points.
    header.layout();
    EXPECT_TRUE(header.pinIsHiddenForTesting());
    EXPECT_TRUE(header.titleIsHiddenForTesting());
    EXPECT_EQ(header.modeControlFrameForTesting(), QRectF(8, 6, 68, 22));
    header.setFloating(true); // the same value changes nothing
    EXPECT_TRUE(header.isFloatingForTesting());

    // A header on its own starts untitled.
    EXPECT_EQ(header.titleTextForTesting(), "Untitled");
}
