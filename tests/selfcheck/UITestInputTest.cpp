/*
 * Covers the helpers of the UI test: the sample pictures it can use as input, and the lookups that
 * find widgets, menu items and board items. The lookup tests build small trees or lists by hand
 * and compare the result by pointer, so order and identity both count. Where a lookup takes the
 * first match, the data holds a second candidate that a wrong scan order would return.
 */
#include "selfcheck/UITest.h"
#include "selfcheck/UITestLookups.h"

#include "platform/Label.h"
#include "platform/Menu.h"
#include "platform/MenuItem.h"
#include "platform/View.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace mosaro;

TEST(UITestSampleImage, ThreePicturesDifferOnlyInTheirBackground)
{
    QImage pictures[3];
    for (int i = 0; i < 3; ++i) {
        const auto png = UITest::sampleImage(i);
        ASSERT_TRUE(png.has_value()) << i;
        pictures[i] = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(pictures[i].size(), QSize(420, 300));
    }
    // Background, then the white bar (upper half) and the dark bar (lower half), y down.
    const QPoint background(5, 5);
    // These points are given as heights above the bottom edge and turned into rows from the top:
    // 300 - 220 is row 80, and 300 - 70 is row 230.
    const QPoint whiteBar(100, 300 - 220);
    const QPoint darkBar(300, 300 - 70);
    EXPECT_EQ(pictures[0].pixel(background), QColor::fromRgbF(0.2f, 0.45f, 0.75f).rgb());
    EXPECT_NE(pictures[0].pixel(background), pictures[1].pixel(background));
    EXPECT_NE(pictures[1].pixel(background), pictures[2].pixel(background));
    for (const QImage& picture : pictures) {
        EXPECT_GT(qGray(picture.pixel(whiteBar)), 200);
        // The dark bar is held only against the background of its own picture, since the
        // backgrounds differ in brightness.
        EXPECT_LT(qGray(picture.pixel(darkBar)), qGray(picture.pixel(background)));
    }
    // The valid indexes are 0 to 2; one past them gives no picture.
    EXPECT_FALSE(UITest::sampleImage(3).has_value());
}

// Widgets come back in the order in which they were added, with the contents of a nested view
// taken at that view's place. So "two", which sits inside the inner view, comes before "three",
// which was added to the root later.
TEST(UITestLookups, TextFieldsAreFoundDepthFirstWithoutLookingInsideThem)
{
    EXPECT_TRUE(UITestLookups::textFields(nullptr).empty());
    // The root is on the stack and owns the widgets created with new below it, directly or through
    // their parents, and deletes them with itself.
    View root;
    auto* first = new Label(&root);
    first->setText(QStringLiteral("one"));
    auto* inner = new View(&root);
    auto* edit = new QLineEdit(QStringLiteral("two"), inner);
    new Label(edit); // inside a text field: not searched
    auto* last = new Label(&root);
    last->setText(QStringLiteral("three"));
    auto* plain = new QLabel(QStringLiteral("four"), &root);

    const auto fields = UITestLookups::textFields(&root);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], first);
    EXPECT_EQ(fields[1], edit);
    EXPECT_EQ(fields[2], last);
    EXPECT_EQ(fields[3], plain);
    EXPECT_EQ(UITestLookups::stringsOf(fields),
        (QStringList{
            QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")}));
    // A starting widget that is itself a text field is the whole result; the label inside it is
    // still left out.
    EXPECT_EQ(UITestLookups::textFields(edit), std::vector<QWidget*>{edit});
    View empty;
    EXPECT_TRUE(UITestLookups::textFields(&empty).empty());
}

// An item that opens a submenu is listed itself, but its contents are not: "nested" appears and
// "deep", one level further down, does not. The top-level items are not listed either, and one
// without a submenu adds nothing.
TEST(UITestLookups, ItemsOfAllMenusGoOneLevelDown)
{
    auto deep = MenuItem::make(QStringLiteral("deep"));
    auto nested = MenuItem::make(QStringLiteral("nested"));
    nested->setSubmenu(std::make_shared<Menu>(QStringLiteral("Nested")));
    nested->submenu()->addItem(deep);
    auto a = MenuItem::make(QStringLiteral("a"));
    auto top1 = MenuItem::make(QStringLiteral("Edit"));
    top1->setSubmenu(std::make_shared<Menu>(QStringLiteral("Edit")));
    top1->submenu()->addItem(a);
    top1->submenu()->addItem(nested);
    auto plain = MenuItem::make(QStringLiteral("no submenu"));
    auto b = MenuItem::make(QStringLiteral("b"));
    auto top2 = MenuItem::make(QStringLiteral("Board"));
    top2->setSubmenu(std::make_shared<Menu>(QStringLiteral("Board")));
    top2->submenu()->addItem(b);

    const auto all = UITestLookups::itemsOfAllMenus({top1, plain, top2});
    EXPECT_EQ(all, (std::vector<MenuItemPtr>{a, nested, b}));
    EXPECT_TRUE(UITestLookups::itemsOfAllMenus({}).empty());
}

// The menu lookups by command id and by menu title: first match, separators and items without a
// submenu skipped, the application menu found by the "about" command inside it.
TEST(UITestLookups, MenuLookupsTakeTheFirstMatch)
{
    const auto commandItem = [](const char* title, const char* id) {
        auto item = MenuItem::make(QString::fromLatin1(title));
        item->setCommandID(QString::fromLatin1(id));
        return item;
    };
    // Builds a top-level item whose submenu carries the same title and holds the given items in
    // order.
    const auto holder = [](const char* title, std::vector<MenuItemPtr> items) {
        auto item = MenuItem::make(QString::fromLatin1(title));
        item->setSubmenu(Menu::make(QString::fromLatin1(title)));
        for (auto& inner : items)
            item->submenu()->addItem(inner);
        return item;
    };
    auto firstDelete = commandItem("Delete", "delete");
    auto secondDelete = commandItem("Delete again", "delete");
    auto about = commandItem("About", "about");
    auto bare = MenuItem::make(QStringLiteral("Edit"));
    auto app = holder("Mosaro", {MenuItem::separator(), about});
    auto edit = holder("Edit", {MenuItem::separator(), firstDelete, secondDelete});
    // Two entries are titled "Edit", and the one without a submenu comes first. That separates the
    // lookups below: itemTitled takes the first title that fits, while topLevelItem passes over
    // the bare one.
    const std::vector<MenuItemPtr> top{bare, edit, app};

    EXPECT_EQ(
        UITestLookups::itemWithCommand(edit->submenu()->items(), QStringLiteral("delete")), firstDelete);
    // Only the list passed in is searched; "about" exists, but in the other menu.
    EXPECT_EQ(UITestLookups::itemWithCommand(edit->submenu()->items(), QStringLiteral("about")), nullptr);
    EXPECT_EQ(UITestLookups::applicationMenuItem(top), app);
    EXPECT_EQ(UITestLookups::topLevelItem(top, QStringLiteral("Edit")), edit);
    EXPECT_EQ(UITestLookups::itemTitled(top, QStringLiteral("Edit")), bare);
    // No menu has this title, and the answer is an empty list.
    EXPECT_TRUE(UITestLookups::menuItems(top, QStringLiteral("Board")).empty());
    EXPECT_EQ(UITestLookups::applicationMenuItem({}), nullptr);
}

// The board-item lookups scan bottom first.
TEST(UITestLookups, BoardItemLookupsScanBottomFirst)
{
    auto note = BoardItem::make(ItemKind::note);
    auto imageA = BoardItem::make(ItemKind::image);
    auto imageB = BoardItem::make(ItemKind::image);
    const std::vector<BoardItemPtr> items{note, imageA, imageB};
    EXPECT_EQ(UITestLookups::firstImage(items), imageA);
    // The excluded picture is recognised by its id, so with only that one in the list nothing is
    // left to return.
    EXPECT_EQ(UITestLookups::firstOtherImage(items, imageA->id()), imageB);
    EXPECT_EQ(UITestLookups::firstOtherImage({imageA}, imageA->id()), nullptr);
    EXPECT_EQ(UITestLookups::firstItemOutside(items, {}), note);
    EXPECT_EQ(UITestLookups::firstItemOutside(items, {note->id(), imageA->id()}), imageB);
    // A note counts as still too, so the lowest item wins here although two images follow. No item
    // has been given a picture, hence no animated one.
    EXPECT_EQ(UITestLookups::firstStill(items), note);
    EXPECT_EQ(UITestLookups::firstAnimated(items), nullptr);
    EXPECT_EQ(UITestLookups::idsOf(items), (std::vector<ItemID>{note->id(), imageA->id(), imageB->id()}));

    const auto generated = UITestLookups::generatedGridItems(0, 2, nullptr);
    ASSERT_EQ(generated.size(), 2u);
    EXPECT_EQ(generated[1]->name(), QStringLiteral("grid multi delete 1"));
    // Lookups such as firstOtherImage tell items apart by id, so generated items must not share
    // one.
    EXPECT_NE(generated[0]->id(), generated[1]->id());
}
