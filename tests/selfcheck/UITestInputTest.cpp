#include "selfcheck/UITest.h"
#include "selfcheck/UITestInput.h"

#include "platform/Label.h"
#include "platform/Menu.h"
#include "platform/MenuItem.h"
#include "platform/View.h"

#include <QImage>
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
    const QPoint whiteBar(100, 300 - 220);
    const QPoint darkBar(300, 300 - 70);
    EXPECT_EQ(pictures[0].pixel(background), QColor::fromRgbF(0.2f, 0.45f, 0.75f).rgb());
    EXPECT_NE(pictures[0].pixel(background), pictures[1].pixel(background));
    EXPECT_NE(pictures[1].pixel(background), pictures[2].pixel(background));
    for (const QImage& picture : pictures) {
        EXPECT_GT(qGray(picture.pixel(whiteBar)), 200);
        EXPECT_LT(qGray(picture.pixel(darkBar)), qGray(picture.pixel(background)));
    }
    EXPECT_FALSE(UITest::sampleImage(3).has_value());
}

TEST(UITestLookups, TextFieldsAreFoundDepthFirstWithoutLookingInsideThem)
{
    EXPECT_TRUE(UITestLookups::textFields(nullptr).empty());
    View root;
    auto* first = new Label(&root);
    first->setText(QStringLiteral("one"));
    auto* inner = new View(&root);
    auto* edit = new QLineEdit(QStringLiteral("two"), inner);
    new Label(edit); // inside a text field: not searched
    auto* last = new Label(&root);
    last->setText(QStringLiteral("three"));

    const auto fields = UITestLookups::textFields(&root);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], first);
    EXPECT_EQ(fields[1], edit);
    EXPECT_EQ(fields[2], last);
    EXPECT_EQ(UITestLookups::stringsOf(fields),
        (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(UITestLookups::textFields(edit), std::vector<QWidget*>{edit});
    View empty;
    EXPECT_TRUE(UITestLookups::textFields(&empty).empty());
}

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
